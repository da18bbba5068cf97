// SPDX-License-Identifier: GPL-3.0-or-later
// The result screen: one picture naming the winner, or a draw. After a second any key goes
// back to the menu.
#pragma once

#include "app/hpicture.h"
#include "app/mscreen.h"
#include "match/gresult.h"

class HApplication;

constexpr int VICTORY_MIN_MS = 1000;  // keys count only once more than this has passed

// In the picture frame (see PICTURE_FRAME_Z) the picture reaches just past the top and bottom
// edges of the view and, in a 4:3 window, leaves a narrow black band at either side.
constexpr HPictureQuad RESULT_QUAD = {-1.1f, 1.0f, 1.1f, -1.0f, 0.0f};

// The picture for a match's outcome.
const char* victoryPicture(const GResult& result);

class MVictory : public MScreen {
public:
    // The result is copied; the caller's record may go away. A null result reads as a draw.
    MVictory(HApplication* app, const GResult* result);
    ~MVictory() override;
    void keyDown(int key) override;
    void update(int ms) override;
    void draw() override;

    GResult       result;
    HApplication* app;                  // not owned
    int           pictureTexture = -1;  // -1 when the picture is missing
    int           elapsed = 0;          // ms this screen has been updated for
};
