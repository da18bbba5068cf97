// The texture store: pictures become OpenGL textures under small integer ids.
// (Filter settings only, for now; loading comes with the assets.)
#pragma once

#include <GL/gl.h>

class HTextureStore {
public:
    virtual ~HTextureStore() = default;
    void setFilterMode(int mode);

    bool   mipmaps   = false;
    GLenum minFilter = GL_LINEAR;
    GLenum magFilter = GL_LINEAR;
};

// The one store of the process; it outlives every screen.
extern HTextureStore textureStore;
