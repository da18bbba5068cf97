// SPDX-License-Identifier: GPL-3.0-or-later
// The 3DS reader on files written here chunk by chunk: what it reads, what it skips, and how
// it meets damaged files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <sstream>

#include "assets/h3dsreader.h"
#include "assets/hmodel.h"
#include "support/chunkwriter.h"
#include "support/tempdir.h"

namespace {

// Builds 3DS files in memory as nested chunks, runs H3dsReader over them and checks the return
// value, the model and the exact text on standard error. Most tests go through one helper that
// writes the bytes to a temporary folder and captures what is printed. The cases fall into three
// kinds: files that load in full, short or odd files that still load with zeros for what is
// absent, and files refused with one message and an empty model. Model counts are fields apart
// from the vectors they describe, so the checks look at both.
struct ReadOutcome {
    bool        ok = false;
    std::string messages;  // everything printed on the standard error stream
    std::string path;      // where the file was written
};

// Writes the bytes, reads them back through the real file path and returns what happened; the
// model is filled in place. The path is returned as text because the error messages name the file
// and the tests rebuild them from it.
ReadOutcome readFile(HModel& model, const std::string& bytes)
{
    TempDir dir;
    ReadOutcome outcome;
    outcome.path = dir.write("model.3ds", bytes);
    // GoogleTest allows one stderr capture at a time, so this one must be ended before the helper
    // returns and the next case starts its own.
    testing::internal::CaptureStderr();
    H3dsReader reader;
    outcome.ok = reader.read(&model, outcome.path.c_str());
    outcome.messages = testing::internal::GetCapturedStderr();
    return outcome;
}

// Everything the reader fills, as text, so two models compare in one line with a readable diff.
std::string describe(const HModel& model)
{
    std::ostringstream out;
    // Prints the count field beside the vector's size, so a pair out of step shows up as, say,
    // 3/2.
    out << "materials " << model.materialCount << "/" << model.materials.size() << "\n";
    // The brackets make an empty name visible, and the int casts print the colour parts as numbers
    // even if they are stored in a character type.
    for (const HMaterial& m : model.materials)
        out << " [" << m.name << "] [" << m.textureFile << "] " << int(m.colour[0]) << " " << int(m.colour[1])
            << " " << int(m.colour[2]) << " id " << m.textureId << "\n";
    out << "objects " << model.objectCount << "/" << model.objects.size() << "\n";
    for (const HModelObject& o : model.objects) {
        out << " [" << o.name << "] material " << o.materialIndex << " textured " << o.textured << "\n  v"
            << o.vertexCount << ":";
        for (const HVector3& v : o.vertices)
            out << " (" << v.x << " " << v.y << " " << v.z << ")";
        out << "\n  f" << o.faceCount << ":";
        for (const HFace& f : o.faces)
            out << " (" << f.a << " " << f.b << " " << f.c << ")";
        out << "\n  t" << o.texCoordCount << ":";
        for (const HVector2& t : o.texCoords)
            out << " (" << t.u << " " << t.v << ")";
        out << "\n";
    }
    return out.str();
}

// A refused file must leave nothing half-read behind, in the count fields as well as in the
// vectors, since either could be changed without the other.
void expectEmpty(const HModel& model)
{
    EXPECT_EQ(model.objectCount, 0);
    EXPECT_EQ(model.materialCount, 0);
    EXPECT_TRUE(model.objects.empty());
    EXPECT_TRUE(model.materials.empty());
}

// All nine vertex values differ, so a swapped axis or a shifted entry cannot go unnoticed. The
// fourth number of the face, 7, is written to the file but has no counterpart among the a, b and c
// that the tests compare.
std::string triangleMesh()
{
    return mesh(vertexList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}) + faceList({{0, 1, 2, 7}}) +
                mappingList({{0.25f, 0.5f}, {1, 0}, {0, 1}}));
}

