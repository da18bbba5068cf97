// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hrecording.h"

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>

// A run goes either way between the game and a text file through one shared frame, `current`.
// While recording, noteEvent and noteKeys fill it, then writeFrame formats it as a line and
// empties it for the next. In a replay nextFrame parses a line into it and points
// HGivenFrame::playing at it, after which gameEnds and digestIs hold the game against it. The mode
// is settled once, by openAsAsked. parseFrame reads the layout that formatFrame writes, so the two
// must change together.
constexpr const char* HEADER = "valdrun recording 1 seed ";
constexpr int MAX_FRAME_MS = 24 * 60 * 60 * 1000;  // more than a frame ever takes
constexpr int MAX_RESIZE   = 32767;                // pixels a side, as X has them
constexpr std::size_t MAX_LINE = 65536;  // far more than a frame's events and keys take

static const char* kindName(HFrameKind kind)
{
    switch (kind) {
    case HFrameKind::PLAY: return "play";
    case HFrameKind::DROP: return "drop";
    case HFrameKind::END: return "end";
    }
    return "end";
}

// A letter for the kind, then its numbers: key 97 going down gives "d97", a resize to 640 by 480
// "r640x480". readEvent takes these apart again.
static std::string eventToken(const HEvent& event)
{
    switch (event.type) {
    case HEventType::KEY_DOWN: return "d" + std::to_string(event.key);
    case HEventType::KEY_UP: return "u" + std::to_string(event.key);
    case HEventType::QUIT: return "q";
    case HEventType::RESIZE: return "r" + std::to_string(event.width) + "x" + std::to_string(event.height);
    case HEventType::EXPOSE: return "e";
    case HEventType::OTHER: return "o";
    }
    return "o";
}

// A whole decimal number from low to high, the whole of text.
static bool readNumber(const std::string& text, long low, long high, long& number)
{
    // At most twelve digits reach strtol, a value that a 64-bit long holds.
    if (text.empty() || text.size() > 12)
        return false;
    // strtol would take a sign, leading spaces or trailing letters; here they fail the number.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    number = std::strtol(text.c_str(), nullptr, 10);
    return number >= low && number <= high;
}

// The token must not be empty, as substr(1) would throw; the words parseFrame extracts never are.
// After a false return the event may be half filled.
static bool readEvent(const std::string& token, HEvent& event)
{
    event = HEvent{};
    long a = 0, b = 0;
    const std::string rest = token.substr(1);
    switch (token[0]) {
    case 'd':
    case 'u':
        event.type = token[0] == 'd' ? HEventType::KEY_DOWN : HEventType::KEY_UP;
        if (!readNumber(rest, 0, KEY_COUNT - 1, a))
            return false;
        event.key = static_cast<int>(a);
        return true;
    case 'r': {
        const std::size_t by = rest.find('x');
        // For "r640x480" rest is "640x480" and by is 3, which gives 640 and 480. A second x falls
        // into the height and fails it.
        if (by == std::string::npos || !readNumber(rest.substr(0, by), 1, MAX_RESIZE, a) ||
            !readNumber(rest.substr(by + 1), 1, MAX_RESIZE, b))
            return false;
        event.type = HEventType::RESIZE;
        event.width = static_cast<int>(a);
        event.height = static_cast<int>(b);
        return true;
    }
    case 'q': event.type = HEventType::QUIT; return rest.empty();
    case 'e': event.type = HEventType::EXPOSE; return rest.empty();
    case 'o': event.type = HEventType::OTHER; return rest.empty();
    default: return false;
    }
}

