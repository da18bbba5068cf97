// SPDX-License-Identifier: GPL-3.0-or-later
// The frame loop of a browser's page: the browser calls a frame each time it shows a
// picture, and calls none while the page's tab is hidden or while it asks the player whether
// to leave the page.
#include "platform/hframeloop.h"

#include <ctime>

#include <emscripten.h>
#include <emscripten/html5.h>

// What the loop keeps from one frame to the next; made by runFrames, deleted by the last frame.
struct HPageFrames {
    HFrameSteps steps;
    unsigned    last   = 0;      // the page's clock at the last frame that played or dropped its time
    bool        hidden = false;  // the tab was hidden, or the page stood still, since the last frame
};

constexpr const char* STILL_PLAYING = "The game is still running.";

// The page's clock: whole milliseconds since the page began, never going back
// (performance.now()).
static unsigned pageClock()
{
    return static_cast<unsigned>(emscripten_get_now());
}

// A hidden tab gets no frames; the first frame back would get the whole time away. It is
// dropped instead, as the desktop drops the time a window spends iconified.
static EM_BOOL pageVisibility(int, const EmscriptenVisibilityChangeEvent* change, void* frames)
{
    if (change->hidden)
        static_cast<HPageFrames*>(frames)->hidden = true;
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
    if (!frames->steps.takeEvents()) {
        emscripten_cancel_main_loop();
        emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, nullptr);
        emscripten_set_beforeunload_callback(nullptr, nullptr);
        int status = frames->steps.end();
        delete frames;
        // The page learns of the end (Module.onExit) and says so.
        emscripten_force_exit(status);
        return;
    }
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
}

int runFrames(const HFrameSteps& steps)
{
    auto* frames = new HPageFrames;
    frames->steps = steps;
    frames->last = pageClock();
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
