// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped data folder through the game's own loaders: every picture becomes a texture,
// every model loads with faces and its textures, and none of it prints a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "app/hdatafiles.h"
#include "assets/hmodel.h"
#include "assets/htexturestore.h"
#include "support/filenames.h"
#include "support/glcontext.h"
#include "support/picturefiles.h"
#include "support/tempdir.h"

namespace {

// Holds the shipped data folder against the game's own file lists and loaders. The fixture makes a
// GL context and stands in the data folder, so its tests open files by bare name, while the test
// of the lists alone needs neither. The picture and model tests gather their names by extension
// from the folder itself, so they also reach a file that no list names. Both capture stderr around
// the loading and expect it to stay empty.
bool isPowerOfTwo(int n)
{
    // A power of two has a single bit set, and n & (n - 1) clears the lowest one: 64 & 63 is 0,
    // but 96 & 95 is 64. Zero would pass that step too, so n > 0 is asked first.
    return n > 0 && (n & (n - 1)) == 0;
}

class DataFolder : public ::testing::Test {
protected:
    void SetUp() override { ensureGlContext(); }
    // Built with the fixture, so the folder is already entered when SetUp and the test body run.
    ScopedChdir inData{VALDRUN_DATA_DIR};
};

bool listed(const char* const* first, const char* const* last, const std::string& name)
{
    // name is a std::string, so == compares characters; two const char* would compare addresses.
    return std::find_if(first, last, [&](const char* file) { return name == file; }) != last;
}

// The lists of app/hdatafiles.h name each file once, the menu's files among all of them, and
// the menu's picture of every control type among the menu's files.
TEST(DataFiles, ListEachFileOnceAndTheMenusAmongThem)
{
    std::set<std::string> names(std::begin(DATA_FILES), std::end(DATA_FILES));
    // The set drops repeats, so a name listed twice makes it smaller than the array.
    EXPECT_EQ(names.size(), std::size(DATA_FILES));
    for (const char* name : MENU_FILES)
        EXPECT_TRUE(listed(std::begin(DATA_FILES), std::end(DATA_FILES), name)) << name;
    for (const ControlTypeFacts& type : CONTROL_TYPES)
        EXPECT_TRUE(listed(std::begin(MENU_FILES), std::end(MENU_FILES), type.pictureFile)) << type.pictureFile;
}

TEST_F(DataFolder, HoldsEveryFileTheGameOpens)
{
    for (const char* name : DATA_FILES)
        EXPECT_TRUE(std::ifstream(name, std::ios::binary).good()) << name;
}

TEST_F(DataFolder, EveryPictureLoadsAsATextureWithPowerOfTwoSides)
{
    std::vector<std::string> pictures = fileNames(VALDRUN_DATA_DIR, ".jpg");
    std::vector<std::string> bitmaps = fileNames(VALDRUN_DATA_DIR, ".bmp");
    pictures.insert(pictures.end(), bitmaps.begin(), bitmaps.end());
    // Without this floor an empty folder would pass, as the loop would have nothing to check.
    ASSERT_GE(pictures.size(), 10u);
    testing::internal::CaptureStderr();
    for (const std::string& name : pictures) {
        EXPECT_NE(textureStore.load(name.c_str()), -1) << name;
        PictureShape shape;
        ASSERT_TRUE(readPictureShape(name, shape)) << name;
        EXPECT_TRUE(isPowerOfTwo(shape.width) && isPowerOfTwo(shape.height))
            << name << " is " << shape.width << " x " << shape.height;
        EXPECT_EQ(shape.bytesPerPixel, 3) << name;
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DataFolder, EveryModelLoadsWithFacesAndTextures)
{
    std::vector<std::string> models = fileNames(VALDRUN_DATA_DIR, ".3ds");
    for (const std::string& name : fileNames(VALDRUN_DATA_DIR, ".txt")) {
        // The settings share the .txt ending with the text models but are no model.
        if (name != SETTINGS_FILE) {
            models.push_back(name);
        }
    }
    // An exact count: a model added to or taken from the folder needs this number changed too.
    ASSERT_EQ(models.size(), 8u);
    testing::internal::CaptureStderr();
    for (const std::string& name : models) {
        HModel model;
        ASSERT_TRUE(model.load(name.c_str())) << name;
        ASSERT_GT(model.objectCount, 0) << name;
        for (int i = 0; i < model.objectCount; ++i) {
            const auto& object = model.objects[i];
            EXPECT_GT(object.faceCount, 0) << name << " object " << i;
            // These two stop the test on failure because the index is used on materials just
            // below.
            ASSERT_GE(object.materialIndex, 0) << name << " object " << i << " has no material";
            ASSERT_LT(object.materialIndex, model.materialCount) << name;
            if (object.textured) {
                EXPECT_NE(model.materials[object.materialIndex].textureId, -1)
                    << name << " object " << i << " lost its texture";
                EXPECT_EQ(object.texCoordCount, object.vertexCount) << name << " object " << i;
            }
        }
        for (int i = 0; i < model.materialCount; ++i) {
            // Goes by material, so a texture named by a material that no object uses is checked as
            // well.
            if (model.materials[i].textureFile[0] != '\0') {
                EXPECT_NE(model.materials[i].textureId, -1) << name << " material " << i;
            }
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(DataFolder, ShipsAreTexturedAndTheRestPlainColour)
{
    struct Case {
        const char* file;
        bool textured;
    };
    const Case cases[] = {{"ship.3ds", true}, {"ship2.3ds", true}, {"zat.3ds", false},
                          {"zat2.3ds", false}, {"logo.3ds", false}};
    for (const Case& c : cases) {
        HModel model;
        ASSERT_TRUE(model.load(c.file)) << c.file;
        for (int i = 0; i < model.objectCount; ++i) {
            EXPECT_EQ(model.objects[i].textured, c.textured) << c.file << " object " << i;
        }
    }
}

}  // namespace
