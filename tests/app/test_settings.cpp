// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: scanf semantics, the missing-file message and the filter hand-over.
#include <gtest/gtest.h>

#include "app/hsettings.h"
#include "assets/htexturestore.h"
#include "support/tempdir.h"

namespace {

// Checks how settings text becomes an HSettings and how its filter mode reaches the texture store.
// The table tests write a small file, call readSettingsFile on it and compare five fields; the
// last two call readSettings inside a temporary folder, where the result lands in the global
// settings and textureStore. Those two globals outlive a test, so the tests set or reset what they
// depend on.
struct SettingsCase {
    const char* content;
    HSettings   expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the file text for a
// failing row instead of the bytes of the struct.
void PrintTo(const SettingsCase& c, std::ostream* os) { *os << '"' << c.content << '"'; }

class SettingsFile : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsFile, ReadsFieldsUpToTheFirstNonInteger)
{
    TempDir dir;
    std::string file = dir.write("kormo.txt", GetParam().content);
    HSettings read;
    // Success means that the file was opened: the rows with no text, or with a word first, must
    // return true too.
    ASSERT_TRUE(readSettingsFile(file.c_str(), read));
    const HSettings& want = GetParam().expected;
    EXPECT_EQ(read.width, want.width);
    EXPECT_EQ(read.height, want.height);
    EXPECT_EQ(read.bitsPerPixel, want.bitsPerPixel);
    EXPECT_EQ(read.fullScreen, want.fullScreen);
    EXPECT_EQ(read.filterMode, want.filterMode);
}

// Fields fill in order and reading stops at the first word that is no integer. "1024 768 32 x 2"
// sets three fields; the 2 after x is not reached, so filterMode stays 0.
INSTANTIATE_TEST_SUITE_P(Table, SettingsFile, testing::Values(
    SettingsCase{"", {640, 480, 0, 0, 0}},
    SettingsCase{"800 600", {800, 600, 0, 0, 0}},
    SettingsCase{"800\n600\n", {800, 600, 0, 0, 0}},
    SettingsCase{"wide 600 16 1 2", {640, 480, 0, 0, 0}},
    SettingsCase{"1024 768 32 x 2", {1024, 768, 32, 0, 0}},
    SettingsCase{"+800 -600 +16 -1 +2", {800, -600, 16, -1, 2}},
    SettingsCase{"1 2 3 4 5 6 7", {1, 2, 3, 4, 5}},
    SettingsCase{"640 480 0 5 1  the rest explains the numbers", {640, 480, 0, 5, 1}},
    SettingsCase{"   \n\t 320   240 ", {320, 240, 0, 0, 0}}));

TEST(Settings, MissingFileKeepsEverythingAndSaysSo)
{
    HSettings read;
    // 123 differs from the default of 640, so both an overwrite and a reset to defaults would
    // show.
    read.width = 123;
    EXPECT_FALSE(readSettingsFile("/nonexistent/kormo.txt", read));
    EXPECT_EQ(read.width, 123);
}

TEST(Settings, ReadSettingsWithoutFilePrintsOnceAndHandsModeZeroToTheStore)
{
    TempDir dir;
    ScopedChdir into(dir.dir);
    // Sets another mode first, so the checks below see what readSettings hands over and not a
    // leftover.
    textureStore.setFilterMode(1);
    testing::internal::CaptureStderr();
    readSettings();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Unable to open inicialization file. Using default valueas.\n");
    EXPECT_EQ(settings.width, 640);
    EXPECT_EQ(settings.height, 480);
    EXPECT_FALSE(textureStore.mipmaps);
    EXPECT_EQ(textureStore.minFilter, GLenum(GL_NEAREST));
    EXPECT_EQ(textureStore.magFilter, GLenum(GL_NEAREST));
}

TEST(Settings, ReadSettingsHandsTheFileModeToTheStoreSilently)
{
    TempDir dir;
    dir.write("kormo.txt", "640 480 0 0 2\n");
    ScopedChdir into(dir.dir);
    testing::internal::CaptureStderr();
    readSettings();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(textureStore.mipmaps);
    EXPECT_EQ(textureStore.minFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
    // Puts the defaults back in the global for tests that run later in the same process.
    settings = HSettings();
}

}  // namespace
