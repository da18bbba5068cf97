// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gview.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "assets/hmodel.h"
#include "match/gengine.h"
#include "match/gship.h"

// Sets the camera, draws the live objects, then places both life bars by the ships' hit points, so
// GEngine::start must have added the ships before the first draw.
constexpr double LOOK_DISTANCE = 200.0;

double rightLifeBarX(int hitPoints)
{
    // At 60 hit points: 40 * 100/501 + 3, about 10.98; below 0 the bar slides on outwards.
    return static_cast<double>(SHIP_HIT_POINTS - hitPoints) * LIFE_BAR_PER_POINT + LIFE_BAR_INNER_X;
}

void GView::draw()
{
    glLoadIdentity();
    // Only the direction to the target counts: another LOOK_DISTANCE above 0 gives the same
    // picture.
    gluLookAt(0.0, 0.0, eyeZ, 0.0, 0.0, eyeZ - LOOK_DISTANCE, 0.0, 1.0, 0.0);

    // Ships, backdrop, then the shots; the depth test sorts them out.
    for (int i = 0; i < engine->liveCount; ++i) {
        if (engine->live[i])
            engine->live[i]->draw();
    }

    int rightHitPoints = engine->rightShip()->hitPoints;
    int leftHitPoints  = engine->leftShip()->hitPoints;

    glPushMatrix();
    glTranslated(rightLifeBarX(rightHitPoints), LIFE_BAR_Y, LIFE_BAR_Z);
    engine->models[MODEL_RIGHT_LIFE_BAR]->draw();
    glPopMatrix();

    glPushMatrix();
    glTranslated(-rightLifeBarX(leftHitPoints), LIFE_BAR_Y, LIFE_BAR_Z);
    engine->models[MODEL_LEFT_LIFE_BAR]->draw();
    glPopMatrix();
}
