// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sound, from the machine: short effects, each placed between the left and the
// right speaker, and one loop of music at a time under them, mixed from files of the folder
// the game plays in (the desktop's SDL_mixer, a browser's Web Audio). It plays what it is
// told and knows nothing of what a sound means; it never reads or changes the game, so every
// frame plays alike with sound, without it and without a device.
//
// Sound is a comfort, never a condition of play: without a sound device, with one that
// fails or with a file missing, the calls do nothing and the game plays silently, saying
// nothing (on the desktop, VALDRUN_SOUND=say has the reason said in one line).
#pragma once

// Opens the machine's sound and loads the files the game names: each of `effects` (WAV) to
// play at will, each of `loops` (Ogg Vorbis) to play as music. Once the window is open.
void openSound(const char* const effects[], int effectCount, const char* const loops[], int loopCount);

// Plays an effect once, at `pan` from -1 (the left speaker alone) through 0 (both alike) to 1
// (the right alone). `frame` is the game's frame it sounds, for the sound log
// (VALDRUN_SOUND_LOG on the desktop).
void playEffect(const char* file, float pan, int frame);

// Plays a loop over and over in place of the one playing; the loop playing already goes on.
void playLoop(const char* file);
void stopLoop();

// This machine's mute, at its own player's key (M, and the page's button) and no other
// machine's: everything stays silent while it is on, and the game goes on as before.
void toggleMute();
bool soundMuted();

// Stops every sound and closes the device; again does nothing.
void closeSound();
