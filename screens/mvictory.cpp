// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/mvictory.h"

#include <GL/gl.h>

#include "app/happlication.h"
#include "app/hdatafiles.h"
#include "app/hpicture.h"
#include "assets/htexturestore.h"

// Turns a match's result into one picture and shows it until a key leads back to the menu. The
// constructor chooses and loads the picture once, so draw only binds it. The time that update adds
// up decides whether keyDown acts or ignores the key.
const char* victoryPicture(const GResult& result)
{
    if (!result.valid)
        return DRAW_FILE;
    bool leftAlive  = result.leftHitPoints > 0;
    bool rightAlive = result.rightHitPoints > 0;
    if (leftAlive && !rightAlive)
        return LEFT_WON_FILE;
    if (rightAlive && !leftAlive)
        return RIGHT_WON_FILE;
    return DRAW_FILE;
}

MVictory::MVictory(HApplication* app, const GResult* result) : app(app)
{
    if (result)
        this->result = *result;
    // The member is read here, not the parameter of the same name, which may be null.
    pictureTexture = textureStore.load(victoryPicture(this->result));
}

MVictory::~MVictory()
{
    textureStore.release(pictureTexture);
}

void MVictory::keyDown(int key)
{
    (void)key;
    // The switch deletes this screen: nothing of it may be touched afterwards.
    if (elapsed > VICTORY_MIN_MS)
        app->switchToMenu();
}

void MVictory::update(int ms)
{
    elapsed += ms;
}

void MVictory::draw()
{
    glLoadIdentity();
    glTranslatef(0, 0, PICTURE_FRAME_Z);
    textureStore.bind(pictureTexture);
    drawPicture(GL_QUADS, RESULT_QUAD);
}
