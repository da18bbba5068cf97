// SPDX-License-Identifier: GPL-3.0-or-later
#include "assets/hmodel.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstring>

#include "assets/h3dsreader.h"
#include "assets/htexturestore.h"

// The normal of a vertex that no face uses, or whose faces cancel out: towards the viewer of
// the game's camera, so such a vertex is lit like a face turned to the player.
constexpr HVector3 FALLBACK_NORMAL = {0.0f, 0.0f, 1.0f};

constexpr int TEXT_CORNERS  = 3;     // a text model is one triangle
constexpr int COLOUR_LOW_BITS = 0xFF;  // each colour integer keeps its low 8 bits

HModel::~HModel()
{
    for (int i = 0; i < materialCount; ++i)
        textureStore.release(materials[i].textureId);
}

bool HModel::load(const char* fileName)
{
    char last = fileName[0] ? fileName[std::strlen(fileName) - 1] : '\0';
    if (last == 's') {
        if (!load3ds(fileName))
            return false;
        lighting = true;
    } else if (last == 't') {
        if (!loadText(fileName))
            return false;
        lighting = false;
    }
    computeNormals();
    loaded = true;
    return true;
}

// One coloured triangle: "r g b" and then three corners "x y z", read as scanf reads them, so
// any white space separates the numbers. The results are not checked: from the first item that
// is not a number on, everything stays 0.
bool HModel::loadText(const char* fileName)
{
    std::FILE* file = std::fopen(fileName, "r");
    if (!file)
        return false;
    int colour[3] = {0, 0, 0};
    int scanned = std::fscanf(file, "%d %d %d", &colour[0], &colour[1], &colour[2]);
    HModelObject object;
    object.vertices.resize(TEXT_CORNERS);
    for (HVector3& corner : object.vertices)
        scanned = std::fscanf(file, "%f %f %f", &corner.x, &corner.y, &corner.z);
    (void)scanned;
    std::fclose(file);

    HMaterial material;
    for (int i = 0; i < 3; ++i)
        material.colour[i] = static_cast<unsigned char>(colour[i] & COLOUR_LOW_BITS);
    material.textureId = NO_TEXTURE;
    materials.push_back(material);
    materialCount = 1;

    object.vertexCount = TEXT_CORNERS;
    object.faceCount = 1;
    object.faces.push_back({0, 1, 2});
    objects.push_back(object);
    objectCount = 1;
    return true;
}

bool HModel::load3ds(const char* fileName)
{
    H3dsReader reader;
    if (!reader.read(this, fileName))
        return false;
    // Every material that names a picture loads it, used or not, once per material.
    for (HMaterial& material : materials)
        material.textureId = material.textureFile[0] ? textureStore.load(material.textureFile) : NO_TEXTURE;
    return true;
}

// A vertex normal is the sum of the face vectors (V0 - V2) x (V2 - V1) of the faces that use
// the vertex, over minus their count: the area-weighted side from which V0, V1, V2 run
// counter-clockwise. One pass over the faces adds each face to its distinct corners, in face
// order, so the sums are those of a per-vertex search in a fraction of the time. The sums
// build up in the normals themselves; only the counts need a list of their own, one for all
// objects.
void HModel::computeNormals()
{
    std::vector<int> users;
    for (int i = 0; i < objectCount; ++i) {
        HModelObject& object = objects[i];
        std::vector<HVector3>& sums = object.normals;
        sums.assign(object.vertexCount, HVector3());
        users.assign(object.vertexCount, 0);
        for (int f = 0; f < object.faceCount; ++f) {
            const HFace& face = object.faces[f];
            HVector3 v0 = object.vertices[face.a];
            HVector3 v1 = object.vertices[face.b];
            HVector3 v2 = object.vertices[face.c];
            HVector3 faceVector = cross(subtract(v0, v2), subtract(v2, v1));
            // A face counts once for a vertex even when two of its corners name it.
            sums[face.a] = add(sums[face.a], faceVector);
            ++users[face.a];
            if (face.b != face.a) {
                sums[face.b] = add(sums[face.b], faceVector);
                ++users[face.b];
            }
            if (face.c != face.a && face.c != face.b) {
                sums[face.c] = add(sums[face.c], faceVector);
                ++users[face.c];
            }
        }
        // Each sum becomes its vertex's normal.
        for (int v = 0; v < object.vertexCount; ++v)
            sums[v] = users[v] > 0 ? normalizeOr(divide(sums[v], -static_cast<float>(users[v])), FALLBACK_NORMAL)
                                   : FALLBACK_NORMAL;
    }
}

const HMaterial* HModel::materialOf(const HModelObject& object) const
{
    if (object.materialIndex < 0 || object.materialIndex >= materialCount)
        return nullptr;
    return &materials[object.materialIndex];
}

void HModel::draw()
{
    if (!loaded)
        return;
    glPushMatrix();
    if (lighting)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
    for (int i = 0; i < objectCount; ++i) {
        const HModelObject& object = objects[i];
        const HMaterial* material = materialOf(object);
        if (object.textured)
            textureStore.bind(material ? material->textureId : NO_TEXTURE);
        else
            textureStore.unbind();
        glBegin(GL_TRIANGLES);
        for (int f = 0; f < object.faceCount; ++f) {
            const HFace& face = object.faces[f];
            for (int corner : {face.a, face.b, face.c}) {
                glNormal3f(object.normals[corner].x, object.normals[corner].y, object.normals[corner].z);
                // A corner past the end of a short coordinate list keeps the coordinate before.
                if (object.textured && corner < object.texCoordCount)
                    glTexCoord2f(object.texCoords[corner].u, object.texCoords[corner].v);
                if (!object.textured && material)
                    glColor3ub(material->colour[0], material->colour[1], material->colour[2]);
                glVertex3f(object.vertices[corner].x, object.vertices[corner].y, object.vertices[corner].z);
            }
        }
        glEnd();
    }
    glDisable(GL_LIGHTING);
    glPopMatrix();
}