// A file point (x, y, z) is stored as (x, z, -y): (1, 2, 3) becomes (1, 3, -2) and (7, 8, 9)
// becomes (7, 9, -8).
TEST(ThreeDsReader, ReadsVerticesFacesAndMappingTurningTheFileUpAxisToY)
{
    HModel model;
    ReadOutcome outcome = readFile(model, file3ds(namedObject("hull", triangleMesh())));
    ASSERT_TRUE(outcome.ok) << outcome.messages;
    EXPECT_EQ(outcome.messages, "");
    ASSERT_EQ(model.objectCount, 1);
    const HModelObject& hull = model.objects[0];
    EXPECT_STREQ(hull.name, "hull");
    ASSERT_EQ(hull.vertexCount, 3);
    EXPECT_EQ(hull.vertices[0].x, 1.0f);
    EXPECT_EQ(hull.vertices[0].y, 3.0f);
    EXPECT_EQ(hull.vertices[0].z, -2.0f);
    EXPECT_EQ(hull.vertices[2].y, 9.0f);
    EXPECT_EQ(hull.vertices[2].z, -8.0f);
    ASSERT_EQ(hull.faceCount, 1);
    EXPECT_EQ(hull.faces[0].a, 0);
    EXPECT_EQ(hull.faces[0].b, 1);
    EXPECT_EQ(hull.faces[0].c, 2);
    // Coordinates are used as stored.
    ASSERT_EQ(hull.texCoordCount, 3);
    EXPECT_EQ(hull.texCoords[0].u, 0.25f);
    EXPECT_EQ(hull.texCoords[0].v, 0.5f);
    // Index 0 is also what an object holds when no material was ever named. Here materialCount is
    // 0, so the index alone does not prove that a material exists.
    EXPECT_EQ(hull.materialIndex, 0);
    EXPECT_FALSE(hull.textured);
    EXPECT_EQ(model.materialCount, 0);
}

TEST(ThreeDsReader, VersionAboveThreeWarnsOnceAndStillLoads)
{
    struct Case { std::uint32_t version; const char* expected; };
    // Version 3 is the last one without a warning. 0xFFFFFFFF would be -1 if it were read as a
    // signed number, and the warning would then be lost.
    const Case cases[] = {
        {3, ""},
        {4, "This 3DS file is over version 3 so it may load incorrectly"},
        {0xFFFFFFFF, "This 3DS file is over version 3 so it may load incorrectly"},
    };
    for (const Case& c : cases) {
        HModel model;
        // The 0x3D3E chunk stands first because the reader passes over the first sub-chunk of the
        // editor; without it the object would be the one skipped.
        std::string editor = chunk(0x3D3D, chunk(0x3D3E, u32(3)) + namedObject("a", triangleMesh()));
        ReadOutcome outcome = readFile(model, chunk(0x4D4D, chunk(0x0002, u32(c.version)) + editor));
        EXPECT_TRUE(outcome.ok) << c.version;
        // Comparing the whole text also proves that the warning is printed once.
        EXPECT_EQ(outcome.messages, c.expected) << c.version;
        EXPECT_EQ(model.objectCount, 1) << c.version;
    }
}

TEST(ThreeDsReader, RefusesAnythingThatDoesNotBeginWithThePrimaryChunk)
{
    struct Case { const char* what; std::string bytes; };
    // The last case holds a complete primary chunk, but behind another one: the reader looks at
    // the start of the file and does not search further. A file that does begin with the primary
    // id and then goes wrong gets the other message, "is damaged", even when only three bytes of
    // it are there.
    const Case cases[] = {
        {"editor chunk first", chunk(0x3D3D, namedObject("a", triangleMesh()))},
        {"primary id off by one", chunk(0x4D4C, chunk(0x3D3D, ""))},
        {"empty file", ""},
        {"one byte", "M"},
        {"text", "255 0 0\n0 0 0\n"},
        {"primary after another chunk", chunk(0x0002, u32(3)) + file3ds("")},
    };
    for (const Case& c : cases) {
        HModel model;
        ReadOutcome outcome = readFile(model, c.bytes);
        EXPECT_FALSE(outcome.ok) << c.what;
        EXPECT_EQ(outcome.messages, "Unable to load PRIMARY chuck from file: " + outcome.path + "!\n") << c.what;
        expectEmpty(model);
    }
}

