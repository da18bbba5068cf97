// SPDX-License-Identifier: GPL-3.0-or-later
// A mesh loaded once by file name and drawn in the caller's modelview matrix: the ships, the
// shots, the life-bar markers and the menu logo. Names ending in 's' are 3DS files (drawn
// lit), names ending in 't' the one-triangle text format (drawn unlit).
#pragma once

#include <vector>

#include "assets/hvector.h"

constexpr int MODEL_NAME_SIZE = 255;  // bytes of a name field, NUL included

// One triangle: indices into its object's vertices, normals and texture coordinates.
struct HFace {
    int a = 0;
    int b = 0;
    int c = 0;
};

struct HMaterial {
    char          name[MODEL_NAME_SIZE] = {};         // 3DS files only
    char          textureFile[MODEL_NAME_SIZE] = {};  // empty: untextured
    unsigned char colour[3] = {};                     // red, green, blue
    int           textureId = 0;                      // in the texture store, -1 for none
};

// One mesh; the model owns its arrays.
struct HModelObject {
    int  vertexCount = 0;              // entries of vertices and normals
    int  faceCount = 0;                // entries of faces
    int  texCoordCount = 0;            // entries of texCoords, 0 when it has none
    int  materialIndex = 0;            // into the model's materials, -1 for none
    bool textured = false;             // drawn with its material's texture, not its colour
    char name[MODEL_NAME_SIZE] = {};   // 3DS files only
    std::vector<HVector3> vertices;
    std::vector<HVector3> normals;     // one per vertex, from computeNormals
    std::vector<HVector2> texCoords;   // indexed like vertices; may be shorter or empty
    std::vector<HFace>    faces;       // every index is below vertexCount
};

class HModel {
public:
    HModel() = default;
    // Virtual, as every class of the game has its destructor; nothing derives from it.
    virtual ~HModel();
    // A model holds texture ids that it releases once; it cannot be copied.
    HModel(const HModel&) = delete;
    HModel& operator=(const HModel&) = delete;

    // Called once on a new model, with a name relative to the working directory.
    bool load(const char* fileName);
    // Does nothing until a load has succeeded.
    void draw();
    // Per-vertex normals of every object; run by load.
    void computeNormals();

    bool lighting = false;                  // drawn with GL_LIGHTING
    int  objectCount = 0;                   // == objects.size()
    int  materialCount = 0;                 // == materials.size()
    std::vector<HMaterial>    materials;    // file order
    std::vector<HModelObject> objects;      // file order
    bool loaded = false;                    // set by a successful load; false to true only

private:
    bool loadText(const char* fileName);
    bool load3ds(const char* fileName);
    // The object's material, or null when it has none.
    const HMaterial* materialOf(const HModelObject& object) const;
};
