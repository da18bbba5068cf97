// SPDX-License-Identifier: GPL-3.0-or-later
// The duel's camera: draws every live object of the match and the two life bars.
#pragma once

class GEngine;

// How far a life bar's origin sits out from the centre: 3 units at full health, then
// 100/501 of a unit further out for every hit point lost, so the bar slides off the edge.
constexpr double LIFE_BAR_INNER_X   = 3.0;
constexpr double LIFE_BAR_PER_POINT = 100.0 / 501.0;
constexpr double LIFE_BAR_Y         = 15.6;
constexpr double LIFE_BAR_Z         = -40.0;

// The x of the right ship's bar; the left one is its mirror image.
double rightLifeBarX(int hitPoints);

class GView {
public:
    // Virtual, as every class of the game has its destructor; nothing derives from it.
    virtual ~GView() = default;
    void draw();

    GEngine* engine = nullptr;  // not owned: the match this camera shows
    double   eyeZ = 0.0;        // the camera sits at the origin, looking down -z
};
