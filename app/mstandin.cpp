/*
 * Fills the frame with one colour chosen by role and turns Enter and Escape into the application's
 * screen switches, which delete the current screen, so nothing here touches a member after them.
 */
#include "app/mstandin.h"

#include <SDL.h>
#include <GL/gl.h>

#include "app/happlication.h"
#include "match/gresult.h"

void MStandIn::keyDown(int key)
{
    if (key == SDLK_ESCAPE) {
        if (role == MENU)
            app->quit();
        else
            app->switchToMenu();
    } else if (key == SDLK_RETURN && role == MENU) {
        app->switchToMatch(CONTROL_WASD, CONTROL_ARROWS);
    }
}

void MStandIn::draw()
{
    static const float shades[3][3] = {{0.1f, 0.1f, 0.3f}, {0.0f, 0.0f, 0.1f}, {0.3f, 0.2f, 0.0f}};
    glClearColor(shades[role][0], shades[role][1], shades[role][2], 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour is OpenGL state that outlives this call, so black is put back for the next
    // screen's glClear.
    glClearColor(0, 0, 0, 0);
}
