// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window on the desktop: an SDL 1.2 window with its OpenGL context, on X11 with
// the desktop's window manager (platform/desktop/hdesktop.h).
#include "platform/hwindow.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "platform/desktop/hdesktop.h"
#include "platform/desktop/hpads.h"

// The window that full screen comes back to: the size asked for, where a 0 gives three
// quarters of the desktop's. A window of the desktop's own size would leave no room on the
// screen for its frame and the desktop's panels, and the desktop's shape keeps the picture as
// it was in full screen.
static void windowSizeFor(int& width, int& height)
{
    const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
    if (width == 0)
        width = desktop->current_w * 3 / 4;
    if (height == 0)
        height = desktop->current_h * 3 / 4;
}

// Full screen at the start: where full screen changes the video mode, the desktop's size in
// full screen, which needs no window manager; elsewhere a window that the window manager is
// asked to make full screen, so that it knows the window to give back, as after F1. Where no
// window manager makes windows full screen, a window, as F1 would leave it.
static SDL_Surface* openFullScreen(int width, int height, int bitsPerPixel)
{
    if (fullScreenChangesTheMode()) {
        fullScreenSize(width, height);
        return SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL | SDL_FULLSCREEN);
    }
    windowSizeFor(width, height);
    SDL_Surface* screen = SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL);
    if (!screen)
        return nullptr;
    if (!windowManagerDoesFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
        return screen;
    }
    if (askFullScreen(true, width, height))
        return screen;
    // Not on X: SDL's own full screen.
    return SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL | SDL_FULLSCREEN);
}

int openGlWindow(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    HPads::askStandardLayout();
    if (!startVideo()) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    endWithTheDisplay();
    std::atexit(SDL_Quit);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (depthBits > 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_Surface* screen = fullScreen ? openFullScreen(width, height, bitsPerPixel)
                                     : SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL);
    if (!screen) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    HPads::ofThisRun().find();
    return 0;
}

// The window that full screen gives back where full screen changes the video mode: the one it
// was entered from, at its size (a window resized from outside keeps its new size) and in its
// place, as a window manager gives back a window it has made full screen; after a start in
// full screen, the window the settings ask for (see windowSizeFor), in the middle of the
// screen.
static int windowWidthBack = 0;
static int windowHeightBack = 0;

// Where full screen changes the video mode, the mode is set again, in full screen at the
// desktop's size or in the window, with the same depth, which keeps the OpenGL context and its
// textures. The library makes this full screen itself, over every other window, without a
// window manager.
static bool setModeAgain(SDL_Surface* screen, int windowWidth, int windowHeight, bool& resized)
{
    bool   toFull = !(screen->flags & SDL_FULLSCREEN);
    int    width = windowWidth;
    int    height = windowHeight;
    Uint32 flags = SDL_OPENGL;
    if (toFull) {
        windowWidthBack = screen->w;
        windowHeightBack = screen->h;
        keepWindowPlace();
        flags |= SDL_FULLSCREEN;
        fullScreenSize(width, height);
    } else if (windowWidthBack > 0) {
        width = windowWidthBack;
        height = windowHeightBack;
    } else {
        windowSizeFor(width, height);
    }
    screen = SDL_SetVideoMode(width, height, screen->format->BitsPerPixel, flags);
    if (screen && !toFull)
        giveBackWindowPlace(width, height);
    resized = screen != nullptr;
    return resized;
}

bool switchFullScreen(int windowWidth, int windowHeight, bool& resized)
{
    resized = false;
    SDL_Surface* screen = SDL_GetVideoSurface();
    if (!screen)
        return false;
    if (fullScreenChangesTheMode())
        return setModeAgain(screen, windowWidth, windowHeight, resized);
    bool full = (screen->flags & SDL_FULLSCREEN) || windowIsFullScreen();
    // Without a window manager to answer, SDL would take the window for as large as the
    // desktop while it stays as it was, and show a magnified corner of the picture in it.
    if (!full && !windowManagerDoesFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN);
        return false;
    }
    // The window manager's answer comes as a resize of the window, which followWindowSize
    // takes. The drawable keeps the window's size all through full screen, so it is the size
    // of the window to give back.
    if (!(screen->flags & SDL_FULLSCREEN) && askFullScreen(!full, screen->w, screen->h))
        return true;
    return SDL_WM_ToggleFullScreen(screen) == 1;
}

bool followWindowSize(int width, int height)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    // In full screen SDL scales the picture to the screen itself.
    if (!screen || (screen->flags & SDL_FULLSCREEN) || windowIsFullScreen())
        return false;
    // A resize told earlier may be over already: the window's own size counts.
    windowSize(width, height);
    if (width != screen->w || height != screen->h)
        screen = SDL_SetVideoMode(width, height, screen->format->BitsPerPixel, SDL_OPENGL);
    return screen != nullptr;
}

void drawableSize(int& width, int& height)
{
    SDL_Surface* screen = SDL_GetVideoSurface();
    width = screen ? screen->w : 0;
    height = screen ? screen->h : 0;
}

void nameWindow(const char* caption)
{
    SDL_WM_SetCaption(caption, nullptr);
}

void showCursor(bool shown)
{
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void presentFrame()
{
    SDL_GL_SwapBuffers();
}

const char* lastError()
{
    return SDL_GetError();
}

void closeWindow()
{
    SDL_Quit();
}
