// SPDX-License-Identifier: GPL-3.0-or-later
// The game's key symbols: SDL 1.2's numbers on every platform, which the screens compare whole
// and by which the keys held are indexed. A letter's symbol is its lower-case letter, with or
// without Shift; a key a platform cannot name is KEY_UNKNOWN, which still goes down and up.
#pragma once

enum HKey : int {
    KEY_UNKNOWN      = 0,
    KEY_BACKSPACE    = 8,
    KEY_TAB          = 9,
    KEY_RETURN       = 13,
    KEY_PAUSE        = 19,
    KEY_ESCAPE       = 27,
    KEY_SPACE        = 32,
    KEY_QUOTE        = 39,
    KEY_COMMA        = 44,
    KEY_MINUS        = 45,
    KEY_PERIOD       = 46,
    KEY_SLASH        = 47,
    KEY_0            = 48,   // to KEY_0 + 9, the digits
    KEY_SEMICOLON    = 59,
    KEY_EQUALS       = 61,
    KEY_LEFTBRACKET  = 91,
    KEY_BACKSLASH    = 92,
    KEY_RIGHTBRACKET = 93,
    KEY_BACKQUOTE    = 96,
    KEY_a            = 97,   // to KEY_a + 25, the letters
    KEY_d            = 100,
    KEY_m            = 109,  // also this machine's mute (platform/hsound.h)
    KEY_o            = 111,
    KEY_p            = 112,
    KEY_s            = 115,
    KEY_w            = 119,
    KEY_DELETE       = 127,
    KEY_KP0          = 256,  // to KEY_KP0 + 9, the number pad's digits
    KEY_KP_PERIOD    = 266,
    KEY_KP_DIVIDE    = 267,
    KEY_KP_MULTIPLY  = 268,
    KEY_KP_MINUS     = 269,
    KEY_KP_PLUS      = 270,
    KEY_KP_ENTER     = 271,
    KEY_UP           = 273,
    KEY_DOWN         = 274,
    KEY_RIGHT        = 275,
    KEY_LEFT         = 276,
    KEY_INSERT       = 277,
    KEY_HOME         = 278,
    KEY_END          = 279,
    KEY_PAGEUP       = 280,
    KEY_PAGEDOWN     = 281,
    KEY_F1           = 282,  // to KEY_F1 + 14, F1 to F15
    KEY_NUMLOCK      = 300,
    KEY_CAPSLOCK     = 301,
    KEY_SCROLLOCK    = 302,
    KEY_RSHIFT       = 303,
    KEY_LSHIFT       = 304,
    KEY_RCTRL        = 305,
    KEY_LCTRL        = 306,
    KEY_RALT         = 307,
    KEY_LALT         = 308,
    KEY_RMETA        = 309,
    KEY_LMETA        = 310,
    KEY_LSUPER       = 311,
    KEY_RSUPER       = 312,
    KEY_COUNT        = 323,  // one more than the highest symbol: the keys held have as many
};
