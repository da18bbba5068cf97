// SPDX-License-Identifier: GPL-3.0-or-later
// A run of the game recorded frame by frame, or replayed from such a recording. With
// VALDRUN_RECORD naming a file, every frame of the run is written to it; with VALDRUN_REPLAY
// naming one, the run plays that file's frames in place of the clock's and the window's: the
// same events, keys held and milliseconds in the same frames, one by one, never merged. After
// each frame the replay compares the game's digest with the recorded one and stops at the
// first that differs, saying so; it ends with status 1 then, or when the file cannot be read.
//
// The file is text. Its first line is "valdrun recording 1 seed SEED"; then a line a frame:
//   NUMBER PLAYED MS DIGEST | EVENTS | KEYS
// PLAYED is "play" for a frame that played MS milliseconds, "drop" for one whose time was
// dropped (the window iconified) and "end" for the last, whose events ended the game; DIGEST
// is the game's digest after the frame, in 16 hexadecimal digits; EVENTS the frame's events in
// order (dKEY a key down, uKEY a key up, q the window closed, rWxH a resize, e an expose, o
// anything else); KEYS the keys held while the frame played. Keys are the game's symbols.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/lockstep/hgivenframe.h"

// What a recorded frame holds.
enum class HFrameKind { PLAY, DROP, END };

struct HRecordedFrame : HGivenFrame {
    long       number = 0;
    HFrameKind kind   = HFrameKind::PLAY;
    int        ms     = 0;
    uint64_t   digest = 0;
};

// One line of a recording as a frame; false for a line that is not one.
bool parseFrame(const std::string& line, HRecordedFrame& frame);
// The line of a frame, without its newline.
std::string formatFrame(const HRecordedFrame& frame);

class HRecording {
public:
    enum class Mode { OFF, RECORD, REPLAY };

    // The recording of this run, as its environment asks; opened at the first call, closed
    // when the process ends.
    static HRecording& ofThisRun();

    HRecording(const HRecording&) = delete;
    HRecording& operator=(const HRecording&) = delete;
    ~HRecording();

    // The clock's seed, written to a recording; the recorded seed in a replay.
    unsigned seed() const { return seedValue; }

    // Recording: the frame's events as the game takes them, the keys it plays with, and the
    // frame itself once played, with the game's digest after it.
    void noteEvent(const HEvent& event);
    void noteKeys(const unsigned char* keys);
    void writeFrame(HFrameKind kind, int ms, uint64_t digest);
    // Records nothing more; the file keeps the frames so far.
    void stop();

    // Replay: the next recorded frame becomes the current one, the frame the game plays;
    // false when there is none (the recording is over, or cannot be read further: `failed` is
    // set then, with the message printed).
    bool nextFrame();
    // Checks the game against the current frame: its end, and its digest after the frame.
    // False at the first difference, which is printed and sets `failed`.
    bool gameEnds(bool ended);
    bool digestIs(uint64_t digest);
    // Says how the replay went, once it is over.
    void finishReplay();

    Mode           mode   = Mode::OFF;
    bool           failed = false;  // the replay stopped at a difference, or the file failed
    HRecordedFrame current;         // replay: the frame being played; record: the one being taken

private:
    HRecording() = default;
    void openAsAsked();
    // The next line without its newline; false at the end of the file or for a line too long.
    bool readLine(std::string& line);
    void fail(const char* what);

    std::string file;               // the file's name, for messages
    std::FILE*  stream    = nullptr;
    unsigned    seedValue = 0;
    long        lineNumber = 0;     // replay: the lines read so far
    long        frames     = 0;     // frames written, or replayed
};
