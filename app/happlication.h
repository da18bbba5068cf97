// SPDX-License-Identifier: GPL-3.0-or-later
// The application object: owns the current screen, forwards keys, time and drawing to it,
// and replaces it when a screen asks for another.
#pragma once

#include "app/hsoundcues.h"
#include "app/mscreen.h"
#include "match/controltype.h"

struct GResult;

class HApplication : public MScreen {
public:
    MScreen* current      = nullptr;  // owned: the screen shown now
    double   timeScale    = 1.0;      // multiplies the elapsed time handed to the screen
    bool     running      = true;     // the main loop goes on while set
    bool     justSwitched = false;    // the next update is skipped, so a new screen is drawn first
    MScreen* retired      = nullptr;  // owned: the match screen replaced by switchToVictory,
                                      // deleted once its own update has returned
    HSoundCues sounds;                // what the player hears of the screens and the duel

    void keyUp(int key) override;
    void keyDown(int key) override;
    void update(int ms) override;
    void draw() override;
    ~HApplication() override;

    void quit();
    void switchToMenu();
    void switchToMatch(ControlType leftControl, ControlType rightControl);
    // Called from inside the match's own update: the match is kept alive until it returns.
    void switchToVictory(const GResult* result);
};

// The one application object of the process, owned by main(); null before and after.
extern HApplication* application;
