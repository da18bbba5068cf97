// SPDX-License-Identifier: GPL-3.0-or-later
// The game's events and held keys in a browser's page. The page's own script owns the
// keyboard (platform/web/keys.js): it decides which key a press holds, keeps the browser's
// repeats away, and hands the game every key that goes down or up, as the browser names it
// (its key code, and its side for Ctrl, Shift and Alt). It also hands the game each new size
// of the drawable, as a window's resize. The game takes them as the desktop's events, its keys
// named by the game's own symbols (platform/hkeys.h).
#include "platform/hevents.h"

#include <emscripten.h>

#include <deque>

#include "platform/hkeys.h"
#include "platform/lockstep/hgivenframe.h"

// Events waiting for the game; the page hands them over between frames, and a frame takes
// them all, so the bound is only against a page that stops playing.
constexpr std::size_t MAX_EVENTS = 1024;

// The browser's sides of a key (KeyboardEvent.location); keys are named by their key codes
// (KeyboardEvent.keyCode).
constexpr int DOM_RIGHT = 2;
constexpr int DOM_PAD   = 3;  // the number pad

struct HPageEvents {
    std::deque<HEvent> queue;
    unsigned char      held[KEY_COUNT] = {};  // by key symbol: 1 while the key is down
};

static HPageEvents page;

// The key symbol of a browser's key: a letter's is its lower-case letter, with or without
// Shift; a key the game's symbols do not name is KEY_UNKNOWN, which still goes down and up.
static int keySymbol(int keyCode, int location)
{
    if (keyCode >= 'A' && keyCode <= 'Z')
        return KEY_a + (keyCode - 'A');
    if (keyCode >= '0' && keyCode <= '9')
        return KEY_0 + (keyCode - '0');
    if (keyCode >= 112 && keyCode <= 126)  // F1 to F15
        return KEY_F1 + (keyCode - 112);
    if (keyCode >= 96 && keyCode <= 105)  // the number pad's digits
        return KEY_KP0 + (keyCode - 96);
    bool right = location == DOM_RIGHT;
    switch (keyCode) {
    case 8:   return KEY_BACKSPACE;
    case 9:   return KEY_TAB;
    case 13:  return location == DOM_PAD ? KEY_KP_ENTER : KEY_RETURN;
    case 16:  return right ? KEY_RSHIFT : KEY_LSHIFT;
    case 17:  return right ? KEY_RCTRL : KEY_LCTRL;
    case 18:  return right ? KEY_RALT : KEY_LALT;
    case 19:  return KEY_PAUSE;
    case 20:  return KEY_CAPSLOCK;
    case 27:  return KEY_ESCAPE;
    case 32:  return KEY_SPACE;
    case 33:  return KEY_PAGEUP;
    case 34:  return KEY_PAGEDOWN;
    case 35:  return KEY_END;
    case 36:  return KEY_HOME;
    case 37:  return KEY_LEFT;
    case 38:  return KEY_UP;
    case 39:  return KEY_RIGHT;
    case 40:  return KEY_DOWN;
    case 45:  return KEY_INSERT;
    case 46:  return KEY_DELETE;
    case 91:  return KEY_LSUPER;
    case 92:  return KEY_RSUPER;
    case 106: return KEY_KP_MULTIPLY;
    case 107: return KEY_KP_PLUS;
    case 109: return KEY_KP_MINUS;
    case 110: return KEY_KP_PERIOD;
    case 111: return KEY_KP_DIVIDE;
    case 144: return KEY_NUMLOCK;
    case 145: return KEY_SCROLLOCK;
    case 186: return KEY_SEMICOLON;
    case 187: return KEY_EQUALS;
    case 188: return KEY_COMMA;
    case 189: return KEY_MINUS;
    case 190: return KEY_PERIOD;
    case 191: return KEY_SLASH;
    case 192: return KEY_BACKQUOTE;
    case 219: return KEY_LEFTBRACKET;
    case 220: return KEY_BACKSLASH;
    case 221: return KEY_RIGHTBRACKET;
    case 222: return KEY_QUOTE;
    default:  return KEY_UNKNOWN;
    }
}

static void push(const HEvent& event)
{
    if (page.queue.size() < MAX_EVENTS)
        page.queue.push_back(event);
}

extern "C" {

// A key of the page's went down (down 1) or up (0). The held state changes at once, as the
// desktop's does when it takes an event from the window system, before the game reads it.
EMSCRIPTEN_KEEPALIVE void pageKey(int keyCode, int location, int down)
{
    HEvent event;
    event.type = down ? HEventType::KEY_DOWN : HEventType::KEY_UP;
    event.key = keySymbol(keyCode, location);
    page.held[event.key] = down ? 1 : 0;
    push(event);
}

// The page's drawable is to be width by height pixels from now on.
EMSCRIPTEN_KEEPALIVE void pageResize(int width, int height)
{
    HEvent event;
    event.type = HEventType::RESIZE;
    event.width = width;
    event.height = height;
    push(event);
}

}

bool nextEvent(HEvent& event)
{
    if (HGivenFrame::playing)
        return HGivenFrame::playing->take(event);
    if (page.queue.empty())
        return false;
    event = page.queue.front();
    page.queue.pop_front();
    return true;
}

const unsigned char* keysHeld()
{
    if (HGivenFrame::playing)
        return HGivenFrame::playing->keys;
    return page.held;
}