// Calls the reader directly, because readFile would create the file first.
TEST(ThreeDsReader, MissingFileIsReported)
{
    TempDir dir;
    std::string path = dir.path("absent.3ds");
    HModel model;
    testing::internal::CaptureStderr();
    H3dsReader reader;
    EXPECT_FALSE(reader.read(&model, path.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Unable to find the file: " + path + "!\n");
    expectEmpty(model);
}

TEST(ThreeDsReader, FaceMaterialGroupsGiveWholeObjectsTheirMaterial)
{
    // In files that begin with plain + skin, plain gets index 0 and skin index 1, which is what
    // the index column below refers to.
    std::string plain = material("plain", 10, 20, 30);
    std::string skin = material("skin", 40, 50, 60, "skin.bmp");
    struct Case {
        const char* what;
        std::string before;    // materials before the object
        std::string groups;    // face material groups after the face list
        std::string after;     // materials after the object
        int         index;
        bool        textured;
    };
    // Names are looked up while the face list is read, among the materials met so far. A name not
    // found gives -1, but with no materials yet the index stays 0, as in "material defined later,
    // none before". Each further group replaces the index, while textured stays true once a
    // textured material was found: skin then plain ends as index 0 and textured. A group that
    // lists no faces counts as well, and of two equal names the first wins, so index 1 and not 2.
    const Case cases[] = {
        {"textured material", plain + skin, faceMaterial("skin", {0}), "", 1, true},
        {"untextured material", plain + skin, faceMaterial("plain", {0}), "", 0, false},
        {"unknown name among materials", plain + skin, faceMaterial("none", {0}), "", -1, false},
        {"no group at all", plain + skin, "", "", 0, false},
        {"last group wins, textured stays", plain + skin, faceMaterial("skin", {0}) + faceMaterial("plain", {}),
         "", 0, true},
        {"last group unknown", plain + skin, faceMaterial("skin", {0}) + faceMaterial("none", {}), "", -1, true},
        {"material defined later, others before", plain, faceMaterial("skin", {0}), skin, -1, false},
        {"material defined later, none before", "", faceMaterial("skin", {0}), skin, 0, false},
        {"first of two of the same name", plain + skin + material("skin", 1, 1, 1), faceMaterial("skin", {0}),
         "", 1, true},
    };
    for (const Case& c : cases) {
        HModel model;
        // The groups go inside the face list as its sub-chunks, after the faces, so the reader has
        // to step past the faces to find them.
        std::string object = namedObject(
            "hull", mesh(vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + faceList({{0, 1, 2, 0}}, c.groups)));
        ReadOutcome outcome = readFile(model, file3ds(c.before + object + c.after));
        ASSERT_TRUE(outcome.ok) << c.what << ": " << outcome.messages;
        ASSERT_EQ(model.objectCount, 1) << c.what;
        EXPECT_EQ(model.objects[0].materialIndex, c.index) << c.what;
        EXPECT_EQ(model.objects[0].textured, c.textured) << c.what;
        EXPECT_EQ(model.objects[0].faceCount, 1) << c.what;
    }
}

TEST(ThreeDsReader, MaterialsTakeNameColourFromTheFirstColourValueAndTextureFile)
{
    // Two colour values in one chunk: the first, 0x0a 0x14 0x1e, is 10 20 30 and must not be
    // overwritten by the second, 40 50 60.
    std::string colours = chunk(0xA020, chunk(0x0011, "\x0a\x14\x1e") + chunk(0x0012, "\x28\x32\x3c"));
    // The texture name lies one level down, in 0xA300 inside 0xA200, and behind a 0x0030 chunk
    // that has to be skipped to reach it.
    std::string first = chunk(0xAFFF, chunk(0xA000, cstr("hull")) + colours +
                                          chunk(0xA200, chunk(0x0030, u16(100)) + chunk(0xA300, cstr("hull.jpg"))));
    // A float colour value first: its first three bytes are the colour, as for any value.
    std::string floatFirst = chunk(0xAFFF, chunk(0xA020, chunk(0x0010, f32(1.0f) + f32(0.5f) + f32(0.0f))) +
                                               chunk(0xA000, cstr("float")));
    HModel model;
    ReadOutcome outcome = readFile(model, file3ds(first + floatFirst));
    ASSERT_TRUE(outcome.ok) << outcome.messages;
    ASSERT_EQ(model.materialCount, 2);
    const HMaterial& hull = model.materials[0];
    EXPECT_STREQ(hull.name, "hull");
    EXPECT_STREQ(hull.textureFile, "hull.jpg");
    EXPECT_EQ(hull.colour[0], 10);
    EXPECT_EQ(hull.colour[1], 20);
    EXPECT_EQ(hull.colour[2], 30);
    // This material has its colour before its name, so the order of the sub-chunks must not
    // matter. It has no texture map chunk, and its texture file name stays empty.
    const HMaterial& other = model.materials[1];
    EXPECT_STREQ(other.name, "float");
    EXPECT_EQ(other.textureFile[0], '\0');
    // 1.0f is 00 00 80 3F in the file.
    EXPECT_EQ(other.colour[0], 0x00);
    EXPECT_EQ(other.colour[1], 0x00);
    EXPECT_EQ(other.colour[2], 0x80);
}

TEST(ThreeDsReader, LightsCamerasKeyframerAndUnknownChunksChangeNothing)
{
    std::string hull = namedObject("hull", mesh(vertexList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}) +
                                                faceList({{0, 1, 2, 7}}, faceMaterial("red", {0}))));
    std::string red = material("red", 255, 0, 0);
    HModel plain;
    // The uncluttered model is the yardstick: the same material and mesh, read without any extra
    // chunks, are compared with the cluttered version at the end.
    ASSERT_TRUE(readFile(plain, file3ds(red + hull)).ok);

    std::string light = namedObject("lamp", chunk(0x4600, f32(1) + f32(2) + f32(3) + chunk(0x4610, f32(0))));
    std::string camera = namedObject("eye", chunk(0x4700, std::string(32, '\x01')));
    // Puts chunks the reader has no use for before the vertex list, between the lists, inside the
    // face list after its group, and after the mesh. Skipping any of them by a wrong length would
    // spoil what follows.
    std::string cluttered =
        namedObject("hull", mesh(chunk(0x4160, std::string(48, '\x02')) + vertexList({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}) +
                                 chunk(0x4111, u16(3) + u16(0) + u16(0) + u16(0)) +
                                 faceList({{0, 1, 2, 7}}, faceMaterial("red", {0}) + chunk(0x4150, u32(1)))) +
                                 chunk(0x4010, ""));
    // The 0xA010 chunk carries a colour value too, 1 2 3, which must not be taken for the
    // material's colour. The red value needs its explicit length of 3, because a plain literal
    // would end at its first zero byte.
    std::string redCluttered = chunk(
        0xAFFF, chunk(0xA000, cstr("red")) + chunk(0xA010, chunk(0x0011, "\x01\x02\x03")) +
                    chunk(0xA020, chunk(0x0011, std::string("\xff\x00\x00", 3))) + chunk(0xA040, chunk(0x0030, u16(5))));
    // Holds the name "hull" again, outside the editor chunk; it must not add a second object of
    // that name.
    std::string keyframer = chunk(0xB000, chunk(0xB00A, u16(5) + cstr("MAXSCENE") + u32(100)) +
                                              chunk(0xB002, chunk(0xB010, cstr("hull") + u16(0) + u16(0) + u16(0xFFFF))));
    // Sets the object order that the checks below rely on: lamp 0, hull 1, eye 2. The material
    // stands before the hull, so that its name is known when the face group is read.
    std::string editor = chunk(0x0100, f32(1)) + chunk(0x1200, chunk(0x0010, f32(0) + f32(0) + f32(0))) + light +
                         redCluttered + cluttered + camera + chunk(0x7012, std::string(20, '\x05'));
    HModel busy;
    ReadOutcome outcome = readFile(busy, file3ds(editor, keyframer));
    ASSERT_TRUE(outcome.ok) << outcome.messages;
    EXPECT_EQ(outcome.messages, "");

    // The light and the camera are objects with nothing to draw; the rest reads as `plain` does.
    ASSERT_EQ(busy.objectCount, 3);
    for (int i : {0, 2}) {
        EXPECT_EQ(busy.objects[i].vertexCount, 0) << busy.objects[i].name;
        EXPECT_EQ(busy.objects[i].faceCount, 0) << busy.objects[i].name;
    }
    EXPECT_STREQ(busy.objects[0].name, "lamp");
    EXPECT_STREQ(busy.objects[2].name, "eye");
    // Erases index 2 before index 0, since erasing the first element would move the others down.
    // The hull is what remains.
    busy.objects.erase(busy.objects.begin() + 2);
    busy.objects.erase(busy.objects.begin());
    // The count does not follow the vector by itself, and describe prints both, so it has to be
    // set by hand before the comparison.
    busy.objectCount = 1;
    EXPECT_EQ(describe(busy), describe(plain));
}

