// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/hsoundcues.h"

#include <algorithm>
#include <iterator>

#include "app/hdatafiles.h"
#include "match/gresult.h"
#include "match/gship.h"
#include "platform/hsound.h"

// How far to the side the edge of the play area sounds: both speakers always carry a little
// of every sound, so neither player loses one to the other's side of the room.
constexpr float EDGE_PAN = 0.8f;

// Ships pressed together bounce every few frames: one bounce is heard for all of them.
constexpr int BOUNCE_QUIET_FRAMES = 15;

// The screens' own sounds have no frame of a duel.
constexpr int NO_FRAME = 0;

static float panAt(float x)
{
    return std::clamp(x / PLAY_AREA_HALF_WIDTH, -1.0f, 1.0f) * EDGE_PAN;
}

static const char* effectOf(const GDuelEvent& event)
{
    const bool left = event.side == GDuelSide::LEFT;
    switch (event.kind) {
    case GDuelEventKind::SHOT:   return left ? LEFT_SHOT_SOUND_FILE : RIGHT_SHOT_SOUND_FILE;
    case GDuelEventKind::HIT:    return left ? LEFT_HIT_SOUND_FILE : RIGHT_HIT_SOUND_FILE;
    case GDuelEventKind::BOUNCE: return BOUNCE_SOUND_FILE;
    case GDuelEventKind::LOW:    return LOW_SOUND_FILE;
    case GDuelEventKind::END:    return DESTROYED_SOUND_FILE;
    }
    return nullptr;
}

void HSoundCues::open()
{
    openSound(SOUND_EFFECT_FILES, static_cast<int>(std::size(SOUND_EFFECT_FILES)), MUSIC_FILES,
              static_cast<int>(std::size(MUSIC_FILES)));
}

void HSoundCues::close()
{
    closeSound();
}

void HSoundCues::heard(const GDuelEvent& event)
{
    if (event.kind == GDuelEventKind::BOUNCE) {
        const bool quiet = lastBounce > 0 && event.frame - lastBounce < BOUNCE_QUIET_FRAMES;
        lastBounce = event.frame;
        if (quiet)
            return;
    }
    if (const char* effect = effectOf(event))
        playEffect(effect, panAt(event.x), event.frame);
}

void HSoundCues::menuShown()
{
    playLoop(MENU_MUSIC_FILE);
}

void HSoundCues::choiceChanged()
{
    playEffect(CHOICE_SOUND_FILE, 0.0f, NO_FRAME);
}

void HSoundCues::duelStarted()
{
    lastBounce = 0;
    playEffect(START_SOUND_FILE, 0.0f, NO_FRAME);
    playLoop(DUEL_MUSIC_FILE);
}

// The result has its jingle alone: the duel's music stops with the duel.
void HSoundCues::resultShown(const GResult& result)
{
    stopLoop();
    const bool draw = result.leftHitPoints <= 0 && result.rightHitPoints <= 0;
    playEffect(draw ? DRAW_SOUND_FILE : WIN_SOUND_FILE, 0.0f, NO_FRAME);
}
