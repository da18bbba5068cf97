// SPDX-License-Identifier: GPL-3.0-or-later
// What a player hears of the game: the duel's events (match/gduellistener.h) and the screens'
// moments, played through the machine's sound (platform/hsound.h). Each ship's shots and hits
// have a voice of their own, placed where across the plane they happened; the menu and the
// duel each have their music. Hearing never changes the game.
#pragma once

#include "match/gduellistener.h"

struct GResult;

class HSoundCues : public GDuelListener {
public:
    // Opens the machine's sound with the game's sound files; the game plays on without.
    void open();
    void close();

    void heard(const GDuelEvent& event) override;
    void menuShown();
    void choiceChanged();
    void duelStarted();
    void resultShown(const GResult& result);

private:
    int lastBounce = 0;  // the duel frame of the last bounce heard
};
