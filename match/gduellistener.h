// SPDX-License-Identifier: GPL-3.0-or-later
// What a duel tells as it happens, for whoever plays it to a player's ears: each event with
// the duel's frame, its place among that frame's events, what it is and whose. A frame played
// again tells the same events alike, so a listener can recognise one it has already heard.
#pragma once

enum class GDuelEventKind {
    SHOT,    // a ship fired
    HIT,     // a shot hit a ship
    BOUNCE,  // the ships bounced off each other
    LOW,     // a ship's hit points fell to LOW_HIT_POINTS or fewer; once a duel for each
    END,     // a ship is destroyed, or both: the duel is over
};

// Whose an event is: the ship that fired, was hit or runs low; the ship destroyed at the end,
// or both; both ships bounce.
enum class GDuelSide { LEFT, RIGHT, BOTH };

constexpr int LOW_HIT_POINTS = 20;

struct GDuelEvent {
    int            frame = 0;  // the duel's frame, counted from 1, in which it happened
    int            order = 0;  // its place among that frame's events, from 0
    GDuelEventKind kind  = GDuelEventKind::SHOT;
    GDuelSide      side  = GDuelSide::LEFT;
    float          x     = 0.0f;  // where across the plane, world units (0 in the middle)
};

class GDuelListener {
public:
    virtual ~GDuelListener() = default;
    // Told during the duel's update; must not change the duel.
    virtual void heard(const GDuelEvent& event) = 0;
};
