// SPDX-License-Identifier: GPL-3.0-or-later
// The game's events and held keys on the desktop: SDL 1.2's, whose key symbols are the game's,
// and the keys the gamepads hold (platform/desktop/hpads.h).
#include "platform/hevents.h"

#include <SDL.h>

#include "platform/lockstep/hgivenframe.h"
#include "platform/desktop/hpads.h"
#include "platform/desktop/hrecording.h"
#include "platform/hkeys.h"
#include "platform/hsound.h"

// The game's key symbols are SDL 1.2's numbers, which the desktop hands on as they come.
struct HSymbolPair {
    HKey game;
    int  sdl;
};

constexpr HSymbolPair SYMBOLS[] = {
    {KEY_BACKSPACE, SDLK_BACKSPACE}, {KEY_TAB, SDLK_TAB},       {KEY_RETURN, SDLK_RETURN},
    {KEY_PAUSE, SDLK_PAUSE},         {KEY_ESCAPE, SDLK_ESCAPE}, {KEY_SPACE, SDLK_SPACE},
    {KEY_QUOTE, SDLK_QUOTE},         {KEY_COMMA, SDLK_COMMA},   {KEY_MINUS, SDLK_MINUS},
    {KEY_PERIOD, SDLK_PERIOD},       {KEY_SLASH, SDLK_SLASH},   {KEY_0, SDLK_0},
    {KEY_SEMICOLON, SDLK_SEMICOLON}, {KEY_EQUALS, SDLK_EQUALS}, {KEY_LEFTBRACKET, SDLK_LEFTBRACKET},
    {KEY_BACKSLASH, SDLK_BACKSLASH}, {KEY_RIGHTBRACKET, SDLK_RIGHTBRACKET},
    {KEY_BACKQUOTE, SDLK_BACKQUOTE}, {KEY_a, SDLK_a}, {KEY_d, SDLK_d}, {KEY_m, SDLK_m}, {KEY_o, SDLK_o},
    {KEY_p, SDLK_p}, {KEY_s, SDLK_s}, {KEY_w, SDLK_w}, {KEY_DELETE, SDLK_DELETE},
    {KEY_KP0, SDLK_KP0}, {KEY_KP_PERIOD, SDLK_KP_PERIOD}, {KEY_KP_DIVIDE, SDLK_KP_DIVIDE},
    {KEY_KP_MULTIPLY, SDLK_KP_MULTIPLY}, {KEY_KP_MINUS, SDLK_KP_MINUS}, {KEY_KP_PLUS, SDLK_KP_PLUS},
    {KEY_KP_ENTER, SDLK_KP_ENTER}, {KEY_UP, SDLK_UP}, {KEY_DOWN, SDLK_DOWN}, {KEY_RIGHT, SDLK_RIGHT},
    {KEY_LEFT, SDLK_LEFT}, {KEY_INSERT, SDLK_INSERT}, {KEY_HOME, SDLK_HOME}, {KEY_END, SDLK_END},
    {KEY_PAGEUP, SDLK_PAGEUP}, {KEY_PAGEDOWN, SDLK_PAGEDOWN}, {KEY_F1, SDLK_F1},
    {KEY_NUMLOCK, SDLK_NUMLOCK}, {KEY_CAPSLOCK, SDLK_CAPSLOCK}, {KEY_SCROLLOCK, SDLK_SCROLLOCK},
    {KEY_RSHIFT, SDLK_RSHIFT}, {KEY_LSHIFT, SDLK_LSHIFT}, {KEY_RCTRL, SDLK_RCTRL},
    {KEY_LCTRL, SDLK_LCTRL}, {KEY_RALT, SDLK_RALT}, {KEY_LALT, SDLK_LALT}, {KEY_RMETA, SDLK_RMETA},
    {KEY_LMETA, SDLK_LMETA}, {KEY_LSUPER, SDLK_LSUPER}, {KEY_RSUPER, SDLK_RSUPER},
    {KEY_COUNT, SDLK_LAST},
};

constexpr bool symbolsAreSdls()
{
    for (const HSymbolPair& pair : SYMBOLS)
        if (static_cast<int>(pair.game) != pair.sdl)
            return false;
    return true;
}
static_assert(symbolsAreSdls(), "the game's key symbols are SDL 1.2's");

// M mutes this machine's sound, pressed by its own player: at its keyboard, or as recorded
// in the replay of its run; a network duel's keys of the other player never do. The key goes
// on to the game as any other.
static void hearMuteKey(const HEvent& event)
{
    if (event.type == HEventType::KEY_DOWN && event.key == KEY_m)
        toggleMute();
}

// An event of SDL's that is not a pad's, as the game's.
static HEvent fromSdl(const SDL_Event& sdl)
{
    HEvent event;
    switch (sdl.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        event.type = sdl.type == SDL_KEYDOWN ? HEventType::KEY_DOWN : HEventType::KEY_UP;
        event.key = sdl.key.keysym.sym;
        break;
    case SDL_QUIT:
        event.type = HEventType::QUIT;
        break;
    case SDL_VIDEORESIZE:
        event.type = HEventType::RESIZE;
        event.width = sdl.resize.w;
        event.height = sdl.resize.h;
        break;
    case SDL_VIDEOEXPOSE:
        event.type = HEventType::EXPOSE;
        break;
    default:
        break;
    }
    return event;
}

// The next event of the window system or of a pad. The pads that send no events are read
// once SDL's events have all been taken, which is once a frame.
static bool nextOfTheMachine(HEvent& event)
{
    HPads& pads = HPads::ofThisRun();
    SDL_Event sdl;
    while (!pads.nextKey(event)) {
        if (!SDL_PollEvent(&sdl))
            return pads.poll() && pads.nextKey(event);
        if (pads.take(sdl))
            continue;
        event = fromSdl(sdl);
        if (!pads.holds(event))
            return true;
    }
    return true;
}

bool nextEvent(HEvent& event)
{
    if (HGivenFrame::playing) {
        if (!HGivenFrame::playing->take(event))
            return false;
        if (HRecording::ofThisRun().mode == HRecording::Mode::REPLAY)
            hearMuteKey(event);
        return true;
    }
    if (!nextOfTheMachine(event))
        return false;
    HRecording::ofThisRun().noteEvent(event);
    hearMuteKey(event);
    return true;
}

const unsigned char* keysHeld()
{
    if (HGivenFrame::playing)
        return HGivenFrame::playing->keys;
    return HPads::ofThisRun().withKeyboard(SDL_GetKeyState(nullptr));
}
