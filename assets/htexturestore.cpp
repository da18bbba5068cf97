#include "assets/htexturestore.h"

HTextureStore textureStore;

void HTextureStore::setFilterMode(int mode)
{
    switch (mode) {
    case 0: mipmaps = false; minFilter = GL_NEAREST; magFilter = GL_NEAREST; break;
    case 1: mipmaps = false; minFilter = GL_LINEAR; magFilter = GL_LINEAR; break;
    case 2: mipmaps = true; minFilter = GL_LINEAR_MIPMAP_NEAREST; magFilter = GL_LINEAR; break;
    default: break;  // unknown modes keep the settings in force
    }
}
