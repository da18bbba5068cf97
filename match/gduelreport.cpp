// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gduelreport.h"

#include "match/gship.h"

// Turns what happens in a duel into numbered events for an optional listener. This call starts a
// frame's numbering at 0, so it must come before that frame's reports; tell then stamps each
// event.
void GDuelReport::beginFrame()
{
    ++frame;
    order = 0;
}

void GDuelReport::fired(const GShip* ship)
{
    tell(GDuelEventKind::SHOT, sideOf(ship), ship->position.x);
}

void GDuelReport::hit(const GShip* ship, int hitPointsBefore)
{
    tell(GDuelEventKind::HIT, sideOf(ship), ship->position.x);
    // The ship's points are already reduced here. Going from 25 to 15 crosses the limit and tells
    // LOW; from 15 to 5 does not.
    if (hitPointsBefore > LOW_HIT_POINTS && ship->hitPoints <= LOW_HIT_POINTS)
        tell(GDuelEventKind::LOW, sideOf(ship), ship->position.x);
}

void GDuelReport::bounced()
{
    const float middle = (leftShip->position.x + rightShip->position.x) / 2.0f;
    tell(GDuelEventKind::BOUNCE, GDuelSide::BOTH, middle);
}

void GDuelReport::ended()
{
    const bool leftDown  = leftShip->hitPoints <= 0;
    const bool rightDown = rightShip->hitPoints <= 0;
    if (leftDown && rightDown)
        tell(GDuelEventKind::END, GDuelSide::BOTH, 0.0f);
    else
        tell(GDuelEventKind::END, leftDown ? GDuelSide::LEFT : GDuelSide::RIGHT,
             (leftDown ? leftShip : rightShip)->position.x);
}

void GDuelReport::tell(GDuelEventKind kind, GDuelSide side, float x)
{
    if (listener)
        listener->heard({frame, order, kind, side, x});
    // Counts without a listener too, so an event's place never depends on one.
    ++order;
}

GDuelSide GDuelReport::sideOf(const GShip* ship) const
{
    return ship == leftShip ? GDuelSide::LEFT : GDuelSide::RIGHT;
}
