// SPDX-License-Identifier: GPL-3.0-or-later
// The frame loop: how the machine hands the game its frames, and which time it drops.
//
// A frame takes the pending events first; then, while the player can see the game, it plays
// the time since the previous frame (an update and a draw). Time while the player cannot see
// the game (a desktop window iconified, a browser tab hidden) is dropped, not made up later:
// the first frame back plays only the time of one frame. No frame ever plays 0 ms.
//
// On the desktop the loop spins in runFrames until the game is over and then returns the
// status of its end. In a browser the page calls a frame each time it shows a picture, so
// runFrames leaves its caller at once and for good; when the game is over, the end runs
// from the last frame and its status ends the program there.
#pragma once

struct HFrameSteps {
    bool (*takeEvents)();         // the frame's events; false when the game is over
    void (*play)(int elapsedMs);  // an update by elapsedMs (1 or more) and a draw
    int  (*end)();                // the teardown; gives the program's exit status
};

int runFrames(const HFrameSteps& steps);
