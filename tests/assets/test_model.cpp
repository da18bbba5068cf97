// SPDX-License-Identifier: GPL-3.0-or-later
// Models: the text format, normals, drawing, and the 3DS path with its textures.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

#include "assets/hmodel.h"
#include "assets/htexturestore.h"
#include "support/chunkwriter.h"
#include "support/glcontext.h"
#include "support/picturefiles.h"
#include "support/rollinggrid.h"
#include "support/tempdir.h"

namespace {

void expectVector(HVector3 got, HVector3 want, float tolerance, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, tolerance) << what;
    EXPECT_NEAR(got.y, want.y, tolerance) << what;
    EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

TEST(TextModel, ReadsColourAndCornersAsScanfDoes)
{
    struct Case {
        const char* what;
        const char* text;
        unsigned char colour[3];
        HVector3 corners[3];
    };
    const Case cases[] = {
        {"red triangle", "255 0 0\n0 0 0\n1 0 0\n0 1 0\n", {255, 0, 0}, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}},
        {"low 8 bits of the colour", "300 -1 256 1 2 3 4 5 6 7 8 9", {44, 255, 0}, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"only a colour", "10 20 30\n", {10, 20, 30}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"everything after a word stays 0", "1 2 3 0.5 1.5 x 9 9 9", {1, 2, 3}, {{0.5f, 1.5f, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"colour cut short", "7 8", {7, 8, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"empty file", "", {0, 0, 0}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
        {"white space of any kind, and more after the ninth number", "\t1\n\n2 3\r\n-1e2 .5 +2\n3 3 3 3 3 3 99 99",
         {1, 2, 3}, {{-100, 0.5f, 2}, {3, 3, 3}, {3, 3, 3}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.write("marker.txt", c.text);
        HModel model;
        model.lighting = true;
        ASSERT_TRUE(model.load(path.c_str())) << c.what;
        EXPECT_TRUE(model.loaded) << c.what;
        EXPECT_FALSE(model.lighting) << c.what;
        ASSERT_EQ(model.materialCount, 1) << c.what;
        const HMaterial& material = model.materials[0];
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(material.colour[i], c.colour[i]) << c.what << " channel " << i;
        EXPECT_EQ(material.textureId, -1) << c.what;
        EXPECT_STREQ(material.name, "") << c.what;
        EXPECT_STREQ(material.textureFile, "") << c.what;
        ASSERT_EQ(model.objectCount, 1) << c.what;
        const HModelObject& object = model.objects[0];
        EXPECT_EQ(object.vertexCount, 3) << c.what;
        EXPECT_EQ(object.faceCount, 1) << c.what;
        EXPECT_EQ(object.texCoordCount, 0) << c.what;
        EXPECT_EQ(object.materialIndex, 0) << c.what;
        EXPECT_FALSE(object.textured) << c.what;
        for (int i = 0; i < 3; ++i)
            expectVector(object.vertices[i], c.corners[i], 0, std::string(c.what) + " corner " + std::to_string(i));
        EXPECT_EQ(object.faces[0].a, 0);
        EXPECT_EQ(object.faces[0].b, 1);
        EXPECT_EQ(object.faces[0].c, 2);
        for (const HVector3& normal : object.normals)
            EXPECT_TRUE(std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) << c.what;
    }
}

TEST(TextModel, RedTriangleHasNormalsTowardsTheViewer)
{
    TempDir dir;
    std::string path = dir.write("red.txt", "255 0 0\n0 0 0\n1 0 0\n0 1 0\n");
    HModel model;
    ASSERT_TRUE(model.load(path.c_str()));
    for (const HVector3& normal : model.objects[0].normals)
        expectVector(normal, {0, 0, 1}, 0, "red triangle");
}

TEST(TextModel, MissingFileFailsSilentlyAndLeavesTheModelAsItWas)
{
    TempDir dir;
    std::string path = dir.path("absent.txt");
    HModel model;
    model.lighting = true;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(model.load(path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(model.loaded);
    EXPECT_TRUE(model.lighting);
    EXPECT_EQ(model.objectCount, 0);
    EXPECT_EQ(model.materialCount, 0);
}

TEST(Model, NamesEndingInAnythingButSOrTReadNothingAndSucceed)
{
    TempDir dir;
    for (const char* name : {"MODEL.3DS", "LIVES.TXT", "model.obj", "x", "ship.3ds.bak"}) {
        // Even a good text model under such a name is not read.
        std::string path = dir.write(name, "255 0 0 0 0 0 1 0 0 0 1 0");
        for (bool lighting : {false, true}) {
            HModel model;
            model.lighting = lighting;
            EXPECT_TRUE(model.load(path.c_str())) << name;
            EXPECT_TRUE(model.loaded) << name;
            EXPECT_EQ(model.lighting, lighting) << name;
            EXPECT_EQ(model.objectCount, 0) << name;
            EXPECT_EQ(model.materialCount, 0) << name;
        }
    }
}

// a at length 1, in float and with no guard for a zero length (that gives NaN): the tests' own
// arithmetic, which shares none with the game's normalizeOr.
HVector3 unitVector(HVector3 a)
{
    float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return {a.x / length, a.y / length, a.z / length};
}

// The normals as the plain rule states them: for every vertex, a search of every face.
std::vector<HVector3> referenceNormals(const HModelObject& object)
{
    std::vector<HVector3> normals;
    for (int i = 0; i < object.vertexCount; ++i) {
        HVector3 sum;
        int users = 0;
        for (const HFace& face : object.faces) {
            if (face.a != i && face.b != i && face.c != i)
                continue;
            HVector3 v0 = object.vertices[face.a], v1 = object.vertices[face.b], v2 = object.vertices[face.c];
            sum = add(sum, cross(subtract(v0, v2), subtract(v2, v1)));
            ++users;
        }
        normals.push_back(unitVector(divide(sum, -static_cast<float>(users))));
    }
    return normals;
}

HModelObject objectOf(std::vector<HVector3> vertices, std::vector<HFace> faces)
{
    HModelObject object;
    object.vertexCount = static_cast<int>(vertices.size());
    object.faceCount = static_cast<int>(faces.size());
    object.vertices = std::move(vertices);
    object.faces = std::move(faces);
    return object;
}

TEST(Normals, SharedVerticesLeanTowardsTheLargerTriangle)
{
    // A unit right triangle in the x-y plane and, across the shared edge from (0,0,0) to
    // (0,1,0), a triangle of twice its area tilted 60 degrees up out of the plane.
    const float root3 = std::sqrt(3.0f);
    HModel model;
    model.objects.push_back(objectOf({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {-root3, 0, 1}}, {{0, 2, 1}, {0, 1, 3}}));
    model.objectCount = 1;
    model.computeNormals();
    const HModelObject& object = model.objects[0];
    // Each face's (V1 - V0) x (V2 - V0): length twice the area, pointing where V0, V1, V2 run
    // counter-clockwise.
    HVector3 small = {0, 0, 1};
    HVector3 large = {1, 0, root3};
    expectVector(object.normals[2], small, 1e-6f, "corner of the small triangle only");
    expectVector(object.normals[3], unitVector(large), 1e-6f, "corner of the large triangle only");
    auto dot = [](HVector3 a, HVector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
    for (int shared : {0, 1}) {
        HVector3 n = object.normals[shared];
        EXPECT_NEAR(dot(n, n), 1.0f, 1e-6f);
        EXPECT_GT(dot(n, unitVector(large)), dot(n, small)) << "vertex " << shared;
        // The larger face counts twice as much: (1, 0, 1 + root3) normalised, about 20 degrees
        // from the small face's normal and 40 from the large one's.
        expectVector(n, unitVector(add(small, large)), 1e-6f, "shared vertex " + std::to_string(shared));
    }
}

TEST(Normals, OnePassMatchesThePerVertexSearch)
{
    const unsigned seed = 7;
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> coordinate(-10, 10);
    for (int round = 0; round < 50; ++round) {
        int vertexCount = 3 + static_cast<int>(random() % 40);
        std::vector<HVector3> vertices;
        for (int i = 0; i < vertexCount; ++i)
            vertices.push_back({coordinate(random), coordinate(random), coordinate(random)});
        std::vector<HFace> faces;
        // Every vertex used once at least, then faces of any corners, repeated corners included.
        for (int i = 0; i + 2 < vertexCount; i += 3)
            faces.push_back({i, i + 1, i + 2});
        faces.push_back({vertexCount - 1, vertexCount - 2, vertexCount - 3});
        for (int f = 0; f < 60; ++f)
            faces.push_back({int(random() % vertexCount), int(random() % vertexCount), int(random() % vertexCount)});
        HModel model;
        model.objects.push_back(objectOf(vertices, faces));
        model.objectCount = 1;
        model.computeNormals();
        std::vector<HVector3> reference = referenceNormals(model.objects[0]);
        for (int i = 0; i < vertexCount; ++i) {
            if (!std::isfinite(reference[i].x))
                continue;  // faces that cancel out: see the next test
            expectVector(model.objects[0].normals[i], reference[i], 1e-5f,
                         "seed " + std::to_string(seed) + " round " + std::to_string(round) + " vertex " +
                             std::to_string(i));
        }
    }
}

TEST(Normals, VerticesWithoutADirectionGetOneTowardsTheViewer)
{
    const float inf = INFINITY;
    HModel model;
    // Vertex 3 is used by no face; vertices 0 to 2 belong to two faces that cancel out; vertex 4
    // only to degenerate faces; vertex 5 to 7 to a face with a point at infinity.
    model.objects.push_back(objectOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {2, 2, 2}, {0, 0, 0}, {inf, 0, 0}, {0, 1, 0}},
                                     {{0, 1, 2}, {0, 2, 1}, {4, 4, 4}, {4, 0, 0}, {5, 6, 7}}));
    model.objectCount = 1;
    model.computeNormals();
    for (int i = 0; i < 8; ++i)
        expectVector(model.objects[0].normals[i], {0, 0, 1}, 0, "vertex " + std::to_string(i));
}

// How long this takes is measured in bench/ (BM_NormalsOfAGrid), never here.
TEST(Normals, AWideRollingGridFacesUpInside)
{
    // A grid of 160 by 160 cells: 25921 vertices and 51200 faces.
    constexpr int cells = 160;
    RollingGrid grid = rollingGrid(cells, 0.0f);
    HModel model;
    model.objects.push_back(objectOf(grid.vertices, grid.faces));
    model.objectCount = 1;
    model.computeNormals();
    for (int y = 1; y < cells; y += 20)
        for (int x = 1; x < cells; x += 20) {
            const HVector3 n = model.objects[0].normals[y * (cells + 1) + x];
            EXPECT_GT(n.z, 0.8f) << x << ", " << y;
            EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0f, 1e-5f) << x << ", " << y;
        }
}

// Drawing reads the framebuffer back: the model at the origin, the camera 5 units away.
class ModelDrawing : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        glTranslatef(0, 0, -5);
        textureStore.setFilterMode(0);
    }
    void TearDown() override
    {
        glLoadIdentity();
        glEnable(GL_TEXTURE_2D);
    }
    Rgb centre()
    {
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        unsigned char pixel[4];
        glReadPixels(viewport[2] / 2, viewport[3] / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        return {pixel[0], pixel[1], pixel[2]};
    }
    TempDir dir;
};

TEST_F(ModelDrawing, TextModelDrawsOneUnlitTriangleInItsColour)
{
    std::string path = dir.write("red.txt", "300 128 0\n-1 -1 0\n1 -1 0\n0 1 0\n");
    HModel model;
    ASSERT_TRUE(model.load(path.c_str()));
    glEnable(GL_LIGHTING);
    model.draw();
    Rgb c = centre();
    EXPECT_EQ(c.r, 44);
    EXPECT_EQ(c.g, 128);
    EXPECT_EQ(c.b, 0);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

TEST_F(ModelDrawing, AModelThatDidNotLoadDrawsNothingAndTouchesNoState)
{
    HModel model;
    EXPECT_FALSE(model.load(dir.path("absent.txt").c_str()));
    glEnable(GL_LIGHTING);
    glColor3f(0.5f, 0.25f, 1);
    model.draw();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[1], 0.25f);
    glDisable(GL_LIGHTING);
    Rgb c = centre();
    EXPECT_EQ(c.r + c.g + c.b, 0);
}

// A 3DS model of three squares facing the viewer, each its own object: untextured with no
// material chunk (first material's colour), untextured naming no material (white), and
// textured, drawn last.
std::string threeSquares(const std::string& textureFile, const std::string& secondTextureFile)
{
    auto square = [](const std::string& name, float x, const std::string& groups) {
        // File axes: x right, y away from the viewer, z up.
        return namedObject(name, mesh(vertexList({{x - 1, 0, -1}, {x + 1, 0, -1}, {x + 1, 0, 1}, {x - 1, 0, 1}}) +
                                      faceList({{0, 1, 2, 0}, {0, 2, 3, 0}}, groups) +
                                      mappingList({{0, 0}, {1, 0}, {1, 1}, {0, 1}})));
    };
    return file3ds(material("green", 0, 200, 0) + material("picture", 0, 0, 0, textureFile) +
                   material("again", 0, 0, 0, secondTextureFile) + square("first", -2.5f, "") +
                   square("white", 0, faceMaterial("none", {0, 1})) +
                   square("textured", 2.5f, faceMaterial("picture", {0, 1})));
}

TEST_F(ModelDrawing, ThreeDsModelsLoadTheirTexturesAndDrawByTheirMaterials)
{
    Picture picture = stripedPicture(2, 2);
    ASSERT_TRUE(writeBmp24(dir.path("skin.bmp"), picture));
    dir.write("model.3ds", threeSquares("skin.bmp", "skin.bmp"));
    ScopedChdir inDir(dir.dir);
    int held = textureStore.textureCount();
    {
        HModel model;
        ASSERT_TRUE(model.load("model.3ds"));
        EXPECT_TRUE(model.lighting);
        ASSERT_EQ(model.materialCount, 3);
        EXPECT_EQ(model.materials[0].textureId, -1);
        // Two materials naming one file load it twice.
        int first = model.materials[1].textureId, second = model.materials[2].textureId;
        ASSERT_GE(first, 0);
        ASSERT_GE(second, 0);
        EXPECT_NE(first, second);
        EXPECT_EQ(textureStore.textureCount(), held + 2);
        EXPECT_EQ(model.objects[0].materialIndex, 0);
        EXPECT_EQ(model.objects[1].materialIndex, -1);
        EXPECT_EQ(model.objects[2].materialIndex, 1);
        EXPECT_TRUE(model.objects[2].textured);

        glDisable(GL_LIGHTING);
        glLoadIdentity();
        glTranslatef(0, 0, -8);
        model.lighting = false;  // unlit, so the colours read back exactly
        model.draw();
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        auto pixelAt = [&](float worldX, float worldY) {
            // 45 degree field of view: at 8 units the view is 2 * 8 * tan(22.5) units high.
            double unitsHigh = 2 * 8 * std::tan(22.5 * M_PI / 180);
            int x = int(viewport[2] / 2 + worldX / unitsHigh * viewport[3]);
            int y = int(viewport[3] / 2 + worldY / unitsHigh * viewport[3]);
            unsigned char p[4];
            glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
            return Rgb{p[0], p[1], p[2]};
        };
        Rgb green = pixelAt(-2.5f, 0);
        EXPECT_EQ(green.r, 0);
        EXPECT_EQ(green.g, 200);
        EXPECT_EQ(green.b, 0);
        Rgb white = pixelAt(0, 0);
        EXPECT_EQ(white.r + white.g + white.b, 3 * 255);
        // The texture's bottom-left pixel at the square's bottom-left, its top-right at the top-right.
        for (auto [x, y, px, py] : {std::tuple{2.0f, -0.5f, 0, 1}, std::tuple{3.0f, 0.5f, 1, 0}}) {
            Rgb got = pixelAt(x, y);
            Rgb want = picture.at(px, py);
            EXPECT_EQ(got.r, want.r) << x << "," << y;
            EXPECT_EQ(got.g, want.g) << x << "," << y;
            EXPECT_EQ(got.b, want.b) << x << "," << y;
        }
        // The last object was textured: its texture stays bound and enabled.
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(GLuint(bound), textureStore.entry(first)->glName);
    }
    EXPECT_EQ(textureStore.textureCount(), held);
}

TEST_F(ModelDrawing, ShortCoordinateListsAndMissingTexturesStillDraw)
{
    std::string file = file3ds(
        material("picture", 0, 0, 0, "absent.bmp") +
        namedObject("o", mesh(vertexList({{-1, 0, -1}, {1, 0, -1}, {0, 0, 1}}) +
                              faceList({{0, 1, 2, 0}}, faceMaterial("picture", {0})) + mappingList({{0, 0}}))));
    dir.write("short.3ds", file);
    ScopedChdir inDir(dir.dir);
    HModel model;
    testing::internal::CaptureStderr();
    ASSERT_TRUE(model.load("short.3ds"));
    std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages.rfind("Unable to load absent.bmp: ", 0), 0u) << messages;
    EXPECT_EQ(model.materials[0].textureId, -1);
    EXPECT_TRUE(model.objects[0].textured);
    model.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Screens and models come and go all evening; the store must not fill up.
TEST_F(ModelDrawing, HundredsOfModelsComeAndGoWithoutFillingTheStore)
{
    ASSERT_TRUE(writeBmp24(dir.path("skin.bmp"), stripedPicture(2, 2)));
    dir.write("model.3ds", threeSquares("skin.bmp", "skin.bmp"));
    ScopedChdir inDir(dir.dir);
    int held = textureStore.textureCount();
    for (int cycle = 0; cycle < 300; ++cycle) {
        HModel* model = new HModel;
        ASSERT_TRUE(model->load("model.3ds"));
        ASSERT_GE(model->materials[1].textureId, 0) << "cycle " << cycle;
        ASSERT_GE(model->materials[2].textureId, 0) << "cycle " << cycle;
        model->draw();
        delete model;
        ASSERT_EQ(textureStore.textureCount(), held) << "cycle " << cycle;
    }
}

}  // namespace
