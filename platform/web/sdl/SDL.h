// SPDX-License-Identifier: GPL-3.0-or-later
// SDL 1.2 as a page has it: emscripten's SDL headers, and the one function of SDL 1.2's that
// its library holds and its headers do not declare. Found before emscripten's own SDL.h by the
// web build alone (platform/web/sources.cmake).
#pragma once

#include_next <SDL.h>

#ifdef __cplusplus
extern "C" {
#endif

// The keys held now, indexed by key symbol; numkeys, when given, gets the array's length.
extern DECLSPEC Uint8* SDLCALL SDL_GetKeyState(int* numkeys);

#ifdef __cplusplus
}
#endif
