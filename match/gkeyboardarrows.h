// SPDX-License-Identifier: GPL-3.0-or-later
// Steering with the arrow keys; Right Ctrl fires.
#pragma once

#include "sim/gcontroller.h"

class GKeyboardArrows : public GController {
public:
    using GController::GController;
    void poll() override;
};
