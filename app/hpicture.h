// A flat picture: one quad with the whole bound texture on it, upright.
#pragma once

#include <GL/gl.h>

// The texture store uploads pictures bottom row first, so t = 1 is the picture's top edge.
inline void drawPicture(GLenum primitive, float left, float top, float right, float bottom, float z)
{
    glBegin(primitive);
    glTexCoord2f(0, 1);
    glVertex3f(left, top, z);
    glTexCoord2f(1, 1);
    glVertex3f(right, top, z);
    glTexCoord2f(1, 0);
    glVertex3f(right, bottom, z);
    glTexCoord2f(0, 0);
    glVertex3f(left, bottom, z);
    glEnd();
}
