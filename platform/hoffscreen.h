// SPDX-License-Identifier: GPL-3.0-or-later
// An OpenGL context that draws into memory, with no display at all, for the programs that
// draw with no player watching: the tools and the tests. Mesa's EGL without a window system
// gives it, whichever SDL 1.2 library is installed: the classic one has no off-screen video
// driver.
#pragma once

class HOffscreen {
public:
    // Opens a width by height drawable with at least depthBits of depth and makes its context
    // current. False when that cannot be done; reason() says why.
    bool open(int width, int height, int depthBits);
    const char* reason() const { return failure; }

    HOffscreen() = default;
    HOffscreen(const HOffscreen&) = delete;
    HOffscreen& operator=(const HOffscreen&) = delete;
    ~HOffscreen();

private:
    bool fail(const char* what);

    void*       display = nullptr;  // EGLDisplay, EGLSurface, EGLContext: kept out of the header
    void*       surface = nullptr;
    void*       context = nullptr;
    const char* failure = "";
};

// The OpenGL context of a program that draws with no player watching: off screen, unless
// SDL_VIDEODRIVER names a video driver of SDL's to draw with instead (a window on x11; on
// offscreen, memory with SDL's events and video surface, as the game's tests need them).
// False, with the reason printed, when no context opens.
bool openUnwatchedGl(HOffscreen& offscreen, int width, int height, int depthBits);
