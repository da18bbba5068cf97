// SPDX-License-Identifier: GPL-3.0-or-later
// The game's drawable in a browser's page: the page's canvas, with a WebGL context that
// emscripten's SDL 1.2 opens, and full screen through the page's Fullscreen API.
#include "platform/hscreen.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

constexpr const char* CANVAS = "#canvas";
constexpr const char* FULL_SCREEN_NEEDS_A_KEY =
    "a page goes full screen only when the player asks with a key";
constexpr const char* NO_FULL_SCREEN_IN_PAGE = "this browser does not let the page go full screen";

// A held key makes the browser send its press again and again. SDL 1.2 on the desktop sends
// a key's press once (it repeats nothing unless asked to, and the game never asks), so the
// repeats are stopped before SDL's own listeners hear them; they still do nothing else
// either, such as scrolling the page with the arrows.
EM_JS(void, ignoreKeyRepeats, (), {
    window.addEventListener('keydown', function(event) {
        if (event.repeat) {
            event.stopImmediatePropagation();
            event.preventDefault();
        }
    }, true);
});

int openGlScreen(int width, int height, int bitsPerPixel, bool fullScreen, int depthBits)
{
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
        std::fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
        return 1;
    }
    ignoreKeyRepeats();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (depthBits > 0)
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_Surface* screen = SDL_SetVideoMode(width, height, bitsPerPixel, SDL_OPENGL);
    if (!screen) {
        std::fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
        return 2;
    }
    // A browser lets a page go full screen only at the player's request; the game starts in
    // the page, as F1 would leave it.
    if (fullScreen) {
        SDL_SetError(FULL_SCREEN_NEEDS_A_KEY);
        std::fprintf(stderr, "Unable to toggle fullscreen: %s\n", SDL_GetError());
    }
    return 0;
}

// The canvas keeps its size and the browser scales the picture to the screen, its shape
// kept, with black beside it; the mouse stays the player's (no pointer lock). The browser
// grants the request for a short while after a key press, which is when F1 asks.
bool switchFullScreen(int windowWidth, int windowHeight, bool& resized)
{
    (void)windowWidth;
    (void)windowHeight;
    resized = false;
    EmscriptenFullscreenChangeEvent status;
    if (emscripten_get_fullscreen_status(&status) != EMSCRIPTEN_RESULT_SUCCESS) {
        SDL_SetError(NO_FULL_SCREEN_IN_PAGE);
        return false;
    }
    if (status.isFullscreen)
        return emscripten_exit_fullscreen() == EMSCRIPTEN_RESULT_SUCCESS;
    EmscriptenFullscreenStrategy strategy = {};
    strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
    strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
    strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
    if (emscripten_request_fullscreen_strategy(CANVAS, EM_FALSE, &strategy) != EMSCRIPTEN_RESULT_SUCCESS) {
        SDL_SetError(NO_FULL_SCREEN_IN_PAGE);
        return false;
    }
    return true;
}

// The canvas keeps the size the game gave it: the page's layout and full screen scale its
// picture, so there is nothing for the OpenGL set-up to follow.
bool followWindowSize(int width, int height)
{
    (void)width;
    (void)height;
    return false;
}
