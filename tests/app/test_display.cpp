// SPDX-License-Identifier: GPL-3.0-or-later
// The display comes up at the size SDL really opened.
#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/hdisplay.h"
#include "app/hsettings.h"
#include "support/glcontext.h"

namespace {

TEST(Display, ZeroSizeTakesTheDesktopSizeForViewportAndAspect)
{
    pinGlDrivers();
    settings = HSettings();
    settings.width = 0;
    settings.height = 0;
    openDisplay();
    SDL_Surface* screen = SDL_GetVideoSurface();
    ASSERT_NE(screen, nullptr);
    ASSERT_GT(screen->w, 0);
    ASSERT_GT(screen->h, 0);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], screen->w);
    EXPECT_EQ(viewport[3], screen->h);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], double(screen->w) / screen->h, 1e-6);
    char* title = nullptr;
    SDL_WM_GetCaption(&title, nullptr);
    EXPECT_STREQ(title, "Valdrun");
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
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), 0);
}

}  // namespace