// Builds the editor chunk by hand so that an object can stand first. Skipping goes by position and
// not by chunk id: "skipped" is a complete object and is still dropped, which leaves a count of 1.
TEST(ThreeDsReader, TheEditorsFirstSubChunkIsPassedOverWhateverItIs)
{
    // In ordinary files the first sub-chunk is the mesh version; here it is an object.
    std::string editor = chunk(0x3D3D, namedObject("skipped", triangleMesh()) + namedObject("read", triangleMesh()));
    HModel model;
    ReadOutcome outcome = readFile(model, chunk(0x4D4D, editor));
    ASSERT_TRUE(outcome.ok) << outcome.messages;
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_STREQ(model.objects[0].name, "read");
}

// Names of 300 and 400 characters are stored as their first 254, but all of their bytes must be
// consumed. If reading went on right after the kept part, the remaining letters would be taken for
// chunk headers.
TEST(ThreeDsReader, LongNamesAreCutAndReadPast)
{
    std::string longName(300, 'n');
    std::string longFile(400, 'f');
    std::string file = file3ds(material(longName, 1, 2, 3, longFile) +
                               namedObject(longName, mesh(vertexList({{1, 2, 3}}))));
    HModel model;
    ReadOutcome outcome = readFile(model, file);
    ASSERT_TRUE(outcome.ok) << outcome.messages;
    ASSERT_EQ(model.materialCount, 1);
    EXPECT_EQ(std::string(model.materials[0].name), std::string(254, 'n'));
    EXPECT_EQ(std::string(model.materials[0].textureFile), std::string(254, 'f'));
    ASSERT_EQ(model.objectCount, 1);
    EXPECT_EQ(std::string(model.objects[0].name), std::string(254, 'n'));
    ASSERT_EQ(model.objects[0].vertexCount, 1);
    // The file's y of 2 arrives as -2, which shows that the reader found the mesh again after the
    // overlong name.
    EXPECT_EQ(model.objects[0].vertices[0].z, -2.0f);
}

