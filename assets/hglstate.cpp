// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/hglstate.h"

#include <GL/gl.h>
#include <GL/glu.h>

// The single-precision 0.1, which gluPerspective takes widened to 0.10000000149011612: the
// depth range every picture of the game is drawn with.
constexpr float  NEAR_PLANE = 0.1f;
// The duel's backdrop stands exactly 100 units away. A far plane at that same distance puts
// it on the clipping edge, where rounding decides whether it is drawn at all (Mesa drops
// it); a little more depth keeps it always in view.
constexpr double FAR_PLANE = 101.0;

void setupGl(int width, int height)
{
    glViewport(0, 0, width, height);
    glEnable(GL_TEXTURE_2D);
    glClearColor(0, 0, 0, 0);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    // Lighting itself is switched per model when it is drawn.
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(FIELD_OF_VIEW_DEGREES, static_cast<double>(width) / static_cast<double>(height),
                   NEAR_PLANE, FAR_PLANE);
    // Each screen loads its own modelview identity when it draws.
    glMatrixMode(GL_MODELVIEW);
}
