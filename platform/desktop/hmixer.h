// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound on the desktop (platform/hsound.h): SDL_mixer 1.2 on SDL's audio, started
// after the window's SDL_Init, 1,024 samples a buffer at 44,100 Hz (23 ms). SDL's audio thread
// only mixes: it counts the samples it has mixed and notes where each effect began, for the
// sound log, and touches nothing else.
//
// VALDRUN_SOUND=say has the reason for a silent game said in one line on standard error.
// VALDRUN_SOUND_LOG=FILE writes a line for each effect played, once its first samples are
// mixed:
//   frame FRAME FILE asked ASKED began BEGAN
// ASKED is where the mixer's stream stood when the game asked for it, BEGAN the sample where
// the effect begins in that stream, both counted in samples from the opening of the sound;
// "muted at ASKED" and "unmuted at ASKED" say when M was pressed, and
// a last line "buffers N late M" counts the buffers mixed and those mixed later than two
// buffers' time after the one before.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

constexpr int MIXER_RATE            = 44100;
constexpr int MIXER_BUFFER_SAMPLES  = 1024;
constexpr int MIXER_EFFECT_CHANNELS = 16;

class HMixer {
public:
    static HMixer& ofThisRun();

    bool isOpen() const { return open; }

    void start(const char* const effects[], int effectCount, const char* const loops[], int loopCount);
    void play(const char* file, float pan, int frame);
    void playLoop(const char* file);
    void stopLoop();
    void toggleMute();
    bool isMuted() const { return muted; }
    void close();

private:
    struct Effect {
        std::string file;
        Mix_Chunk*  chunk;
    };
    struct Loop {
        std::string file;
        Mix_Music*  music;
    };
    // An effect asked for, waiting to be logged until the mixer has begun it.
    struct Asked {
        bool                   waiting = false;
        int                    frame   = 0;
        std::string            file;
        long long              asked   = 0;
        std::atomic<long long> began{-1};
    };

    bool openDevice();
    void say(const char* what, const char* why) const;
    long long streamNow() const;
    void logAsked(Asked& asked);
    static void noteBegin(int channel, void* stream, int bytes, void* asked);
    static void countMixed(void* unused, Uint8* stream, int bytes);

    bool              open   = false;
    bool              muted  = false;
    bool              saying = false;
    int               rate   = MIXER_RATE;
    std::vector<Effect> effects;
    std::vector<Loop>   loops;
    const Loop*       looping = nullptr;  // the loop asked for; paused while muted
    FILE*             log     = nullptr;  // owned
    Asked             asked[MIXER_EFFECT_CHANNELS];

    // Written by the audio thread alone.
    std::atomic<long long> mixed{0};       // samples mixed, up to the end of the last buffer
    std::atomic<long long> lastBuffer{0};  // where the last buffer mixed began
    std::atomic<Uint32>    lastTicks{0};   // when it was mixed, SDL's milliseconds
    std::atomic<long>      buffers{0};
    std::atomic<long>      late{0};
};