// A chain of triangle-mesh chunks, each inside the last, with a vertex list at the bottom.
std::string nestedMeshes(int depth)
{
    // Depth 0 gives the bare vertex list, and every turn of the loop wraps it in one more mesh.
    // The tests below need a depth of 20 to load and one of 5000 to be refused.
    std::string inner = vertexList({{1, 2, 3}});
    for (int i = 0; i < depth; ++i)
        inner = mesh(inner);
    return inner;
}

TEST(ThreeDsReader, KeepsWhatAShortOrOddFileStillHolds)
{
    struct Case {
        const char* what;
        std::string editor;
        std::string expected;  // describe() of the model
    };
    // The count claims three vertices but the chunk holds the bytes of one, (1, 2, 3).
    std::string one = namedObject("o", mesh(chunk(0x4110, u16(3) + f32(1) + f32(2) + f32(3))));
    // A vertex or coordinate list keeps its stated count and is filled up with zeros, whereas a
    // face list that is too short is refused in a later test. The -0 in the expected text comes
    // from the axis turn: z is the negated y, and a stream prints a negated zero as -0.
    const Case cases[] = {
        {"vertex count above the content: the rest are 0", one,
         "materials 0/0\nobjects 1/1\n [o] material 0 textured 0\n  v3: (1 3 -2) (0 0 -0) (0 0 -0)\n  f0:\n  t0:\n"},
        {"half a vertex: its missing bytes are 0",
         namedObject("o", mesh(chunk(0x4110, u16(1) + f32(1) + std::string("\x00\x00", 2)))),
         "materials 0/0\nobjects 1/1\n [o] material 0 textured 0\n  v1: (1 0 -0)\n  f0:\n  t0:\n"},
        {"fewer coordinates than vertices",
         namedObject("o", mesh(vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}) + faceList({{0, 1, 2, 0}}) +
                                chunk(0x4140, u16(2) + f32(0.5f) + f32(0.25f)))),
         "materials 0/0\nobjects 1/1\n [o] material 0 textured 0\n  v3: (0 0 -0) (1 0 -0) (0 0 -1)\n"
         "  f1: (0 1 2)\n  t2: (0.5 0.25) (0 0)\n"},
        {"empty colour chunk and empty texture map",
         chunk(0xAFFF, chunk(0xA000, cstr("m")) + chunk(0xA020, "") + chunk(0xA200, "")),
         "materials 1/1\n [m] [] 0 0 0 id 0\nobjects 0/0\n"},
        {"nesting twenty deep", namedObject("deep", nestedMeshes(20)),
         "materials 0/0\nobjects 1/1\n [deep] material 0 textured 0\n  v1: (1 3 -2)\n  f0:\n  t0:\n"},
    };
    for (const Case& c : cases) {
        HModel model;
        ReadOutcome outcome = readFile(model, file3ds(c.editor));
        EXPECT_TRUE(outcome.ok) << c.what << ": " << outcome.messages;
        EXPECT_EQ(outcome.messages, "") << c.what;
        EXPECT_EQ(describe(model), c.expected) << c.what;
    }

    // An empty editor chunk, a short version chunk and bytes after the primary chunk.
    HModel model;
    // The version chunk has two bytes here, where the version test writes four, and the text after
    // the primary chunk lies outside its length.
    std::string file = chunk(0x4D4D, chunk(0x0002, u16(2)) + chunk(0x3D3D, "")) + "trailing bytes";
    ReadOutcome outcome = readFile(model, file);
    EXPECT_TRUE(outcome.ok) << outcome.messages;
    EXPECT_EQ(outcome.messages, "");
    // Success does not promise any content: the reader returns true and the model is still empty.
    expectEmpty(model);
}

