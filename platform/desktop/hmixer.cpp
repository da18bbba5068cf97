// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hmixer.h"

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/hsound.h"

// A buffer mixed this much later than the one before came too late for the device.
constexpr Uint32 LATE_BUFFER_MS = 2 * MIXER_BUFFER_SAMPLES * 1000 / MIXER_RATE;

// Built on the first call and kept for the whole run. The static audio callbacks reach their
// counts through it as well.
HMixer& HMixer::ofThisRun()
{
    static HMixer mixer;
    return mixer;
}

void HMixer::say(const char* what, const char* why) const
{
    if (saying)
        std::fprintf(stderr, "No sound%s: %s\n", what, why);
}

// The sound libraries under SDL (ALSA's, for one) write their own complaints to standard
// error while they look for a device; the game's standard error holds the game's messages
// alone, so theirs go nowhere unless the player asked to hear why.
class HQuietErrors {
public:
    explicit HQuietErrors(bool quiet)
    {
        if (!quiet)
            return;
        std::fflush(stderr);
        kept = dup(STDERR_FILENO);
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // Standard error is redirected only when its copy was kept, since without the copy the
        // destructor could not put it back.
        if (kept >= 0 && nowhere >= 0)
            dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0)
            ::close(nowhere);
    }
    ~HQuietErrors()
    {
        if (kept < 0)
            return;
        // Whatever is still buffered goes nowhere too, before the real standard error returns.
        std::fflush(stderr);
        dup2(kept, STDERR_FILENO);
        ::close(kept);
    }

private:
    int kept = -1;
};

