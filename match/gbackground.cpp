#include "match/gbackground.h"

#include <GL/gl.h>

#include "app/hpicture.h"
#include "assets/htexturestore.h"

// A 110 by 86 rectangle 100 units in front of the camera: a little more than the view.
constexpr float BACKDROP_HALF_WIDTH  = 55.0f;
constexpr float BACKDROP_HALF_HEIGHT = 43.0f;
constexpr float BACKDROP_Z           = -100.0f;

GBackground::GBackground(GRegistry* world) : GObject(world)
{
    delay = BACKGROUND_PERIOD_MS;
    setPeriod(BACKGROUND_PERIOD_MS, 0, false);
    texture = textureStore.load("pozadi.jpg");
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
