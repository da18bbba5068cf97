// SPDX-License-Identifier: GPL-3.0-or-later
// The texture store: pictures become OpenGL textures under small integer ids.
// It is the only place that creates or deletes OpenGL texture objects. A texture lives from
// the `load` that made it to the `release` of its one owner (a screen or a model); its slot is
// then empty again and the next `load` may hand the same id out anew, so a run of any length
// never runs out of slots.
#pragma once

#include <GL/gl.h>

constexpr int MAX_TEXTURES = 100;            // textures held at once
constexpr int TEXTURE_FILE_NAME_SIZE = 100;  // bytes of HTextureEntry::fileName, NUL included
constexpr int NO_TEXTURE = -1;               // the id that stands for "no texture"

struct HPictureFile;

// One loaded texture, owned by the store through its slot.
struct HTextureEntry {
    GLuint glName = 0;                         // from glGenTextures
    int    refCount = 0;                       // 1 after the load; the texture goes at 0
    char   fileName[TEXTURE_FILE_NAME_SIZE] = {};  // the name given to load, cut to fit
};

class HTextureStore {
public:
    // Virtual, as every class of the game has its destructor; nothing derives from it.
    virtual ~HTextureStore();

    // Loads with the store's current filter settings; the id, or -1 on any failure.
    int load(const char* fileName);
    int load(const char* fileName, GLint minFilter, GLint magFilter, bool mipmaps);

    // White colour; then, for a held id, texturing on with that texture bound. For -1 (or an
    // empty slot) only the colour changes.
    void bind(int id);
    // Texture name 0 bound, texturing off, colour white.
    void unbind();
    // The owner gives the texture up; at a count of 0 the texture is deleted and the slot
    // emptied. -1 and empty slots are ignored.
    void release(int id);
    // 0 sharp, 1 smooth, 2 smooth with mipmaps; other modes keep what is in force. Affects
    // only textures loaded afterwards.
    void setFilterMode(int mode);

    // How many textures the store holds now.
    int textureCount() const { return count; }
    // The texture under an id; null for -1, an id out of range and an empty slot.
    const HTextureEntry* entry(int id) const
    {
        return id >= 0 && id < MAX_TEXTURES ? slots[id] : nullptr;
    }

    bool   mipmaps   = false;                 // build mipmaps for textures loaded from now on
    GLenum minFilter = GL_LINEAR;             // GL_TEXTURE_MIN_FILTER for textures loaded from now on
    GLenum magFilter = GL_LINEAR;             // GL_TEXTURE_MAG_FILTER for textures loaded from now on

private:
    // Only the store fills and empties slots: the count must stay the number of filled ones,
    // and each entry's texture is deleted once.
    HTextureEntry* slots[MAX_TEXTURES] = {};  // owned; null is an empty slot
    int            count = 0;                 // textures held now (filled slots)

    // Reads the picture into image as 24-bit rows in red, green, blue byte order, bottom row
    // first; false (with a message) on failure. The caller frees it with freePictureFile.
    bool loadImage(const char* fileName, HPictureFile& image);
};

// The one store of the process; it outlives every screen.
extern HTextureStore textureStore;
