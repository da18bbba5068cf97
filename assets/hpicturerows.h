// SPDX-License-Identifier: GPL-3.0-or-later
// A picture's rows made ready for OpenGL, in place: a picture file is read top row
// first, and a BMP blue first in each pixel. Two rows trade places at a time, the top row going
// down as the bottom row comes up, so every byte is read and written once. On an x86-64
// processor with SSSE3, red and blue trade places sixteen pixels at a time through byte
// shuffles; the rest of a row, and every other processor, take a pixel loop that gives the
// same bytes.
#pragma once

#include "platform/hpicturefile.h"  // RGB_BYTES

// Puts a 24-bit picture's rows as OpenGL takes them, in place: the rows in reverse order, as
// OpenGL takes the first row for t = 0, the bottom of the picture, and with blueFirst red and
// blue exchanged in each of a row's width pixels. A row is pitch bytes; its bytes past the
// width pixels (the padding) move with it unchanged.
void rowsForUpload(unsigned char* pixels, int width, int height, int pitch, bool blueFirst);