// Lists longer than the blocks the reader takes them in (24 KiB: 2048 vertices, 3072 faces or
// coordinates), whole and cut short anywhere, inside an entry too: every entry reads as its
// bytes in the file, the missing bytes 0; a face beyond the vertices in the last block is found.
TEST(ThreeDsReader, LongListsReadEntryForEntryWholeOrCutShort)
{
    // 6500 vertices take 78000 bytes, which is three full blocks of 24576 and 4272 more; the faces
    // and the coordinates take 52000 bytes each, two full blocks and 2848 more. All three lists
    // therefore end in a part-filled block, and the count still fits in 16 bits.
    const int count = 6500;
    std::vector<Vertex> points;
    std::vector<std::pair<float, float>> coordinates;
    std::vector<Face> faces;
    // Every entry gets its own values, so one read from the wrong offset shows. The modulo keeps
    // each index below 6500, as a face beyond the vertices would have the file refused.
    for (int i = 0; i < count; ++i) {
        points.push_back({i + 0.5f, -i * 0.25f, i * 2.0f + 1});
        coordinates.push_back({i / 8.0f, -i / 4.0f - 1});
        faces.push_back({std::uint16_t(i), std::uint16_t((i + 1) % count), std::uint16_t(i * 7 % count), 0});
    }
    const std::string pointBytes = vertexList(points).substr(8);  // after the header and count
    const std::string coordinateBytes = mappingList(coordinates).substr(8);
    // States what the reader must produce for a cut list: the bytes that are there, then zeros up
    // to four. The comparison with the size is needed because substr throws when its start lies
    // past the end.
    auto floatAt = [](const std::string& bytes, std::size_t at) {
        std::string four = at < bytes.size() ? bytes.substr(at, 4) : "";
        four.resize(4, '\0');
        float value;
        std::memcpy(&value, four.data(), sizeof value);
        return value;
    };
    // Compares bits because == treats 0 and -0 as equal, and the sign matters here: a missing y
    // must arrive as a z of -0.
    auto sameBits = [](float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; };

    // The cuts fall at the full length, exactly at a block's end, inside an entry just after one
    // or two blocks, and at one byte or none. With 24576 + 5 bytes, vertex 2048 keeps its x whole
    // and one byte of its y; the rest of it reads as zeros.
    for (std::size_t kept : {std::size_t(count) * 12, std::size_t(24576), std::size_t(24576 + 5),
                             std::size_t(49152 + 12 * 7 + 3), std::size_t(1), std::size_t(0)}) {
        std::string pointsKept = pointBytes.substr(0, kept);
        // A coordinate has 8 bytes to a vertex's 12, so two thirds of the bytes cut the list at
        // about the same entry: 24576 becomes 16384, which is again 2048 entries. The faces are
        // not cut, since a short face list is refused.
        std::string coordinatesKept = coordinateBytes.substr(0, kept * 2 / 3);
        HModel model;
        ReadOutcome outcome =
            readFile(model, file3ds(namedObject("o", mesh(chunk(0x4110, u16(count) + pointsKept) + faceList(faces) +
                                                          chunk(0x4140, u16(count) + coordinatesKept)))));
        ASSERT_TRUE(outcome.ok) << kept << ": " << outcome.messages;
        const HModelObject& object = model.objects.at(0);
        ASSERT_EQ(object.vertices.size(), std::size_t(count));
        ASSERT_EQ(object.texCoords.size(), std::size_t(count));
        ASSERT_EQ(object.faces.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            const HVector3& v = object.vertices[i];
            // The file's third float, at offset 8, becomes y, and its second, at offset 4, becomes
            // z with its sign turned.
            ASSERT_TRUE(sameBits(v.x, floatAt(pointsKept, 12 * i)) && sameBits(v.y, floatAt(pointsKept, 12 * i + 8)) &&
                        sameBits(v.z, -floatAt(pointsKept, 12 * i + 4)))
                << "vertex " << i << " with " << kept << " bytes kept";
            const HVector2& t = object.texCoords[i];
            ASSERT_TRUE(sameBits(t.u, floatAt(coordinatesKept, 8 * i)) &&
                        sameBits(t.v, floatAt(coordinatesKept, 8 * i + 4)))
                << "coordinate " << i << " with " << kept * 2 / 3 << " bytes kept";
            const HFace& f = object.faces[i];
            ASSERT_TRUE(f.a == faces[i].a && f.b == faces[i].b && f.c == faces[i].c) << "face " << i;
        }
    }

    // 6500 equals the vertex count and is one past the last valid index, 6499. The fault sits in
    // the very last face, so everything read before it has to be dropped again.
    faces.back().c = count;
    HModel model;
    ReadOutcome outcome = readFile(model, file3ds(namedObject("o", mesh(vertexList(points) + faceList(faces)))));
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.messages.find("a face names a vertex beyond its object's vertex list"), std::string::npos)
        << outcome.messages;
    expectEmpty(model);
}

