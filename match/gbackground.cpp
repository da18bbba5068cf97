// SPDX-License-Identifier: GPL-3.0-or-later
#include "match/gbackground.h"

#include <GL/gl.h>

#include "app/hdatafiles.h"
#include "app/hpicture.h"
#include "assets/htexturestore.h"


// The backdrop owns one texture from construction to destruction: loaded here, bound in each draw,
// released at the end. A failed load leaves -1, which the store's bind and release both accept.
GBackground::GBackground(GRegistry* world) : GObject(world)
{
    delay = BACKGROUND_PERIOD_MS;
    setPeriod(BACKGROUND_PERIOD_MS, 0, false);
    texture = textureStore.load(DUEL_BACKDROP_FILE);
}

GBackground::~GBackground()
{
    textureStore.release(texture);
}

void GBackground::draw()
{
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    textureStore.bind(texture);
    drawPicture(GL_POLYGON, -BACKDROP_HALF_WIDTH, BACKDROP_HALF_HEIGHT, BACKDROP_HALF_WIDTH,
                -BACKDROP_HALF_HEIGHT, BACKDROP_Z);
    glPopMatrix();
}
