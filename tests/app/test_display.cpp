// SPDX-License-Identifier: GPL-3.0-or-later
// The display comes up at the size the platform really opened.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/hdisplay.h"
#include "app/hsettings.h"
#include "platform/hwindow.h"
#include "support/glcontext.h"
#include "support/sdlwindow.h"

namespace {

// Zero width and height leave the size to the platform, so the expected values are read back from
// the window after opening instead of being fixed in the test.
TEST(Display, ZeroSizeTakesTheDesktopSizeForViewportAndAspect)
{
    pinGlDrivers();
    settings = HSettings();
    settings.width = 0;
    settings.height = 0;
    openDisplay();
    int width = 0;
    int height = 0;
    drawableSize(width, height);
    ASSERT_GT(width, 0);
    ASSERT_GT(height, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], width);
    EXPECT_EQ(viewport[3], height);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    // Elements 0 and 5 of the column-major matrix are the x and y scales, so their quotient is the
    // aspect ratio whatever the field of view: 800 by 600 would give 1.333.
    EXPECT_NEAR(projection[5] / projection[0], double(width) / height, 1e-6);
    EXPECT_EQ(windowCaption(), "Valdrun");
    // The settings are global and outlive the test, so the defaults are put back.
    settings = HSettings();
}

TEST(Display, FixedStateMatchesTheGame)
{
    pinGlDrivers();
    settings = HSettings();
    openDisplay();
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_FALSE(cursorShown());
}

}  // namespace
