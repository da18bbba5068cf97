// SPDX-License-Identifier: GPL-3.0-or-later
// SDL 1.2's start, clock and errors as the game calls them, in a browser's page. The page has
// no SDL of its own to start or close: the canvas, its WebGL context and the keyboard are the
// page's (platform/web/hscreen.cpp, platform/web/hevents.cpp).
#include <SDL.h>
#include <emscripten.h>

#include <cstdarg>
#include <cstdio>

extern "C" {

constexpr int ERROR_TEXT_SIZE = 256;  // bytes, NUL included

// The last error set, which SDL_GetError gives back for the game's messages to quote; the
// desktop's library keeps it the same way.
static char errorText[ERROR_TEXT_SIZE] = "";

// When SDL_Init ran, on the page's clock (performance.now(), milliseconds that never go back).
static double startMs = 0;

void SDL_SetError(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(errorText, sizeof errorText, format, arguments);
    va_end(arguments);
}

const char* SDL_GetError(void)
{
    return errorText;
}

int SDL_Init(Uint32 flags)
{
    (void)flags;
    startMs = emscripten_get_now();
    return 0;
}

// Nothing of SDL's in a page needs closing: the canvas and its context stay the page's.
void SDL_Quit(void)
{
}

// Milliseconds since SDL_Init.
Uint32 SDL_GetTicks(void)
{
    return static_cast<Uint32>(emscripten_get_now() - startMs);
}

}
