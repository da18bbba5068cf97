// SPDX-License-Identifier: GPL-3.0-or-later
// The game's events and held keys in a browser's page. The page's own script owns the
// keyboard (platform/web/keys.js): it decides which key a press holds, keeps the browser's
// repeats away, and hands the game every key that goes down or up, as the browser names it
// (its key code, and its side for Ctrl, Shift and Alt). It also hands the game each new size
// of the drawable, as a window's resize. SDL_PollEvent and SDL_GetKeyState give the game
// these as SDL gives a desktop's.
#include <SDL.h>
#include <emscripten.h>

#include <deque>

// Every key symbol SDL has, plain characters and those made from scancodes.
constexpr int KEY_SYMBOLS = SDLK_SCANCODE_MASK + SDL_NUM_SCANCODES;
// Events waiting for the game; the page hands them over between frames, and a frame takes
// them all, so the bound is only against a page that stops playing.
constexpr std::size_t MAX_EVENTS = 1024;

// The browser's sides of a key (KeyboardEvent.location); keys are named by their key codes
// (KeyboardEvent.keyCode).
constexpr int DOM_RIGHT = 2;
constexpr int DOM_PAD   = 3;  // the number pad

struct HPageEvents {
    std::deque<SDL_Event> queue;
    Uint8 held[KEY_SYMBOLS] = {};  // by key symbol: 1 while the key is down
};

static HPageEvents page;

// The key symbol of a browser's key: a letter's is its lower-case letter, as SDL reports it
// with or without Shift; a key SDL does not know is SDLK_UNKNOWN, which still goes down and up.
static SDLKey keySymbol(int keyCode, int location)
{
    if (keyCode >= 'A' && keyCode <= 'Z')
        return static_cast<SDLKey>(keyCode - 'A' + 'a');
    if (keyCode >= '0' && keyCode <= '9')
        return static_cast<SDLKey>(keyCode);
    if (keyCode >= 112 && keyCode <= 123)  // F1 to F12
        return static_cast<SDLKey>(SDLK_F1 + (keyCode - 112));
    bool right = location == DOM_RIGHT;
    switch (keyCode) {
    case 8:   return SDLK_BACKSPACE;
    case 9:   return SDLK_TAB;
    case 13:  return location == DOM_PAD ? SDLK_KP_ENTER : SDLK_RETURN;
    case 16:  return right ? SDLK_RSHIFT : SDLK_LSHIFT;
    case 17:  return right ? SDLK_RCTRL : SDLK_LCTRL;
    case 18:  return right ? SDLK_RALT : SDLK_LALT;
    case 19:  return SDLK_PAUSE;
    case 20:  return SDLK_CAPSLOCK;
    case 27:  return SDLK_ESCAPE;
    case 32:  return SDLK_SPACE;
    case 33:  return SDLK_PAGEUP;
    case 34:  return SDLK_PAGEDOWN;
    case 35:  return SDLK_END;
    case 36:  return SDLK_HOME;
    case 37:  return SDLK_LEFT;
    case 38:  return SDLK_UP;
    case 39:  return SDLK_RIGHT;
    case 40:  return SDLK_DOWN;
    case 45:  return SDLK_INSERT;
    case 46:  return SDLK_DELETE;
    case 106: return SDLK_KP_MULTIPLY;
    case 107: return SDLK_KP_PLUS;
    case 109: return SDLK_KP_MINUS;
    case 110: return SDLK_KP_PERIOD;
    case 111: return SDLK_KP_DIVIDE;
    case 144: return SDLK_NUMLOCKCLEAR;
    case 145: return SDLK_SCROLLLOCK;
    case 186: return SDLK_SEMICOLON;
    case 187: return SDLK_EQUALS;
    case 188: return SDLK_COMMA;
    case 189: return SDLK_MINUS;
    case 190: return SDLK_PERIOD;
    case 191: return SDLK_SLASH;
    case 192: return SDLK_BACKQUOTE;
    case 219: return SDLK_LEFTBRACKET;
    case 220: return SDLK_BACKSLASH;
    case 221: return SDLK_RIGHTBRACKET;
    case 222: return SDLK_QUOTE;
    default:
        if (keyCode >= 96 && keyCode <= 105)  // the number pad's digits, 0 first
            return keyCode == 96 ? SDLK_KP_0 : static_cast<SDLKey>(SDLK_KP_1 + (keyCode - 97));
        return SDLK_UNKNOWN;
    }
}

static void push(const SDL_Event& event)
{
    if (page.queue.size() < MAX_EVENTS)
        page.queue.push_back(event);
}

extern "C" {

// A key of the page's went down (down 1) or up (0). The held state changes at once, as SDL's
// does when it takes an event from the window system, before the game reads the event.
EMSCRIPTEN_KEEPALIVE void pageKey(int keyCode, int location, int down)
{
    SDLKey sym = keySymbol(keyCode, location);
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = sym;
    page.held[sym] = down ? 1 : 0;
    push(event);
}

// The page's drawable is to be width by height pixels from now on.
EMSCRIPTEN_KEEPALIVE void pageResize(int width, int height)
{
    SDL_Event event = {};
    event.type = SDL_VIDEORESIZE;
    event.resize.w = width;
    event.resize.h = height;
    push(event);
}

int SDL_PollEvent(SDL_Event* event)
{
    // Without an event to fill, only whether one waits, as SDL answers.
    if (page.queue.empty())
        return 0;
    if (event) {
        *event = page.queue.front();
        page.queue.pop_front();
    }
    return 1;
}

Uint8* SDL_GetKeyState(int* numkeys)
{
    if (numkeys)
        *numkeys = KEY_SYMBOLS;
    return page.held;
}

}
