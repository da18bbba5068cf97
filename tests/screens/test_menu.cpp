// SPDX-License-Identifier: GPL-3.0-or-later
// The menu, driven through the application as the main loop drives it.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/happlication.h"
#include "app/hdatafiles.h"
#include "match/gengine.h"
#include "platform/hkeys.h"
#include "screens/mmenu.h"
#include "support/filenames.h"
#include "support/glcontext.h"
#include "support/tempdir.h"

namespace {

// The choices as the process starts, taken before any test changes them: the fixture below
// sets them back to these for every test, so only this copy can show a wrong start.
const ControlType leftChoiceAtStart  = leftChoice;
const ControlType rightChoiceAtStart = rightChoice;

class Menu : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        leftChoice = leftChoiceAtStart;
        rightChoice = rightChoiceAtStart;
        testing::internal::CaptureStderr();  // the test folder has no pictures
        app.switchToMenu();
        app.update(1);
    }
    void TearDown() override { testing::internal::GetCapturedStderr(); }
    MMenu* menu() { return dynamic_cast<MMenu*>(app.current); }

    HApplication app;
};

TEST_F(Menu, StartsWithWasdOnTheLeftAndArrowsOnTheRight)
{
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(leftChoiceAtStart, CONTROL_WASD);
    EXPECT_EQ(rightChoiceAtStart, CONTROL_ARROWS);
}

TEST_F(Menu, OAndPCycleTheirSideThroughAllThreeChoices)
{
    const ControlType expected[] = {CONTROL_COMPUTER, CONTROL_ARROWS, CONTROL_WASD};
    for (ControlType want : expected) {
        app.keyDown(KEY_o);
        EXPECT_EQ(leftChoice, want);
    }
    const ControlType expectedRight[] = {CONTROL_WASD, CONTROL_COMPUTER, CONTROL_ARROWS};
    for (ControlType want : expectedRight) {
        app.keyDown(KEY_p);
        EXPECT_EQ(rightChoice, want);
    }
    EXPECT_EQ(leftChoice, CONTROL_WASD);
}

struct EnterCase {
    ControlType left;
    ControlType right;
    bool        starts;
};

TEST(MenuRule, EnterStartsUnlessBothShipsShareTheKeys)
{
    const EnterCase cases[] = {
        {CONTROL_ARROWS, CONTROL_ARROWS, false},     {CONTROL_WASD, CONTROL_WASD, false},
        {CONTROL_COMPUTER, CONTROL_COMPUTER, true},  {CONTROL_ARROWS, CONTROL_WASD, true},
        {CONTROL_WASD, CONTROL_ARROWS, true},        {CONTROL_ARROWS, CONTROL_COMPUTER, true},
        {CONTROL_COMPUTER, CONTROL_ARROWS, true},    {CONTROL_WASD, CONTROL_COMPUTER, true},
        {CONTROL_COMPUTER, CONTROL_WASD, true},
    };
    for (const EnterCase& c : cases)
        EXPECT_EQ(choicesCanStart(c.left, c.right), c.starts) << c.left << " vs " << c.right;
}

TEST(MenuRule, EachControlTypeShowsAPictureOfItsOwn)
{
    std::set<std::string> pictures;
    for (const ControlTypeFacts& type : CONTROL_TYPES) {
        ASSERT_NE(type.pictureFile, nullptr);
        EXPECT_TRUE(pictures.insert(type.pictureFile).second) << type.pictureFile;
    }
}

TEST_F(Menu, EnterWithTheSameKeysStaysInTheMenu)
{
    app.keyDown(KEY_o);
    app.keyDown(KEY_o);  // left is now the arrow keys too
    MScreen* before = app.current;
    app.keyDown(KEY_RETURN);
    EXPECT_EQ(app.current, before);
}

TEST_F(Menu, EnterStartsADuelWithTheChosenControlsAndTheMenuComesBackWithThem)
{
    app.keyDown(KEY_o);  // left: computer
    app.keyDown(KEY_RETURN);
    auto* match = dynamic_cast<GEngine*>(app.current);
    ASSERT_NE(match, nullptr);
    EXPECT_TRUE(app.justSwitched);
    app.keyDown(KEY_ESCAPE);  // back to the menu
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(leftChoice, CONTROL_COMPUTER);
    EXPECT_EQ(rightChoice, CONTROL_ARROWS);
}

TEST_F(Menu, EscapeQuits)
{
    app.keyDown(KEY_ESCAPE);
    EXPECT_FALSE(app.running);
}

TEST_F(Menu, LogoTurns125DegreesASecondAfterTheSkippedFirstUpdate)
{
    app.switchToMenu();
    app.update(400);  // skipped: the menu is drawn once first
    EXPECT_EQ(menu()->angle, 0.0f);
    app.update(8);
    EXPECT_EQ(menu()->angle, 1.0f);
    app.update(1000);
    EXPECT_EQ(menu()->angle, 126.0f);
}

// A page downloads the menu's files first and shows the menu before the rest arrive: in a
// folder of the menu's files alone, with the pictures that models name, the menu shows whole
// and misses nothing.
TEST(MenuFiles, AreAllTheMenuOpens)
{
    ensureGlContext();
    TempDir folder;
    for (const std::string& name : fileNames(VALDRUN_DATA_DIR)) {
        bool menuFile = std::find(std::begin(MENU_FILES), std::end(MENU_FILES), name) != std::end(MENU_FILES);
        bool listed = std::find(std::begin(DATA_FILES), std::end(DATA_FILES), name) != std::end(DATA_FILES);
        if (menuFile || !listed) {
            std::ifstream file(std::string(VALDRUN_DATA_DIR) + "/" + name, std::ios::binary);
            folder.write(name, std::string(std::istreambuf_iterator<char>(file), {}));
        }
    }
    ScopedChdir inFolder(folder.dir);
    testing::internal::CaptureStderr();
    {
        HApplication app;
        app.switchToMenu();
        app.update(1);
        app.draw();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Menu, DrawsWithoutItsFilesAndLeavesNoGlError)
{
    app.draw();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
