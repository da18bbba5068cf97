// SPDX-License-Identifier: GPL-3.0-or-later
// The game's window in a browser's page: the page's canvas with a WebGL context. The page's
// script (platform/web/screen.js) sizes the canvas's picture to the page's window and hands the
// game each new size of its drawable as a window's resize; it makes the page full screen
// when F1 asks. The page's script reaches the game as Module.page.
#include "platform/hwindow.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdarg>
#include <cstdio>

constexpr const char* CANVAS = "#canvas";
constexpr const char* FULL_SCREEN_NEEDS_A_KEY =
    "a page goes full screen only when the player asks with a key";
constexpr const char* NO_FULL_SCREEN_IN_PAGE = "this browser does not let the page go full screen";
constexpr const char* NO_WEBGL = "this browser gives the page no WebGL";
constexpr int ERROR_TEXT_SIZE = 256;  // bytes, NUL included

// The page's one canvas, as the game draws on it.
struct HPageWindow {
    int  width  = 0;  // the drawable, pixels
    int  height = 0;
    bool open   = false;
    char error[ERROR_TEXT_SIZE] = "";  // why the last thing that failed failed
};

static HPageWindow window;

EM_JS(int, askFullScreen, (), { return Module['page']['toggleFullScreen']() ? 1 : 0; });
EM_JS(void, pageCursor, (int shown), { Module['page']['showCursor'](!!shown); });

static void fail(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(window.error, sizeof window.error, format, arguments);
    va_end(arguments);
}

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
int openGlWindow(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    (void)width;
    (void)height;
    (void)bitsPerPixel;
    (void)depthBits;
    if (!openContext()) {
        fail("%s", NO_WEBGL);
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", lastError());
        return 2;
    }
    window.open = true;
    emscripten_get_canvas_element_size(CANVAS, &window.width, &window.height);
    // A browser lets a page go full screen only at the player's request; the game starts in
    // the page, as F1 would leave it.
    if (fullScreen) {
        fail("%s", FULL_SCREEN_NEEDS_A_KEY);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", lastError());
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
        fail("%s", NO_FULL_SCREEN_IN_PAGE);
        return false;
    }
    return true;
}

bool followWindowSize(int width, int height)
{
    if (!window.open || width <= 0 || height <= 0)
        return false;
    // A canvas given a size, even its own, drops its picture and makes it anew.
    if (width != window.width || height != window.height)
        emscripten_set_canvas_element_size(CANVAS, width, height);
    window.width = width;
    window.height = height;
    return true;
}

void drawableSize(int& width, int& height)
{
    width = window.width;
    height = window.height;
}

// The page has its own title.
void nameWindow(const char* caption)
{
    (void)caption;
}

// Over the game's picture only: the page around it keeps the pointer.
void showCursor(bool shown)
{
    pageCursor(shown ? 1 : 0);
}

// The browser shows the picture when the frame's callback returns.
void presentFrame()
{
}

const char* lastError()
{
    return window.error;
}

// The canvas and its context stay the page's.
void closeWindow()
{
}
