// SPDX-License-Identifier: GPL-3.0-or-later
// Event dispatch, with events pushed through the desktop's own queue.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "app/happlication.h"
#include "app/heventdispatch.h"
#include "platform/hkeys.h"
#include "support/glcontext.h"
#include "support/sdlwindow.h"

namespace {

// Records presses and releases in a single list, so a test can check their order as well as their
// number; the sign tells the two apart.
class KeyLog : public MScreen {
public:
    explicit KeyLog(HApplication* app) : app(app) {}
    void keyDown(int key) override
    {
        log.push_back(key);
        // Quits from inside the handler, which clears running while later events may still be
        // waiting in the queue.
        if (key == KEY_ESCAPE)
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
        // Events left over from the window's creation or an earlier test would otherwise be
        // dispatched first and end up in the log.
        drainEvents();
        application = &app;
        // The application owns the screen through current and deletes it; this pointer only serves
        // to read the log.
        screen = new KeyLog(&app);
        app.current = screen;
    }
    void TearDown() override
    {
        // The fixture's members are destroyed after TearDown, so the global pointer is cleared
        // while app still exists and never dangles.
        application = nullptr;
        drainEvents();
    }
    static void pushQuit()
    {
        HEvent quit;
        quit.type = HEventType::QUIT;
        pushEvent(quit);
    }

    HApplication app;
    KeyLog*      screen = nullptr;
};

TEST_F(EventDispatch, F1PressTogglesAndOnlyItsReleaseReachesTheScreen)
{
    pushKey(true, KEY_F1);
    pushKey(false, KEY_F1);
    testing::internal::CaptureStderr();  // the offscreen driver may refuse the toggle
    EXPECT_TRUE(pumpEvents());
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(err.empty() || err.rfind("Unable to toggle fullscreen: ", 0) == 0) << err;
    // The press is consumed by the toggle, so the release, logged as the negated key, is the only
    // entry.
    EXPECT_EQ(screen->log, std::vector<int>{-KEY_F1});
}

// A quit event makes pumpEvents return false at once: the key before it is delivered, the 'b'
// behind it is not.
TEST_F(EventDispatch, QuitEndsThePassBeforeLaterEvents)
{
    pushKey(true, KEY_a);
    pushQuit();
    pushKey(true, 'b');
    EXPECT_FALSE(pumpEvents());
    EXPECT_EQ(screen->log, std::vector<int>{KEY_a});
}

// Unlike a quit event, quitting from a key handler only clears running: the pass goes on through
// the queue and still returns true.
TEST_F(EventDispatch, KeysBehindEscapeStillArriveInTheSamePass)
{
    pushKey(true, KEY_ESCAPE);
    pushKey(true, KEY_o);
    pushKey(false, KEY_o);
    EXPECT_TRUE(pumpEvents());
    EXPECT_FALSE(app.running);
    EXPECT_EQ(screen->log, (std::vector<int>{KEY_ESCAPE, KEY_o, -KEY_o}));
}

TEST_F(EventDispatch, KeysWithoutAnApplicationGoNowhere)
{
    // The screen is still attached to app, so an empty log shows that dispatch finds its target
    // through the global pointer alone.
    application = nullptr;
    pushKey(true, KEY_p);
    pushKey(false, KEY_p);
    EXPECT_TRUE(pumpEvents());
    EXPECT_TRUE(screen->log.empty());
}

TEST_F(EventDispatch, ResizeRedoesTheViewportAndProjection)
{
    HEvent resize;
    resize.type = HEventType::RESIZE;
    resize.width = 320;
    resize.height = 160;
    pushEvent(resize);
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
