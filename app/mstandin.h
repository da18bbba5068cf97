// A plain coloured screen that stands in for the menu, the match and the result while
// those are being built. Enter moves on, Escape goes back (or quits from the menu).
#pragma once

#include "app/mscreen.h"

class HApplication;

class MStandIn : public MScreen {
public:
    enum Role { MENU, MATCH, VICTORY };

    MStandIn(HApplication* app, Role role) : app(app), role(role) {}
    void keyDown(int key) override;
    void draw() override;

    HApplication* app;  // not owned
    Role          role;
};
