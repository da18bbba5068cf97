// SPDX-License-Identifier: GPL-3.0-or-later
// The duel's events on their way to a listener (match/gduellistener.h): the ships tell what
// they do, the report stamps it with the frame and its order and says whose it is. Telling
// reads the duel and never changes it.
#pragma once

#include "match/gduellistener.h"

class GShip;

class GDuelReport {
public:
    GDuelListener* listener  = nullptr;  // not owned; none: the events go unheard
    const GShip*   leftShip  = nullptr;  // not owned: the two ships, to say whose an event is
    const GShip*   rightShip = nullptr;
    int            frame     = 0;        // the duel's frames begun so far

    void beginFrame();
    void fired(const GShip* ship);
    // A ship took a hit that left it hitPointsBefore minus the hit.
    void hit(const GShip* ship, int hitPointsBefore);
    void bounced();
    // The duel is over: the ships with no hit points left are the side destroyed.
    void ended();

private:
    void tell(GDuelEventKind kind, GDuelSide side, float x);
    GDuelSide sideOf(const GShip* ship) const;
    int order = 0;  // events told in this frame
};
