// SPDX-License-Identifier: GPL-3.0-or-later
// The result screen: which picture, and when a key goes back to the menu.
#include <gtest/gtest.h>

#include "app/happlication.h"
#include "platform/hkeys.h"
#include "screens/mmenu.h"
#include "screens/mvictory.h"
#include "support/glcontext.h"

namespace {

// One row of the table below: a duel's outcome and the file name of the picture it must give. Hit
// points may be zero or below.
struct PictureCase {
    bool        valid;
    int         left;
    int         right;
    const char* picture;
};

TEST(Victory, PictureFollowsTheOutcome)
{
    // A side wins only with points above zero against a side at zero or below: 5 to -5 is the
    // left's, but -5 to -10 is a draw although the left has more. An invalid result is a draw even
    // at 50 to 0.
    const PictureCase cases[] = {
        {false, 50, 0, "remiza.jpg"},
        {true, 50, 50, "remiza.jpg"},
        {true, 5, -5, "won_l.jpg"},
        {true, 35, 0, "won_l.jpg"},
        {true, 0, 35, "won_r.jpg"},
        {true, -5, 1, "won_r.jpg"},
        {true, 0, 0, "remiza.jpg"},
        {true, -5, -10, "remiza.jpg"},
    };
    for (const PictureCase& c : cases) {
        GResult result;
        result.valid = c.valid;
        result.leftHitPoints = c.left;
        result.rightHitPoints = c.right;
        EXPECT_STREQ(victoryPicture(result), c.picture)
            << "valid " << c.valid << " left " << c.left << " right " << c.right;
    }
}

TEST(Victory, KeysCountOnlyAfterMoreThanOneSecond)
{
    ensureGlContext();
    testing::internal::CaptureStderr();
    HApplication app;
    GResult result;
    result.valid = true;
    result.leftHitPoints = 0;
    result.rightHitPoints = 35;
    app.switchToVictory(&result);
    auto* victory = dynamic_cast<MVictory*>(app.current);
    ASSERT_NE(victory, nullptr);
    EXPECT_EQ(victory->result.rightHitPoints, 35);
    app.update(5000);  // skipped: drawn once first
    // Exactly 1000 ms is still too early, so the key press below is ignored; one more millisecond,
    // 1001 in all, lets the next press through.
    app.update(1000);
    EXPECT_EQ(victory->elapsed, 1000);
    app.keyDown(KEY_SPACE);
    app.keyUp(KEY_SPACE);
    EXPECT_EQ(app.current, victory);
    app.update(1);
    app.keyUp(KEY_SPACE);  // releases never leave
    EXPECT_EQ(app.current, victory);
    app.keyDown(KEY_SPACE);
    EXPECT_NE(dynamic_cast<MMenu*>(app.current), nullptr);
    // Ends the capture begun above, as googletest allows only one at a time; the text is dropped
    // unchecked.
    testing::internal::GetCapturedStderr();
}

TEST(Victory, ANullResultShowsADraw)
{
    ensureGlContext();
    testing::internal::CaptureStderr();
    MVictory victory(nullptr, nullptr);
    EXPECT_FALSE(victory.result.valid);
    EXPECT_EQ(victory.pictureTexture, -1);  // no "remiza.jpg" in the test folder
    std::string err = testing::internal::GetCapturedStderr();
    // Only the start of the message is matched, so the reason after the colon may vary.
    EXPECT_NE(err.find("Unable to load remiza.jpg: "), std::string::npos) << err;
}

}  // namespace
