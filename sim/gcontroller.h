// SPDX-License-Identifier: GPL-3.0-or-later
// What steers a body: once per tick of its body, before the body moves, poll() writes the
// body's control flags. The keyboard layouts and the computer pilot derive from it.
#pragma once

class GBody;
class GRegistry;

class GController {
public:
    GController(GRegistry* world, GBody* body);
    virtual void poll();
    virtual ~GController();

    GRegistry* world;  // not owned: the match the body belongs to
    GBody*     body;   // not owned: the body whose flags this controller writes
};
