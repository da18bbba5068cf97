// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/htexturestore.h"

#include <SDL.h>
#include <SDL_image.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "assets/hpicturerows.h"

HTextureStore textureStore;

// The limit message is part of the game's output, word for word: it names the store and line
// 49, fixed here rather than taken from __FILE__ and __LINE__, so that neither this file's name
// nor its layout changes what a player reads.
constexpr const char* LIMIT_MESSAGE_SOURCE = "HTextureStore";
constexpr int         LIMIT_MESSAGE_LINE   = 49;

constexpr Uint8  WHITE_BYTE         = 255;
constexpr int    RGB_BITS           = 24;
constexpr GLint  RGB_COMPONENTS     = 3;  // internal format of every texture
// Masks of a 24-bit surface whose bytes lie red, green, blue in memory (little-endian).
constexpr Uint32 RGB_RED_MASK   = 0x0000FF;
constexpr Uint32 RGB_GREEN_MASK = 0x00FF00;
constexpr Uint32 RGB_BLUE_MASK  = 0xFF0000;

// Texture names belong to the OpenGL context. The store is destroyed at process exit, after
// the game has closed SDL and its context with it: then there are no names left to delete,
// only the records to free. With no context current, OpenGL answers every query with nothing.
static bool glContextOpen()
{
    return glGetString(GL_VERSION) != nullptr;
}

HTextureStore::~HTextureStore()
{
    bool deleteNames = glContextOpen();
    for (int id = 0; id < MAX_TEXTURES; ++id) {
        if (!slots[id])
            continue;
        if (deleteNames)
            glDeleteTextures(1, &slots[id]->glName);
        delete slots[id];
        slots[id] = nullptr;
    }
    count = 0;
}

int HTextureStore::load(const char* fileName)
{
    return load(fileName, static_cast<GLint>(minFilter), static_cast<GLint>(magFilter), mipmaps);
}

int HTextureStore::load(const char* fileName, GLint minFilter, GLint magFilter, bool mipmaps)
{
    // Every slot is taken only when MAX_TEXTURES textures are held at once; no picture is read.
    if (count >= MAX_TEXTURES) {
        std::fprintf(stderr, "file: %s, line: %d MAX_TEXTURES too small - please use larger number.\n",
                     LIMIT_MESSAGE_SOURCE, LIMIT_MESSAGE_LINE);
        return NO_TEXTURE;
    }
    SDL_Surface* image = loadImage(fileName);
    if (!image)
        return NO_TEXTURE;
    HTextureEntry* entry = new (std::nothrow) HTextureEntry;
    if (!entry) {
        SDL_FreeSurface(image);
        return NO_TEXTURE;
    }

    glGenTextures(1, &entry->glName);
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    // The rows of a 24-bit surface are padded to 4 bytes, OpenGL's default unpack alignment.
    if (mipmaps)
        gluBuild2DMipmaps(GL_TEXTURE_2D, RGB_COMPONENTS, image->w, image->h, GL_RGB, GL_UNSIGNED_BYTE,
                          image->pixels);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, RGB_COMPONENTS, image->w, image->h, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     image->pixels);

    int id = 0;
    while (slots[id])
        ++id;
    // A longer name is cut: the record keeps it only to tell textures apart when debugging.
    std::snprintf(entry->fileName, sizeof entry->fileName, "%s", fileName);
    entry->refCount = 1;
    slots[id] = entry;
    ++count;
    SDL_FreeSurface(image);
    return id;
}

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

SDL_Surface* HTextureStore::loadImage(const char* fileName)
{
    SDL_Surface* image = IMG_Load(fileName);
    if (!image) {
        std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
        return nullptr;
    }
    if (image->format->BytesPerPixel != RGB_BYTES) {
        SDL_Surface* converted = toRgb(image);
        SDL_FreeSurface(image);
        if (!converted) {
            std::fprintf(stderr, "Unable to load %s: %s\n", fileName, SDL_GetError());
            return nullptr;
        }
        image = converted;
    }
    // A blue shift of 0 means blue lies first in memory (BMP); OpenGL wants red first.
    rowsForUpload(static_cast<Uint8*>(image->pixels), image->w, image->h, image->pitch,
                  image->format->Bshift == 0);
    return image;
}

void HTextureStore::bind(int id)
{
    glColor3f(1.0f, 1.0f, 1.0f);
    if (id < 0 || id >= MAX_TEXTURES || !slots[id])
        return;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, slots[id]->glName);
}

void HTextureStore::unbind()
{
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);
    glColor3ub(WHITE_BYTE, WHITE_BYTE, WHITE_BYTE);
}

void HTextureStore::release(int id)
{
    if (id < 0 || id >= MAX_TEXTURES || !slots[id])
        return;
    HTextureEntry* entry = slots[id];
    --entry->refCount;
    if (entry->refCount > 0)
        return;
    if (glContextOpen())
        glDeleteTextures(1, &entry->glName);
    delete entry;
    slots[id] = nullptr;
    --count;
}

void HTextureStore::setFilterMode(int mode)
{
    switch (mode) {
    case 0: mipmaps = false; minFilter = GL_NEAREST; magFilter = GL_NEAREST; break;
    case 1: mipmaps = false; minFilter = GL_LINEAR; magFilter = GL_LINEAR; break;
    case 2: mipmaps = true; minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
    default: break;  // unknown modes keep the settings in force
    }
}
