// SPDX-License-Identifier: GPL-3.0-or-later
// The interface of every screen: the menu, the match and the result.
#pragma once

class MScreen {
public:
    virtual void keyUp(int key) { (void)key; }     // key: the whole key symbol (platform/hkeys.h)
    virtual void keyDown(int key) { (void)key; }
    virtual void update(int ms) { (void)ms; }      // ms: elapsed milliseconds
    virtual void draw() {}
    // Only the match calls this, on itself, after advancing its world.
    virtual void postUpdate() {}
    virtual ~MScreen() = default;
};
