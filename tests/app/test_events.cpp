// SPDX-License-Identifier: GPL-3.0-or-later
// Event dispatch, with events pushed through SDL's own queue.
#include <SDL.h>
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/happlication.h"
#include "app/hmainloop.h"
#include "support/glcontext.h"

namespace {

class KeyLog : public MScreen {
public:
    explicit KeyLog(HApplication* app) : app(app) {}
    void keyDown(int key) override
    {
        log.push_back(key);
        if (key == SDLK_ESCAPE)
            app->quit();
    }
    void keyUp(int key) override { log.push_back(-key); }  // releases logged negative

    HApplication*    app;
    std::vector<int> log;
};

class EventDispatch : public testing::Test {
protected:
    void SetUp() override
    {
        ensureGlContext();
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
        application = &app;
        screen = new KeyLog(&app);
        app.current = screen;
    }
    void TearDown() override
    {
        application = nullptr;
        SDL_Event drain;
        while (SDL_PollEvent(&drain)) {
        }
    }
    static void pushKey(Uint8 type, SDLKey key)
    {
        SDL_Event event = {};
        event.type = type;
        event.key.type = type;
        event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = key;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }
    static void pushQuit()
    {
        SDL_Event event = {};
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
    }

    HApplication app;
    KeyLog*      screen = nullptr;
};

TEST_F(EventDispatch, F1PressTogglesAndOnlyItsReleaseReachesTheScreen)
{
    pushKey(SDL_KEYDOWN, SDLK_F1);
    pushKey(SDL_KEYUP, SDLK_F1);
    testing::internal::CaptureStderr();  // the offscreen driver may refuse the toggle
    EXPECT_TRUE(pumpEvents());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.empty() || err.rfind("Unable to toggle fullscreen: ", 0) == 0) << err;
    EXPECT_EQ(screen->log, std::vector<int>{-SDLK_F1});
}

TEST_F(EventDispatch, QuitEndsThePassBeforeLaterEvents)
{
    pushKey(SDL_KEYDOWN, SDLK_a);
    pushQuit();
    pushKey(SDL_KEYDOWN, SDLK_b);
    EXPECT_FALSE(pumpEvents());
    EXPECT_EQ(screen->log, std::vector<int>{SDLK_a});
}

TEST_F(EventDispatch, KeysBehindEscapeStillArriveInTheSamePass)
{
    pushKey(SDL_KEYDOWN, SDLK_ESCAPE);
    pushKey(SDL_KEYDOWN, SDLK_o);
    pushKey(SDL_KEYUP, SDLK_o);
    EXPECT_TRUE(pumpEvents());
    EXPECT_FALSE(app.running);
    EXPECT_EQ(screen->log, (std::vector<int>{SDLK_ESCAPE, SDLK_o, -SDLK_o}));
}

TEST_F(EventDispatch, KeysWithoutAnApplicationGoNowhere)
{
    application = nullptr;
    pushKey(SDL_KEYDOWN, SDLK_p);
    pushKey(SDL_KEYUP, SDLK_p);
    EXPECT_TRUE(pumpEvents());
    EXPECT_TRUE(screen->log.empty());
}

TEST_F(EventDispatch, ResizeRedoesTheViewportAndProjection)
{
    SDL_Event event = {};
    event.type = SDL_VIDEORESIZE;
    event.resize.type = SDL_VIDEORESIZE;
    event.resize.w = 320;
    event.resize.h = 160;
    ASSERT_EQ(SDL_PushEvent(&event), 0);
    EXPECT_TRUE(pumpEvents());
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 160);
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(projection[5] / projection[0], 2.0, 1e-6);  // aspect 320 / 160
}

}  // namespace