// The device with SDL's audio and SDL_mixer on it; false, said, when there is none.
bool HMixer::openDevice()
{
    // Lives until openDevice returns. When say has something to print, saying is set and nothing
    // was redirected, so the reason still reaches the player.
    HQuietErrors quiet(!saying);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) < 0) {
        say("", SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(MIXER_RATE, AUDIO_S16SYS, 2, MIXER_BUFFER_SAMPLES) < 0) {
        say("", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_OGG);
    return true;
}

void HMixer::start(const char* const effectFiles[], int effectCount, const char* const loopFiles[],
                   int loopCount)
{
    const char* sound = std::getenv("VALDRUN_SOUND");
    // Read before openDevice, which looks at saying to choose whether the libraries are silenced.
    saying = sound && std::strcmp(sound, "say") == 0;
    if (open || !openDevice())
        return;
    Uint16 format = 0;
    int channels = 0;
    // The device may run at another rate than the one asked for; streamNow converts with this one.
    Mix_QuerySpec(&rate, &format, &channels);
    Mix_AllocateChannels(MIXER_EFFECT_CHANNELS);
    for (int i = 0; i < effectCount; ++i) {
        // A file that does not load is left out, so play finds no match for it and stays silent.
        if (Mix_Chunk* chunk = Mix_LoadWAV(effectFiles[i]))
            effects.push_back({effectFiles[i], chunk});
        else
            say((std::string(" for ") + effectFiles[i]).c_str(), Mix_GetError());
    }
    // The list is filled before open is set and does not grow while sound is open, because looping
    // points into it.
    for (int i = 0; i < loopCount; ++i) {
        if (Mix_Music* music = Mix_LoadMUS(loopFiles[i]))
            loops.push_back({loopFiles[i], music});
        else
            say((std::string(" for ") + loopFiles[i]).c_str(), Mix_GetError());
    }
    if (const char* logFile = std::getenv("VALDRUN_SOUND_LOG"))
        log = std::fopen(logFile, "w");
    Mix_SetPostMix(countMixed, nullptr);
    open = true;
}

// Where the mixer's stream stands now: the last buffer mixed, and the time since.
long long HMixer::streamNow() const
{
    // Before the first buffer lastTicks is still 0, and the time since would be counted from SDL's
    // start.
    if (buffers == 0)
        return 0;
    // With the last buffer begun at 10240 and mixed 10 ms ago at 44100 Hz, this gives 10240 + 441
    // = 10681.
    return lastBuffer + static_cast<long long>(SDL_GetTicks() - lastTicks) * rate / 1000;
}

void HMixer::play(const char* file, float pan, int frame)
{
    if (!open || muted)
        return;
    for (const Effect& effect : effects) {
        if (effect.file != file)
            continue;
        // Equal power across the two speakers.
        const double angle = (std::fmax(-1.0, std::fmin(1.0, pan)) + 1.0) * M_PI / 4.0;
        // The lock holds the mixing off until panning, slot and noteBegin are all in place, so the
        // first samples are already panned and noted.
        SDL_LockAudio();
        // Takes a free channel; when all are busy it returns -1 and the effect is dropped,
        // unlogged.
        const int channel = Mix_PlayChannel(-1, effect.chunk, 0);
        if (channel >= 0 && channel < MIXER_EFFECT_CHANNELS) {
            // A pan of 0 gives 180 on both sides; -1 gives 255 left and 0 right.
            Mix_SetPanning(channel, static_cast<Uint8>(255 * std::cos(angle)),
                           static_cast<Uint8>(255 * std::sin(angle)));
            Asked& slot = asked[channel];
            // The channel's previous effect is written out before its slot is reused, so a log
            // line may come long after its effect was heard.
            logAsked(slot);
            slot.waiting = true;
            slot.frame = frame;
            slot.file = file;
            slot.asked = streamNow();
            slot.began = -1;
            // SDL_mixer forgets a channel's effect callbacks when the channel finishes, so this is
            // registered anew for each play.
            Mix_RegisterEffect(channel, noteBegin, nullptr, &slot);
        }
        SDL_UnlockAudio();
        return;
    }
}

void HMixer::logAsked(Asked& slot)
{
    if (log && slot.waiting)
        std::fprintf(log, "frame %d %s asked %lld began %lld\n", slot.frame, slot.file.c_str(),
                     slot.asked, slot.began.load());
    slot.waiting = false;
}

// Runs on the audio thread for each buffer of the channel, but only the first finds began
// negative. SDL_mixer calls it before countMixed, so mixed is still the start of the current
// buffer.
void HMixer::noteBegin(int channel, void* stream, int bytes, void* slot)
{
    (void)channel;
    (void)stream;
    (void)bytes;
    Asked& asked = *static_cast<Asked*>(slot);
    if (asked.began < 0)
        asked.began = ofThisRun().mixed.load();
}

// After every buffer: its place in the stream and whether it came late.
void HMixer::countMixed(void* unused, Uint8* stream, int bytes)
{
    (void)unused;
    (void)stream;
    HMixer& mixer = ofThisRun();
    const Uint32 now = SDL_GetTicks();
    // The first buffer has none before it to be late against. The limit works out at 46 ms, so a
    // gap of 47 counts.
    if (mixer.buffers++ > 0 && now - mixer.lastTicks > LATE_BUFFER_MS)
        ++mixer.late;
    // Taken before mixed moves on: for a third buffer of 4096 bytes, lastBuffer becomes 2048 and
    // mixed 3072.
    mixer.lastBuffer = mixer.mixed.load();
    mixer.lastTicks = now;
    mixer.mixed += bytes / 4;  // 16-bit stereo
}

void HMixer::playLoop(const char* file)
{
    // Asking again for the loop already chosen does not restart it.
    if (!open || (looping && looping->file == file))
        return;
    for (const Loop& loop : loops) {
        if (loop.file != file)
            continue;
        SDL_LockAudio();
        Mix_PlayMusic(loop.music, -1);
        // A loop chosen while muted is started and paused under the same lock, so none of it is
        // heard and toggleMute can resume it.
        if (muted)
            Mix_PauseMusic();
        SDL_UnlockAudio();
        looping = &loop;
        return;
    }
}

void HMixer::stopLoop()
{
    if (open)
        Mix_HaltMusic();
    looping = nullptr;
}

void HMixer::toggleMute()
{
    // Flipped even without a device, so soundMuted still answers and a later start keeps the
    // choice.
    muted = !muted;
    if (!open)
        return;
    if (log)
        std::fprintf(log, "%s at %lld\n", muted ? "muted" : "unmuted", streamNow());
    if (muted) {
        // Effects are cut off for good, while the loop is only paused and goes on from the same
        // place.
        Mix_HaltChannel(-1);
        Mix_PauseMusic();
    } else {
        Mix_ResumeMusic();
    }
}

void HMixer::close()
{
    if (!open)
        return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    // With the device closed no callback runs any more, so the slots and counts are final. An
    // effect halted before it was mixed is logged as began -1.
    for (Asked& slot : asked)
        logAsked(slot);
    if (log) {
        std::fprintf(log, "buffers %ld late %ld\n", buffers.load(), late.load());
        std::fclose(log);
        log = nullptr;
    }
    for (const Effect& effect : effects)
        Mix_FreeChunk(effect.chunk);
    for (const Loop& loop : loops)
        Mix_FreeMusic(loop.music);
    effects.clear();
    loops.clear();
    looping = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open = false;
}

void openSound(const char* const effects[], int effectCount, const char* const loops[], int loopCount)
{
    HMixer::ofThisRun().start(effects, effectCount, loops, loopCount);
}

void playEffect(const char* file, float pan, int frame)
{
    HMixer::ofThisRun().play(file, pan, frame);
}

void playLoop(const char* file)
{
    HMixer::ofThisRun().playLoop(file);
}

void stopLoop()
{
    HMixer::ofThisRun().stopLoop();
}

void toggleMute()
{
    HMixer::ofThisRun().toggleMute();
}

bool soundMuted()
{
    return HMixer::ofThisRun().isMuted();
}

void closeSound()
{
    HMixer::ofThisRun().close();
}
