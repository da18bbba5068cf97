// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound in a browser's page: the page's script plays it through the Web Audio API
// (platform/web/sound.js, reached as Module.page.sound), from the sounds' package it fetched
// on its own. The game hands it names and places; the page decodes, mixes and mutes, and
// keeps the mute across visits. A page without sound (no Web Audio, a package that did not
// arrive) plays silently, saying nothing, as the contract asks.
#include "platform/hsound.h"

#include <emscripten.h>

EM_JS(void, pageSoundOpen, (const char* const* names, int count), {
    const opened = [];
    for (let i = 0; i < count; i++)
        opened.push(UTF8ToString(HEAPU32[(names >> 2) + i]));
    Module['page']['sound']['open'](opened);
});
EM_JS(void, pageSoundEffect, (const char* file, float pan, int frame), {
    Module['page']['sound']['playEffect'](UTF8ToString(file), pan, frame);
});
EM_JS(void, pageSoundLoop, (const char* file), { Module['page']['sound']['playLoop'](UTF8ToString(file)); });
EM_JS(void, pageSoundStopLoop, (), { Module['page']['sound']['stopLoop'](); });
EM_JS(void, pageSoundToggleMute, (), { Module['page']['sound']['toggleMute'](); });
EM_JS(int, pageSoundMuted, (), { return Module['page']['sound']['muted'] ? 1 : 0; });
EM_JS(void, pageSoundClose, (), { Module['page']['sound']['close'](); });

static bool opened = false;  // between openSound and closeSound

void openSound(const char* const effects[], int effectCount, const char* const loops[], int loopCount)
{
    if (opened)
        return;
    opened = true;
    pageSoundOpen(effects, effectCount);
    pageSoundOpen(loops, loopCount);
}

void playEffect(const char* file, float pan, int frame)
{
    if (opened)
        pageSoundEffect(file, pan, frame);
}

void playLoop(const char* file)
{
    if (opened)
        pageSoundLoop(file);
}

void stopLoop()
{
    if (opened)
        pageSoundStopLoop();
}

void toggleMute()
{
    pageSoundToggleMute();
}

bool soundMuted()
{
    return pageSoundMuted() != 0;
}

void closeSound()
{
    if (!opened)
        return;
    opened = false;
    pageSoundClose();
}