TEST(ThreeDsReader, RefusesDamagedFilesWithOneMessageAndAnEmptyModel)
{
    std::string tri = vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    std::string good = namedObject("o", mesh(tri + faceList({{0, 1, 2, 0}})));
    std::string goodFile = file3ds(material("m", 1, 2, 3) + good);
    struct Case { const char* what; std::string bytes; };
    // Where chunkWithLength is used, the stated length disagrees with the content. A header takes
    // 6 bytes, so lengths 4 and 0 are impossible, and a reader that stepped on by 0 would stay
    // where it is. The colour chunk states 8, which leaves 2 bytes for a child that needs 9. A
    // face index must be below the vertex count: 3 fails with three vertices, and 0 fails with
    // none. Chunks that are merely skipped have their length checked too, as 0x7777 shows.
    const Case cases[] = {
        {"chunk length below its header", file3ds(namedObject("o", mesh(chunkWithLength(0x4110, 4, u16(0)))))},
        {"chunk length 0", file3ds(namedObject("o", mesh(chunkWithLength(0x1234, 0, "")) + tri))},
        {"primary chunk length below its header", chunkWithLength(0x4D4D, 5, chunk(0x3D3D, good))},
        {"child past its parent's end", file3ds(namedObject("o", mesh(chunkWithLength(0x4110, 500, u16(0)))))},
        {"skipped child past its parent's end", file3ds(chunkWithLength(0x7777, 0xFFFFFFFF, ""))},
        {"file ends early", goodFile.substr(0, goodFile.size() - 1)},
        {"file ends inside a header", goodFile.substr(0, 3)},
        {"face count above what the chunk holds",
         file3ds(namedObject("o", mesh(tri + chunk(0x4120, u16(2) + u16(0) + u16(1) + u16(2) + u16(0)))))},
        {"face index at the vertex count", file3ds(namedObject("o", mesh(tri + faceList({{0, 1, 3, 0}}))))},
        {"face index far beyond", file3ds(namedObject("o", mesh(tri + faceList({{65535, 1, 2, 0}}))))},
        {"faces without vertices", file3ds(namedObject("o", mesh(faceList({{0, 0, 0, 0}}))))},
        {"object name without terminator", file3ds(chunk(0x4000, "hull"))},
        {"material name without terminator", file3ds(chunk(0xAFFF, chunk(0xA000, "skin")))},
        {"texture file without terminator", file3ds(chunk(0xAFFF, chunk(0xA200, chunk(0xA300, "a.jpg"))))},
        {"face material name without terminator",
         file3ds(namedObject("o", mesh(tri + faceList({{0, 1, 2, 0}}, chunk(0x4130, "skin")))))},
        {"vertex list without room for its count", file3ds(namedObject("o", mesh(chunk(0x4110, "\x01"))))},
        {"face list without room for its count", file3ds(namedObject("o", mesh(chunk(0x4120, ""))))},
        {"bytes left in a parent too few for a header", file3ds(namedObject("o", mesh(tri) + "xyz"))},
        {"colour value past its colour chunk", file3ds(chunk(0xAFFF, chunkWithLength(0xA020, 8, chunk(0x0011, "abc"))))},
        {"nesting five thousand deep", file3ds(namedObject("deep", nestedMeshes(5000)))},
    };
    for (const Case& c : cases) {
        HModel model;
        ReadOutcome outcome = readFile(model, c.bytes);
        EXPECT_FALSE(outcome.ok) << c.what;
        std::string prefix = "The 3DS file " + outcome.path + " is damaged: ";
        // Only the beginning is compared, because the rest of the message depends on the case; the
        // newline count below makes sure that nothing else is printed after it.
        EXPECT_EQ(outcome.messages.compare(0, prefix.size(), prefix), 0) << c.what << ": " << outcome.messages;
        EXPECT_EQ(std::count(outcome.messages.begin(), outcome.messages.end(), '\n'), 1) << c.what;
        expectEmpty(model);
    }
}

