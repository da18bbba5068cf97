// SPDX-License-Identifier: GPL-3.0-or-later
// The menu: the backdrop, the turning logo and the two control pictures. O and P change the
// left and right ship's control, Enter starts a duel, Escape quits.
#pragma once

#include "app/hpicture.h"
#include "app/mscreen.h"
#include "assets/hmodel.h"
#include "match/controltype.h"

class HApplication;

// The two choices outlive every menu: they hold for the whole run, not saved anywhere.
extern ControlType leftChoice;   // starts as W A S D
extern ControlType rightChoice;  // starts as the arrow keys

// The menu's picture frame (see PICTURE_FRAME_Z): the backdrop reaches just past every edge of
// a 4:3 view; the logo turns right of the centre and below it; the two control pictures sit
// below the centre, left and right of it, in front of everything.
constexpr HPictureQuad MENU_BACKDROP_QUAD = {-18.0f, 14.0f, 18.0f, -14.0f, -30.0f};
constexpr float        LOGO_OFFSET[3]     = {8.0f, -6.0f, -20.0f};
constexpr float        LOGO_SCALE         = 0.4f;
constexpr HPictureQuad LEFT_CHOICE_QUAD   = {-0.66f, -0.2f, -0.26f, -0.4f, 0.1f};
constexpr HPictureQuad RIGHT_CHOICE_QUAD  = {0.26f, -0.2f, 0.66f, -0.4f, 0.1f};

// Enter starts a duel unless both ships would be steered by the same keys.
bool choicesCanStart(ControlType left, ControlType right);

class MMenu : public MScreen {
public:
    explicit MMenu(HApplication* app);
    ~MMenu() override;
    void keyDown(int key) override;
    void update(int ms) override;
    void draw() override;

    int           backdropTexture = -1;                     // "menu.jpg"; -1 when missing
    int           choiceTextures[CONTROL_TYPE_COUNT];       // by ControlType, each set by the
                                                            // constructor; -1 when missing
    HModel        logo;                                     // "logo.3ds"; empty when missing
    float         angle = 0.0f;                             // logo turn, degrees, never wrapped
    HApplication* app;                                      // not owned
};
