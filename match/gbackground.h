// The duel's backdrop: a textured plane far behind the ships, drawn in the camera's frame.
#pragma once

#include "sim/gobject.h"

constexpr int BACKGROUND_PERIOD_MS = 1000;  // the wheel adds one: a tick every 1001 ms

class GBackground : public GObject {
public:
    explicit GBackground(GRegistry* world);
    ~GBackground() override;
    void draw() override;

    int texture = -1;  // "pozadi.jpg"; -1 when it could not be loaded
};
