// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/htexturestore.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "assets/hpicturerows.h"
#include "platform/hpicturefile.h"

HTextureStore textureStore;

// The limit message is part of the game's output, word for word: it names the store and line
// 49, fixed here rather than taken from __FILE__ and __LINE__, so that neither this file's name
// nor its layout changes what a player reads.
constexpr const char* LIMIT_MESSAGE_SOURCE = "HTextureStore";
constexpr int         LIMIT_MESSAGE_LINE   = 49;

constexpr GLubyte WHITE_BYTE = 255;

// Texture names belong to the OpenGL context. The store is destroyed at process exit, after
// the game has closed its window and the context with it: then there are no names left to delete,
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
    HPictureFile image;
    if (!loadImage(fileName, image))
        return NO_TEXTURE;
    HTextureEntry* entry = new (std::nothrow) HTextureEntry;
    if (!entry) {
        freePictureFile(image);
        return NO_TEXTURE;
    }

    glGenTextures(1, &entry->glName);
    glBindTexture(GL_TEXTURE_2D, entry->glName);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, magFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    uploadPicture(image, mipmaps);

    int id = 0;
    while (slots[id])
        ++id;
    // A longer name is cut: the record keeps it only to tell textures apart when debugging.
    std::snprintf(entry->fileName, sizeof entry->fileName, "%s", fileName);
    entry->refCount = 1;
    slots[id] = entry;
    ++count;
    freePictureFile(image);
    return id;
}

bool HTextureStore::loadImage(const char* fileName, HPictureFile& image)
{
    if (!readPictureFile(fileName, image))
        return false;
    // OpenGL wants the bottom row first, and red first in each pixel.
    rowsForUpload(image.pixels, image.width, image.height, image.pitch, image.blueFirst);
    return true;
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
