// SPDX-License-Identifier: GPL-3.0-or-later
// The outcome of a match, handed from the match screen to the result screen.
#pragma once

struct GResult {
    bool valid          = false;  // the match screen always sets it
    int  rightHitPoints = 0;      // 0 or less: the right ship lost
    int  leftHitPoints  = 0;
};
