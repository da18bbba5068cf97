// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hpicturefile.h"

#include <SDL.h>
#include <SDL_image.h>
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

constexpr int    RGB_BITS       = 24;
constexpr GLint  RGB_COMPONENTS = 3;  // internal format of every texture
// Masks of a 24-bit surface whose bytes lie red, green, blue in memory (little-endian).
constexpr Uint32 RGB_RED_MASK   = 0x0000FF;
constexpr Uint32 RGB_GREEN_MASK = 0x00FF00;
constexpr Uint32 RGB_BLUE_MASK  = 0xFF0000;

// Palette, grey and alpha pictures are copied into 24-bit red, green, blue first, so that
// every picture shows in its true colours; alpha is dropped, as the textures have none.
static SDL_Surface* toRgb(SDL_Surface* image)
{
    SDL_Surface* model = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, RGB_BITS, RGB_RED_MASK,
                                              RGB_GREEN_MASK, RGB_BLUE_MASK, 0);
    if (!model)
        return nullptr;
    SDL_Surface* converted = SDL_ConvertSurface(image, model->format, SDL_SWSURFACE);
    SDL_FreeSurface(model);
    return converted;
}

bool readPictureFile(const char* fileName, HPictureFile& picture)
{
    SDL_Surface* image = IMG_Load(fileName);
    if (!image) {
        std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
        return false;
    }
    if (image->format->BytesPerPixel != RGB_BYTES) {
        SDL_Surface* converted = toRgb(image);
        SDL_FreeSurface(image);
        if (!converted) {
            std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
            return false;
        }
        image = converted;
    }
    picture.pixels = static_cast<unsigned char*>(image->pixels);
    picture.width = image->w;
    picture.height = image->h;
    picture.pitch = image->pitch;
    // A blue shift of 0 means blue lies first in memory (BMP).
    picture.blueFirst = image->format->Bshift == 0;
    picture.source = image;
    return true;
}

void freePictureFile(HPictureFile& picture)
{
    SDL_FreeSurface(static_cast<SDL_Surface*>(picture.source));
    picture = HPictureFile();
}

void uploadPicture(const HPictureFile& picture, bool mipmaps)
{
    // The rows of a 24-bit surface are padded to 4 bytes, OpenGL's default unpack alignment.
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, RGB_COMPONENTS, picture.width, picture.height, GL_RGB,
                          GL_UNSIGNED_BYTE, picture.pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, RGB_COMPONENTS, picture.width, picture.height, 0, GL_RGB,
                     GL_UNSIGNED_BYTE, picture.pixels);
}
