// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/hframeloop.h"

#include <SDL.h>

#include <memory>

#include "platform/desktop/hmixer.h"
#include "platform/desktop/hnetduel.h"
#include "platform/desktop/hpads.h"
#include "platform/desktop/hrecording.h"
#include "platform/hevents.h"

// With sound a replay keeps the recorded pace, so that what is heard is what was played;
// without, it plays its frames as fast as it can. `due` is when the frame is to play.
static void keepPace(Uint32& due, int ms)
{
    if (!HMixer::ofThisRun().isOpen())
        return;
    due += static_cast<Uint32>(ms);
    while (static_cast<Sint32>(due - SDL_GetTicks()) > 0)
        SDL_Delay(1);
}

// The recorded frames, one by one, in place of the clock's; see hrecording.h.
static int replayFrames(const HFrameSteps& steps, HRecording& recording)
{
    Uint32 due = SDL_GetTicks();
    while (recording.nextFrame()) {
        const bool going = steps.takeEvents();
        if (!recording.gameEnds(!going) || !going)
            break;
        if (recording.current.kind == HFrameKind::PLAY) {
            keepPace(due, recording.current.ms);
            steps.update(recording.current.ms);
            steps.draw();
        }
        if (!recording.digestIs(steps.digest()))
            break;
    }
    recording.finishReplay();
    const int status = steps.end();
    return recording.failed ? 1 : status;
}

// Pads plugged in since the menu was last shown are found when it is shown again; the first
// were found with the window (hpads.h).
static void findPadsOnTheMenu(const HFrameSteps& steps, bool& menuWasShown)
{
    const bool shown = steps.menuShown();
    if (shown && !menuWasShown)
        HPads::ofThisRun().find();
    menuWasShown = shown;
}

int runFrames(const HFrameSteps& steps)
{
    HRecording& recording = HRecording::ofThisRun();
    if (recording.mode == HRecording::Mode::REPLAY)
        return replayFrames(steps, recording);
    std::unique_ptr<HNetDuel> duel(HNetDuel::startAsAsked());
    if (duel) {
        recording.stop();  // the frames of a network duel are not the window's
        int status = 0;
        if (duel->run(steps, status))
            return status;
        duel.reset();  // the other game has gone: this one goes on at one keyboard
    }
    const bool recorded = recording.mode == HRecording::Mode::RECORD;

    Uint32 last = SDL_GetTicks();
    Uint32 now  = SDL_GetTicks();
    bool menuWasShown = true;  // the game starts in its menu
    while (steps.takeEvents()) {
        // Spin until the clock moves, so no update ever gets 0 ms.
        while (now - last < 1)
            now = SDL_GetTicks();
        // While the window is iconified the time is dropped, not made up later.
        const bool shown = SDL_GetAppState() & SDL_APPACTIVE;
        if (recorded)
            recording.noteKeys(keysHeld());
        if (shown) {
            steps.update(static_cast<int>(now - last));
            steps.draw();
        }
        if (recorded)
            recording.writeFrame(shown ? HFrameKind::PLAY : HFrameKind::DROP, static_cast<int>(now - last),
                                 steps.digest());
        findPadsOnTheMenu(steps, menuWasShown);
        last = now;
    }
    if (recorded)
        recording.writeFrame(HFrameKind::END, 0, steps.digest());
    return steps.end();
}

unsigned randomSeed()
{
    return HRecording::ofThisRun().seed();
}
