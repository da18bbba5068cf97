// SPDX-License-Identifier: GPL-3.0-or-later
// The computer pilot: holds a random course for a random number of ticks, picks a new one
// early when its ship stopped moving (a bounce, a corner, or no course at all), and fires
// all the time.
#pragma once

#include "sim/gcontroller.h"

constexpr int PILOT_MIN_COURSE_POLLS = 5;   // a course lasts countdown + 1 polls: 6 to 35
constexpr int PILOT_COURSE_SPREAD    = 30;

class GComputerPilot : public GController {
public:
    using GController::GController;
    void poll() override;

    int countdown = 0;  // polls left before the pilot picks a new course
};
