// SPDX-License-Identifier: GPL-3.0-or-later
// The game's drawable in a browser's page: the page's canvas with a WebGL context. The page's
// script (platform/web/screen.js) sizes the canvas's picture to the page's window and hands the
// game each new size of its drawable as a window's resize; it makes the page full screen
// when F1 asks. The page's script reaches the game as Module.page.
#include "platform/hscreen.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

constexpr const char* CANVAS = "#canvas";
constexpr const char* FULL_SCREEN_NEEDS_A_KEY =
    "a page goes full screen only when the player asks with a key";
constexpr const char* NO_FULL_SCREEN_IN_PAGE = "this browser does not let the page go full screen";
constexpr const char* NO_WEBGL = "this browser gives the page no WebGL";

// The drawable as SDL_GetVideoSurface gives it: only its size and flags mean anything here.
static SDL_Surface screen = {};

EM_JS(int, askFullScreen, (), { return Module['page']['toggleFullScreen']() ? 1 : 0; });
EM_JS(void, showCursor, (int shown), { Module['page']['showCursor'](!!shown); });

// OpenGL's defaults where they differ from WebGL's: no alpha in the picture and no
// smoothing of edges, as a desktop's window has; and a depth buffer, which the game draws with.
// OpenGL 1.1 as the game draws it needs no extension of WebGL's, and asking the browser for
// each of them takes it a long while on a software renderer.
static bool openContext()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    attributes.enableExtensionsByDefault = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(CANVAS, &attributes);
    return context > 0 && emscripten_webgl_make_context_current(context) == EMSCRIPTEN_RESULT_SUCCESS;
}

// The page decides the drawable's size, from its window: the canvas has it when the game
// starts, whatever size the game asks for, and each later size comes as a resize.
int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    (void)width;
    (void)height;
    (void)bitsPerPixel;
    (void)depthBits;
    SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    if (!openContext()) {
        SDL_SetError(NO_WEBGL);
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        return 2;
    }
    screen.flags = SDL_OPENGL;
    emscripten_get_canvas_element_size(CANVAS, &screen.w, &screen.h);
    // A browser lets a page go full screen only at the player's request; the game starts in
    // the page, as F1 would leave it.
    if (fullScreen) {
        SDL_SetError(FULL_SCREEN_NEEDS_A_KEY);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
    }
    return 0;
}

// The page goes full screen, or back, and its new size comes as a resize like any other: the
// switch itself changes nothing. The browser grants full screen for a short while after a key
// press, which is when F1 asks.
bool switchFullScreen(int windowWidth, int windowHeight, bool& resized)
{
    (void)windowWidth;
    (void)windowHeight;
    resized = false;
    if (!askFullScreen()) {
        SDL_SetError(NO_FULL_SCREEN_IN_PAGE);
        return false;
    }
    return true;
}

bool followWindowSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    // A canvas given a size, even its own, drops its picture and makes it anew.
    if (width != screen.w || height != screen.h)
        emscripten_set_canvas_element_size(CANVAS, width, height);
    screen.w = width;
    screen.h = height;
    return true;
}

extern "C" {

SDL_Surface* SDL_GetVideoSurface(void)
{
    return screen.flags ? &screen : nullptr;
}

// The browser shows the picture when the frame's callback returns.
void SDL_GL_SwapBuffers(void)
{
}

// The page has its own title.
void SDL_WM_SetCaption(const char* title, const char* icon)
{
    (void)title;
    (void)icon;
}

// Over the game's picture only: the page around it keeps the pointer.
int SDL_ShowCursor(int toggle)
{
    static int shown = 1;
    if (toggle >= 0) {
        shown = toggle != 0;
        showCursor(shown);
    }
    return shown;
}

}
