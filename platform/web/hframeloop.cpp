// SPDX-License-Identifier: GPL-3.0-or-later
// The frame loop of a browser's page: the browser calls a frame each time it shows a
// picture, and calls none while the page's tab is hidden or while it asks the player whether
// to leave the page. In a network duel a hidden tab still takes the other page's news, a few
// times a second, and tells it that the duel waits. After a frame the page hears of a change
// of the screen shown: its touch controls differ in the menu, the duel and the result.
#include "platform/hframeloop.h"

#include <ctime>

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include "platform/web/hpageduel.h"

constexpr int HIDDEN_PASS_MS = 250;

// The screens the page tells apart, by their names in the page's script.
enum class HPageScreen : int { NONE = -1, MENU, DUEL, RESULT };

// What the loop keeps from one frame to the next; made by runFrames, deleted by the last frame.
struct HPageFrames {
    HFrameSteps steps;
    unsigned    last   = 0;      // the page's clock at the last frame that played or dropped its time
    bool        hidden = false;  // the tab was hidden, or the page stood still, since the last frame
    HPageDuel*  duel   = nullptr;  // the network duel, while there is one
    long        hiddenPasses = 0;  // the duel's passes while the tab is hidden, if any
    HPageScreen told   = HPageScreen::NONE;  // the screen the page was last told of
};

constexpr const char* STILL_PLAYING = "The game is still running.";

// The page's clock: whole milliseconds since the page began, never going back
// (performance.now()).
static uint32_t pageClock()
{
    return static_cast<uint32_t>(emscripten_get_now());
}

EM_JS(void, pageScreenShown, (int screen), {
    Module['page']['screenShown'](['menu', 'duel', 'result'][screen]);
});

// The page hears of each change of the screen shown, once the frame that made it is over.
static void tellScreen(HPageFrames* frames)
{
    HPageScreen shown = HPageScreen::MENU;
    if (!frames->steps.menuShown())
        shown = frames->steps.duelShown() ? HPageScreen::DUEL : HPageScreen::RESULT;
    if (shown == frames->told)
        return;
    frames->told = shown;
    pageScreenShown(static_cast<int>(shown));
}

static void end(HPageFrames* frames, int status)
{
    emscripten_cancel_main_loop();
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
    emscripten_set_beforeunload_callback(nullptr, nullptr);
    if (frames->hiddenPasses)
        emscripten_clear_interval(frames->hiddenPasses);
    delete frames->duel;
    delete frames;
    // The page learns of the end (Module.onExit) and says so.
    emscripten_force_exit(status);
}

// One pass of the network duel; false once the game is over, and the page with it. A duel
// whose other page has gone leaves the game at one keyboard.
static bool duelPass(HPageFrames* frames, bool seen)
{
    switch (frames->duel->pass(frames->steps, seen)) {
    case HLockstep::Pass::OVER:
        end(frames, frames->duel->status());
        return false;
    case HLockstep::Pass::ALONE:
        delete frames->duel;
        frames->duel = nullptr;
        frames->last = pageClock();
        return true;
    case HLockstep::Pass::GOING:
        return true;
    }
    return true;
}

static void hiddenPass(void* frames)
{
    auto* state = static_cast<HPageFrames*>(frames);
    if (state->duel)
        duelPass(state, false);
}

// A hidden tab gets no frames; the first frame back would get the whole time away. It is
// dropped instead, as the desktop drops the time a window spends iconified.
static EM_BOOL pageVisibility(int, const EmscriptenVisibilityChangeEvent* change, void* state)
{
    auto* frames = static_cast<HPageFrames*>(state);
    if (change->hidden)
        frames->hidden = true;
    if (change->hidden && frames->duel && !frames->hiddenPasses)
        frames->hiddenPasses = emscripten_set_interval(hiddenPass, HIDDEN_PASS_MS, frames);
    if (!change->hidden && frames->hiddenPasses) {
        emscripten_clear_interval(frames->hiddenPasses);
        frames->hiddenPasses = 0;
    }
    return EM_FALSE;
}

// Browsers ask a player about leaving only a page that the player has used (a key, a click).
EM_JS(int, playerHasActed, (), {
    return !navigator.userActivation || navigator.userActivation.hasBeenActive ? 1 : 0;
});

// While a game runs, closing or reloading the page asks the player first; the browser shows
// its own question. The page stands still while it asks, and a player who stays finds the
// game where it was: that time is dropped as a hidden tab's. A page the player has not used
// leaves without a question, as the browser would have it anyway.
static const char* pageLeaving(int, const void*, void* frames)
{
    if (!playerHasActed())
        return nullptr;
    static_cast<HPageFrames*>(frames)->hidden = true;
    return STILL_PLAYING;
}

static void frame(void* state)
{
    auto* frames = static_cast<HPageFrames*>(state);
    if (frames->duel) {
        frames->hidden = false;
        if (duelPass(frames, true))
            tellScreen(frames);
        return;
    }
    if (!frames->steps.takeEvents())
        return end(frames, frames->steps.end());
    unsigned now = pageClock();
    if (frames->hidden) {
        frames->hidden = false;
        frames->last = now;
        return;
    }
    // Two pictures within one millisecond: the time waits for the next, so no update gets 0 ms.
    if (now == frames->last)
        return;
    frames->steps.update(static_cast<int>(now - frames->last));
    frames->steps.draw();
    frames->last = now;
    tellScreen(frames);
}

int runFrames(const HFrameSteps& steps)
{
    auto* frames = new HPageFrames;
    frames->steps = steps;
    frames->last = pageClock();
    frames->duel = HPageDuel::startAsAsked(pageClock);
    emscripten_set_visibilitychange_callback(frames, EM_FALSE, pageVisibility);
    emscripten_set_beforeunload_callback(frames, pageLeaving);
    // At the browser's own pace; leaves the caller at once, never to return to it.
    emscripten_set_main_loop_arg(frame, frames, 0, EM_TRUE);
    return 0;
}

unsigned randomSeed()
{
    return static_cast<unsigned>(std::time(nullptr));
}
