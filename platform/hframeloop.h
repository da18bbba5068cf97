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
//
// On the desktop a run can be recorded, and a recording replayed (platform/desktop/
// hrecording.h): the replay plays the recorded frames one by one, the same events, keys held
// and milliseconds in the same frames, and checks the game's digest after each.
#pragma once

#include <cstdint>

struct HFrameSteps {
    bool     (*takeEvents)();         // the frame's events; false when the game is over
    void     (*update)(int elapsedMs);// advances the game by elapsedMs (1 or more)
    void     (*draw)();               // draws the game as it is now
    // The game's state after a frame, as one number: two runs of the same build that agree
    // on it frame after frame play the same game. A replay checks a recording with it.
    uint64_t (*digest)();
    int      (*end)();                // the teardown; gives the program's exit status
    // In a network duel each player flies one ship, the player of side 0 the left one and of
    // side 1 the right one: the key a player's key stands for in the game as it is now, or -1
    // for a key that is not theirs to press (the other ship's, or the other's choice in the
    // menu).
    int      (*playerKey)(int side, int key);
    bool     (*menuShown)();          // the menu is the screen shown now
    bool     (*duelShown)();          // a duel is; neither: the result is
};

int runFrames(const HFrameSteps& steps);

// The seed of the random numbers the game draws: another one every run (the clock), the
// recorded one in a replay.
unsigned randomSeed();
