// SPDX-License-Identifier: GPL-3.0-or-later
// Where emscripten's SDL 1.2 would not do as SDL does on the desktop, the page's own
// definitions of the same functions take its place.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

extern "C" {

constexpr int ERROR_TEXT_SIZE = 256;  // bytes, NUL included

// SDL_SetError and SDL_GetError: the error that SDL_GetError gives back is the last one set,
// as the game's messages quote it; emscripten's forgets every error. This is SDL's own state,
// as the desktop's library keeps it.
static char errorText[ERROR_TEXT_SIZE] = "";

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

// Nothing of SDL's in a page needs closing: the canvas and its WebGL context stay the
// page's, and the game plays no sound. (Emscripten's SDL_Quit only says on the console that
// it has nothing to do.)
void SDL_Quit(void)
{
}

}
