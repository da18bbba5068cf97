// SPDX-License-Identifier: GPL-3.0-or-later
// Steering with W A S D; Left Ctrl fires. Letter keys are named by their lower case, so
// Shift makes no difference.
#pragma once

#include "sim/gcontroller.h"

class GKeyboardWasd : public GController {
public:
    using GController::GController;
    void poll() override;
};