bool parseFrame(const std::string& line, HRecordedFrame& frame)
{
    std::istringstream words(line);
    std::string number, kind, ms, digest, bar;
    if (!(words >> number >> kind >> ms >> digest >> bar) || bar != "|")
        return false;
    // nextFrame passes the same frame each time, and below events are only appended and keys only
    // set, so the last frame's must go first. A line refused later leaves the frame partly filled.
    frame = HRecordedFrame{};
    long value = 0;
    if (!readNumber(number, 1, 0x7fffffffL, value))
        return false;
    frame.number = value;
    if (kind == "play")
        frame.kind = HFrameKind::PLAY;
    else if (kind == "drop")
        frame.kind = HFrameKind::DROP;
    else if (kind == "end")
        frame.kind = HFrameKind::END;
    else
        return false;
    // A frame that plays never plays 0 ms; the others play none.
    const long lowest = frame.kind == HFrameKind::PLAY ? 1 : 0;
    if (!readNumber(ms, lowest, frame.kind == HFrameKind::PLAY ? MAX_FRAME_MS : 0, value))
        return false;
    frame.ms = static_cast<int>(value);
    // Exactly 16 digits fill the 64 bits, in the lower case that formatFrame writes.
    if (digest.size() != 16 || digest.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    frame.digest = std::strtoull(digest.c_str(), nullptr, 16);
    std::string word;
    while (words >> word && word != "|") {
        HEvent event;
        if (!readEvent(word, event))
            return false;
        frame.events.push_back(event);
    }
    // When the words run out before the second bar, word is not a bar, and the line is refused.
    if (word != "|")
        return false;
    while (words >> word) {
        // The range also guards the index into keys.
        if (!readNumber(word, 0, KEY_COUNT - 1, value))
            return false;
        frame.keys[value] = 1;
    }
    return true;
}

// Frame 3, playing 16 ms with digest 0xab while key 97 goes down and is held, becomes "3 play 16
// 00000000000000ab | d97 | 97". Both bars are written even with no events or keys.
std::string formatFrame(const HRecordedFrame& frame)
{
    char head[64];
    std::snprintf(head, sizeof head, "%ld %s %d %016" PRIx64 " |", frame.number, kindName(frame.kind),
                  frame.ms, frame.digest);
    std::string line = head;
    for (const HEvent& event : frame.events)
        line += " " + eventToken(event);
    line += " |";
    for (int key = 0; key < KEY_COUNT; key++)
        if (frame.keys[key])
            line += " " + std::to_string(key);
    return line;
}

HRecording& HRecording::ofThisRun()
{
    static HRecording recording;
    // Initialising this static runs openAsAsked just once, after the recording itself is
    // constructed.
    static const bool opened = (recording.openAsAsked(), true);
    (void)opened;
    return recording;
}

// A replay wins when both variables are set, and an empty variable counts as unset. With neither,
// the mode stays OFF and the seed is the clock's.
void HRecording::openAsAsked()
{
    seedValue = static_cast<unsigned>(std::time(nullptr));
    const char* replay = std::getenv("VALDRUN_REPLAY");
    const char* record = std::getenv("VALDRUN_RECORD");
    if (replay && *replay) {
        mode = Mode::REPLAY;
        file = replay;
        stream = std::fopen(replay, "r");
        if (!stream) {
            fail(std::strerror(errno));
            return;
        }
        std::string header;
        long seed = 0;
        lineNumber = 1;
        // The prefix is compared first, so substr never starts past the end of a short header.
        if (!readLine(header) || header.compare(0, std::strlen(HEADER), HEADER) != 0 ||
            !readNumber(header.substr(std::strlen(HEADER)), 0, 0xffffffffL, seed)) {
            fail("it is not a recording");
            return;
        }
        seedValue = static_cast<unsigned>(seed);
    } else if (record && *record) {
        file = record;
        stream = std::fopen(record, "w");
        if (!stream) {
            std::fprintf(stderr, "Unable to record to %s: %s\n", record, std::strerror(errno));
            return;
        }
        // Set only once the file is open: after a failure the mode stays OFF, and the note and
        // write calls do nothing.
        mode = Mode::RECORD;
        std::fprintf(stream, "%s%u\n", HEADER, seedValue);
        std::fflush(stream);
    }
}

// A last line without a newline still counts. False has two meanings, which nextFrame tells apart
// with feof.
bool HRecording::readLine(std::string& line)
{
    line.clear();
    int c;
    while ((c = std::fgetc(stream)) != EOF && c != '\n') {
        if (line.size() == MAX_LINE)
            return false;
        line += static_cast<char>(c);
    }
    return c != EOF || !line.empty();
}

HRecording::~HRecording()
{
    if (stream)
        std::fclose(stream);
}

// Ends the replay for good: with no stream, nextFrame returns false from then on.
void HRecording::fail(const char* what)
{
    HGivenFrame::playing = nullptr;
    std::fprintf(stderr, "Unable to replay %s: %s\n", file.c_str(), what);
    failed = true;
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

void HRecording::noteEvent(const HEvent& event)
{
    if (mode == Mode::RECORD)
        current.events.push_back(event);
}

// The whole array is copied, so the last call before writeFrame decides the frame's keys.
void HRecording::noteKeys(const unsigned char* keys)
{
    if (mode == Mode::RECORD)
        std::memcpy(current.keys, keys, sizeof current.keys);
}

void HRecording::writeFrame(HFrameKind kind, int ms, uint64_t digest)
{
    if (mode != Mode::RECORD || !stream)
        return;
    current.number = ++frames;
    current.kind = kind;
    // parseFrame refuses a dropped or ending frame with any other time than 0.
    current.ms = kind == HFrameKind::PLAY ? ms : 0;
    current.digest = digest;
    // Flushed every frame, so that a game that is killed leaves its frames so far.
    std::fprintf(stream, "%s\n", formatFrame(current).c_str());
    std::fflush(stream);
    current.events.clear();
    std::memset(current.keys, 0, sizeof current.keys);
}

void HRecording::stop()
{
    if (mode != Mode::RECORD)
        return;
    mode = Mode::OFF;
    if (stream)
        std::fclose(stream);
    stream = nullptr;
}

bool HRecording::nextFrame()
{
    if (!stream)
        return false;
    std::string line;
    const bool read = readLine(line);
    // Only a true end of file is a quiet end; a line too long goes on to the failure below.
    if (!read && std::feof(stream))
        return false;
    lineNumber++;
    // Numbers run from 1 without gaps: after frame 7 only frame 8 is taken, so a lost or doubled
    // line stops the replay.
    if (!read || !parseFrame(line, current) || current.number != frames + 1) {
        const std::string what = "line " + std::to_string(lineNumber) + " is not its next frame";
        fail(what.c_str());
        return false;
    }
    frames++;
    HGivenFrame::playing = &current;
    return true;
}

// Game and recording agree when both end at this frame or neither does.
bool HRecording::gameEnds(bool ended)
{
    if (ended == (current.kind == HFrameKind::END))
        return true;
    if (ended)
        std::fprintf(stderr, "Replay of %s: frame %ld ends the game, which the recording goes on playing\n",
                     file.c_str(), current.number);
    else
        std::fprintf(stderr, "Replay of %s: frame %ld ends the recording, but not the game\n", file.c_str(),
                     current.number);
    failed = true;
    return false;
}

bool HRecording::digestIs(uint64_t digest)
{
    if (digest == current.digest)
        return true;
    std::fprintf(stderr, "Replay of %s: frame %ld differs from the recording\n", file.c_str(),
                 current.number);
    failed = true;
    return false;
}

void HRecording::finishReplay()
{
    // Whatever set `failed` has already printed its message.
    if (failed)
        return;
    if (current.kind == HFrameKind::END)
        std::fprintf(stderr, "Replay of %s: %ld frames, as recorded\n", file.c_str(), frames);
    else  // a recording of a game that was killed holds the frames up to then
        std::fprintf(stderr, "Replay of %s: %ld frames, as recorded; the recording stops before the game's end\n",
                     file.c_str(), frames);
}
