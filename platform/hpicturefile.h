// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from files, for OpenGL textures: read as 24-bit rows, and uploaded to the texture
// that is bound. The desktop reads them with SDL_image and uploads them through OpenGL and
// GLU; a browser's page reads them with stb_image and uploads them through WebGL.
#pragma once

constexpr int RGB_BYTES = 3;  // bytes of one pixel of a 24-bit picture

// A picture as its file holds it: the top row first, each row padded to 4 bytes, OpenGL's
// default unpack alignment.
struct HPictureFile {
    unsigned char* pixels    = nullptr;  // width pixels a row, pitch bytes apart; owned by `source`
    int            width     = 0;        // pixels
    int            height    = 0;        // pixels
    int            pitch     = 0;        // bytes from the start of one row to the next
    bool           blueFirst = false;    // each pixel lies blue, green, red in memory (BMP)
    void*          source    = nullptr;  // the reader's own record of the picture; freePictureFile frees it
};

// Reads the picture in fileName. False, after the game's message "Unable to load NAME:
// REASON" on the standard error stream, when the file is missing or is no picture the
// reader knows.
bool readPictureFile(const char* fileName, HPictureFile& picture);
void freePictureFile(HPictureFile& picture);

// Uploads rows given bottom row first, red, green, blue, to the texture bound to
// GL_TEXTURE_2D: as its level 0 alone, or with every smaller level when mipmaps is set.
void uploadPicture(const HPictureFile& picture, bool mipmaps);