// Every prefix of a good file and thousands of seeded byte changes: the reader ends every time
// (the sanitizer build catches any read outside the file or an array), and whatever it accepts
// has every face inside its vertex list.
TEST(ThreeDsReader, SurvivesEveryTruncationAndRandomDamage)
{
    std::string file =
        file3ds(material("skin", 1, 2, 3, "skin.bmp") +
                namedObject("o", mesh(vertexList({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}) +
                                      faceList({{0, 1, 2, 0}, {2, 1, 3, 0}}, faceMaterial("skin", {0, 1})) +
                                      mappingList({{0, 0}, {1, 0}, {0, 1}, {1, 1}}))));
    // Stops one byte short of the whole file, which would load. Every shorter prefix must fail,
    // because the primary chunk's length then reaches past the end of the file.
    for (std::size_t size = 0; size < file.size(); ++size) {
        HModel model;
        EXPECT_FALSE(readFile(model, file.substr(0, size)).ok) << "prefix of " << size;
        expectEmpty(model);
    }
    // The standard fixes the sequence of mt19937 for a given seed, so the seed and round printed
    // on a failure are enough to repeat it.
    const unsigned seed = 20240611;
    std::mt19937 random(seed);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = file;
        int changes = 1 + static_cast<int>(random() % 4);
        // Since C++17 the right side of an assignment is evaluated first, so the new byte is drawn
        // before its position, in the same order with every compiler. Two changes may hit the same
        // byte, or write the value that was already there.
        for (int k = 0; k < changes; ++k)
            damaged[random() % damaged.size()] = static_cast<char>(random() & 0xFF);
        HModel model;
        // The result is not asserted, since some changes do no harm, such as a different byte in a
        // coordinate. If the model is empty, the loop below has nothing to check.
        ReadOutcome outcome = readFile(model, damaged);
        for (const HModelObject& object : model.objects)
            for (const HFace& face : object.faces)
                ASSERT_TRUE(face.a < object.vertexCount && face.b < object.vertexCount && face.c < object.vertexCount)
                    << "seed " << seed << " round " << round;
        // Runs the next step of loading on whatever was accepted, so that the face indices are
        // also put to use under the sanitizer.
        model.computeNormals();
    }
}

}  // namespace
