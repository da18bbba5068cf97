#include "screens/mmenu.h"

#include <SDL.h>
#include <GL/gl.h>

#include "app/happlication.h"
#include "app/hpicture.h"
#include "assets/htexturestore.h"

ControlType leftChoice  = CONTROL_WASD;
ControlType rightChoice = CONTROL_ARROWS;

constexpr float LOGO_DEGREES_PER_MS = 0.125f;  // 125 degrees a second
constexpr float LOGO_SCALE          = 0.4f;

static const char* const CHOICE_PICTURES[CONTROL_CHOICES] = {"menu1.bmp", "menu2.bmp", "menu3.bmp"};

bool choicesCanStart(ControlType left, ControlType right)
{
    return left != right || right == CONTROL_COMPUTER;
}

// 0, 1, 2, 0, ...
static ControlType nextChoice(ControlType choice)
{
    return choice + 1 > CONTROL_COMPUTER ? CONTROL_ARROWS : choice + 1;
}

MMenu::MMenu(HApplication* app) : app(app)
{
    backdropTexture = textureStore.load("menu.jpg");
    for (int i = 0; i < CONTROL_CHOICES; ++i)
        choiceTextures[i] = textureStore.load(CHOICE_PICTURES[i]);
    logo.load("logo.3ds");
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
    case SDLK_RETURN:
        // The switch deletes this menu: nothing of it may be touched afterwards.
        if (choicesCanStart(leftChoice, rightChoice))
            app->switchToMatch(leftChoice, rightChoice);
        return;
    case SDLK_ESCAPE:
        app->quit();
        return;
    case SDLK_o:
        leftChoice = nextChoice(leftChoice);
        return;
    case SDLK_p:
        rightChoice = nextChoice(rightChoice);
        return;
    default:
        return;
    }
}

void MMenu::update(int ms)
{
    angle = static_cast<float>(angle + ms * LOGO_DEGREES_PER_MS);
}

// A choice outside 0 to 2 has no picture; the menu itself never makes one.
static int choiceTexture(const int textures[CONTROL_CHOICES], ControlType choice)
{
    return choice >= 0 && choice < CONTROL_CHOICES ? textures[choice] : -1;
}

void MMenu::draw()
{
    glLoadIdentity();
    glTranslatef(0, 0, -2.2f);

    textureStore.bind(backdropTexture);
    drawPicture(GL_QUADS, -18, 14, 18, -14, -30);

    glPushMatrix();
    glTranslatef(8, -6, -20);
    glRotatef(angle, 0, 1, 0);
    glScalef(LOGO_SCALE, LOGO_SCALE, LOGO_SCALE);
    logo.draw();
    glPopMatrix();

    textureStore.bind(choiceTexture(choiceTextures, leftChoice));
    drawPicture(GL_QUADS, -0.66f, -0.2f, -0.26f, -0.4f, 0.1f);
    textureStore.bind(choiceTexture(choiceTextures, rightChoice));
    drawPicture(GL_QUADS, 0.26f, -0.2f, 0.66f, -0.4f, 0.1f);
}
