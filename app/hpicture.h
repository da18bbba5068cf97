// SPDX-License-Identifier: GPL-3.0-or-later
// A flat picture: one quad with the whole bound texture on it, upright.
#pragma once

#include <GL/gl.h>

// Where a picture stands in the frame its screen draws in: its edges and its depth, in units.
struct HPictureQuad {
    float left, top, right, bottom, z;
};

// The menu and the result screen draw in a frame this far in front of the camera.
constexpr float PICTURE_FRAME_Z = -2.2f;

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

inline void drawPicture(GLenum primitive, const HPictureQuad& quad)
{
    drawPicture(primitive, quad.left, quad.top, quad.right, quad.bottom, quad.z);
}
