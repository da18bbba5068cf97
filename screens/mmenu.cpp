// SPDX-License-Identifier: GPL-3.0-or-later
#include "screens/mmenu.h"

#include <GL/gl.h>

#include "app/happlication.h"
#include "app/hdatafiles.h"
#include "app/hpicture.h"
#include "assets/htexturestore.h"
#include "platform/hkeys.h"

// Loads the backdrop, the logo and one picture per control type when the menu is built, then turns
// key presses into a changed choice, a match or a quit. The two choices live here as globals, so
// building or deleting a menu leaves them alone. update advances the logo's angle, and draw reads
// that angle and the choices afresh, so a new choice shows at the next draw.
ControlType leftChoice  = CONTROL_WASD;
ControlType rightChoice = CONTROL_ARROWS;

constexpr float LOGO_DEGREES_PER_MS = 0.125f;  // 125 degrees a second

bool choicesCanStart(ControlType left, ControlType right)
{
    // Different choices pass without a range check. Equal ones need a valid type that keys do not
    // steer, and isControlType runs first so that steeredByKeys never gets a value out of range.
    return left != right || (isControlType(right) && !steeredByKeys(right));
}

// The control type after choice; after the last comes the first, 0.
static ControlType nextChoice(ControlType choice)
{
    return choice + 1 < CONTROL_TYPE_COUNT ? choice + 1 : 0;
}

MMenu::MMenu(HApplication* app) : app(app)
{
    backdropTexture = textureStore.load(MENU_BACKDROP_FILE);
    for (ControlType type = 0; type < CONTROL_TYPE_COUNT; ++type)
        choiceTextures[type] = textureStore.load(CONTROL_TYPES[type].pictureFile);
    logo.load(LOGO_FILE);
}

MMenu::~MMenu()
{
    textureStore.release(backdropTexture);
    for (int texture : choiceTextures)
        textureStore.release(texture);
}

void MMenu::keyDown(int key)
{
    switch (key) {
    case KEY_RETURN:
        // The switch deletes this menu: nothing of it may be touched afterwards.
        if (choicesCanStart(leftChoice, rightChoice))
            app->switchToMatch(leftChoice, rightChoice);
        // A refused pair also ends here, with the menu and both choices unchanged.
        return;
    case KEY_ESCAPE:
        app->quit();
        return;
    case KEY_o:
        leftChoice = nextChoice(leftChoice);
        app->sounds.choiceChanged();
        return;
    case KEY_p:
        rightChoice = nextChoice(rightChoice);
        app->sounds.choiceChanged();
        return;
    default:
        return;
    }
}

void MMenu::update(int ms)
{
    // A step of 16 ms adds 2 degrees.
    angle = static_cast<float>(angle + ms * LOGO_DEGREES_PER_MS);
}

// A choice that is no control type has no picture; the menu itself never makes one.
static int choiceTexture(const int textures[CONTROL_TYPE_COUNT], ControlType choice)
{
    return isControlType(choice) ? textures[choice] : -1;
}

void MMenu::draw()
{
    glLoadIdentity();
    glTranslatef(0, 0, PICTURE_FRAME_Z);

    textureStore.bind(backdropTexture);
    drawPicture(GL_QUADS, MENU_BACKDROP_QUAD);

    glPushMatrix();
    // OpenGL applies the last call to the vertices first: the logo is scaled, turned about its own
    // y axis, then moved into place.
    glTranslatef(LOGO_OFFSET[0], LOGO_OFFSET[1], LOGO_OFFSET[2]);
    glRotatef(angle, 0, 1, 0);
    glScalef(LOGO_SCALE, LOGO_SCALE, LOGO_SCALE);
    logo.draw();
    glPopMatrix();

    textureStore.bind(choiceTexture(choiceTextures, leftChoice));
    drawPicture(GL_QUADS, LEFT_CHOICE_QUAD);
    textureStore.bind(choiceTexture(choiceTextures, rightChoice));
    drawPicture(GL_QUADS, RIGHT_CHOICE_QUAD);
}
