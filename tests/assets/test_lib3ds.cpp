// SPDX-License-Identifier: GPL-3.0-or-later
// Files written by lib3ds, an independent 3DS writer, read back with the same vertices, faces,
// coordinates and materials.
#include <gtest/gtest.h>
#include <lib3ds/file.h>
#include <lib3ds/material.h>
#include <lib3ds/mesh.h>

#include <cstring>

#include "assets/h3dsreader.h"
#include "assets/hmodel.h"
#include "support/tempdir.h"

namespace {

// Builds a small scene in memory with lib3ds, saves it to a temporary 3DS file, and loads that
// file through H3dsReader into an HModel. The point, face and material tables that fill the scene
// also serve as the expected values, so each check compares the reader's output with the numbers
// given to lib3ds, after the reader's change of axes.
struct Point { float x, y, z; };

// Both strings are copied into fixed arrays inside the material, so they must fit there with their
// terminator. A null texture skips the second copy, and the material then reads back with an empty
// textureFile.
Lib3dsMaterial* makeMaterial(const char* name, float red, float green, float blue, const char* texture)
{
    Lib3dsMaterial* material = lib3ds_material_new();
    std::strcpy(material->name, name);
    material->diffuse[0] = red;
    material->diffuse[1] = green;
    material->diffuse[2] = blue;
    material->diffuse[3] = 1;
    if (texture)
        std::strcpy(material->texture1_map.name, texture);
    return material;
}

TEST(Lib3dsFiles, ReadBackWithTheirMeshesAndMaterials)
{
    // Coordinates differ in sign and size, so a swapped or unnegated axis shows up in the
    // comparison.
    const Point points[] = {{0, 0, 0}, {2, 0, 0}, {2, 3, 0}, {0, 3, 1.5f}, {-1.25f, 7, -4}};
    const unsigned short faces[][3] = {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}};
    const char* faceMaterials[] = {"hull", "hull", "glass"};

    Lib3dsFile* file = lib3ds_file_new();
    lib3ds_file_insert_material(file, makeMaterial("hull", 1.0f, 0.5f, 0.0f, "hull.bmp"));
    lib3ds_file_insert_material(file, makeMaterial("glass", 0.0f, 0.0f, 1.0f, nullptr));
    Lib3dsMesh* ship = lib3ds_mesh_new("ship");
    lib3ds_mesh_new_point_list(ship, 5);
    // Texture coordinates run parallel to the points, one pair per point, hence the same count of
    // 5. The second mesh gets no such list.
    lib3ds_mesh_new_texel_list(ship, 5);
    for (int i = 0; i < 5; ++i) {
        ship->pointL[i].pos[0] = points[i].x;
        ship->pointL[i].pos[1] = points[i].y;
        ship->pointL[i].pos[2] = points[i].z;
        ship->texelL[i][0] = 0.125f * i;
        ship->texelL[i][1] = 1 - 0.25f * i;
    }
    lib3ds_mesh_new_face_list(ship, 3);
    for (int f = 0; f < 3; ++f) {
        for (int k = 0; k < 3; ++k)
            ship->faceL[f].points[k] = faces[f][k];
        std::strcpy(ship->faceL[f].material, faceMaterials[f]);
    }
    lib3ds_file_insert_mesh(file, ship);
    Lib3dsMesh* fin = lib3ds_mesh_new("fin");
    lib3ds_mesh_new_point_list(fin, 3);
    fin->pointL[1].pos[0] = 1;
    fin->pointL[2].pos[2] = 1;
    lib3ds_mesh_new_face_list(fin, 1);
    fin->faceL[0].points[0] = 0;
    fin->faceL[0].points[1] = 1;
    fin->faceL[0].points[2] = 2;
    lib3ds_file_insert_mesh(file, fin);

    TempDir dir;
    std::string path = dir.path("lib3ds.3ds");
    ASSERT_TRUE(lib3ds_file_save(file, path.c_str()));
    // Frees the inserted materials and meshes along with the file, so neither may be used
    // afterwards. The reader works from the saved file alone.
    lib3ds_file_free(file);

    HModel model;
    H3dsReader reader;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(reader.read(&model, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // lib3ds keeps its materials and meshes sorted by name.
    ASSERT_EQ(model.materialCount, 2);
    const HMaterial& glass = model.materials[0];
    const HMaterial& hull = model.materials[1];
    EXPECT_STREQ(hull.name, "hull");
    EXPECT_STREQ(hull.textureFile, "hull.bmp");
    EXPECT_STREQ(glass.name, "glass");
    EXPECT_STREQ(glass.textureFile, "");
    const unsigned char hullColour[] = {255, 127, 0};
    const unsigned char glassColour[] = {0, 0, 255};
    for (int i = 0; i < 3; ++i) {
        // Half intensity falls between two bytes, 0.5 * 255 = 127.5, so a difference of 1 is
        // allowed. The glass colour uses only 0 and 1, which convert exactly.
        EXPECT_NEAR(hull.colour[i], hullColour[i], 1) << i;
        EXPECT_EQ(glass.colour[i], glassColour[i]) << i;
    }

    ASSERT_EQ(model.objectCount, 2);
    const HModelObject& other = model.objects[0];
    EXPECT_STREQ(other.name, "fin");
    EXPECT_EQ(other.vertexCount, 3);
    EXPECT_EQ(other.faceCount, 1);
    // The third point was written as (0, 0, 1); the file's z is up and becomes the model's y.
    EXPECT_EQ(other.vertices[2].y, 1.0f);
    const HModelObject& read = model.objects[1];
    EXPECT_STREQ(read.name, "ship");
    ASSERT_EQ(read.vertexCount, 5);
    for (int i = 0; i < 5; ++i) {
        // The reader turns (x, y, z) into (x, z, -y): the last point, (-1.25, 7, -4), arrives as
        // (-1.25, -4, -7). Nothing is rounded, so equality is exact.
        EXPECT_EQ(read.vertices[i].x, points[i].x) << i;
        EXPECT_EQ(read.vertices[i].y, points[i].z) << i;
        EXPECT_EQ(read.vertices[i].z, -points[i].y) << i;
    }
    ASSERT_EQ(read.faceCount, 3);
    for (int f = 0; f < 3; ++f) {
        EXPECT_EQ(read.faces[f].a, faces[f][0]) << f;
        EXPECT_EQ(read.faces[f].b, faces[f][1]) << f;
        EXPECT_EQ(read.faces[f].c, faces[f][2]) << f;
    }
    ASSERT_EQ(read.texCoordCount, 5);
    for (int i = 0; i < 5; ++i) {
        // Steps of 1/8 and 1/4 are exact in float, so no tolerance is needed: point 4 gives u =
        // 0.5 and v = 0.
        EXPECT_EQ(read.texCoords[i].u, 0.125f * i) << i;
        EXPECT_EQ(read.texCoords[i].v, 1 - 0.25f * i) << i;
    }
    // lib3ds writes a group per material in the order the faces first name them: "hull", then
    // "glass". The last group sets the index; the "hull" group has made the object textured.
    EXPECT_EQ(read.materialIndex, 0);
    EXPECT_TRUE(read.textured);
}

}  // namespace
