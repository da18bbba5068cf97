// SPDX-License-Identifier: GPL-3.0-or-later
// The duel's backdrop: a textured plane far behind the ships, drawn in the camera's frame.
#pragma once

#include "sim/gobject.h"

constexpr int BACKGROUND_PERIOD_MS = 1000;  // the wheel adds one: a tick every 1001 ms

// A 110 by 86 rectangle 100 units in front of the camera: a little more than the view.
constexpr float BACKDROP_HALF_WIDTH  = 55.0f;
constexpr float BACKDROP_HALF_HEIGHT = 43.0f;
constexpr float BACKDROP_Z           = -100.0f;

class GBackground : public GObject {
public:
    explicit GBackground(GRegistry* world);
    ~GBackground() override;
    void draw() override;

    int texture = -1;  // "pozadi.jpg"; -1 when it could not be loaded
};
