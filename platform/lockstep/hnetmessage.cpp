// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lockstep/hnetmessage.h"

#include "platform/hkeys.h"

namespace {

// Turns a duel's messages into bytes and back. encodeMessage appends the fields to a Writer in a
// fixed order and decodeMessage takes them from a Reader in that same order, so a field added or
// moved in one must change in the other. Both apply the same limits, and a failure shows as an
// empty vector on one side and false on the other. A sender with many frames asks framesThatFit
// first how many go into one message.
class Writer {
public:
    void byte(uint8_t value) { bytes.push_back(value); }
    void number(uint64_t value, int size)
    {
        // Lowest byte first: 0x1234 in two bytes goes out as 0x34, 0x12. Bits above size bytes are
        // dropped, so callers keep values within their field.
        for (int i = 0; i < size; i++)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    std::vector<uint8_t> bytes;
};

class Reader {
public:
    Reader(const uint8_t* start, std::size_t size) : at(start), end(start + size) {}
    bool number(uint64_t& value, int size)
    {
        // Checked before any byte is taken: a short field leaves both value and the position as
        // they were.
        if (end - at < size)
            return false;
        value = 0;
        for (int i = 0; i < size; i++)
            value |= static_cast<uint64_t>(*at++) << (8 * i);
        return true;
    }
    bool text(std::string& value)
    {
        uint64_t length = 0;
        // The length byte comes from the other game, so it is held against the limit and the bytes
        // left before the text is copied.
        if (!number(length, 1) || length > NET_MAX_BUILD || end - at < static_cast<long>(length))
            return false;
        value.assign(reinterpret_cast<const char*>(at), length);
        at += length;
        return true;
    }
    bool done() const { return at == end; }

private:
    const uint8_t* at;
    const uint8_t* end;
};

// These limits also make the narrow fields enough: 60000 ms and 1024 frames fit two bytes, 32 keys
// fit one.
bool validFrames(const std::vector<HNetFrame>& frames)
{
    if (frames.empty() || frames.size() > NET_MAX_FRAMES)
        return false;
    for (const HNetFrame& frame : frames) {
        if (frame.ms < 0 || frame.ms > NET_MAX_FRAME_MS || frame.keys.size() > NET_MAX_KEYS)
            return false;
        for (const HNetKey& key : frame.keys)
            if (key.key < 0 || key.key >= KEY_COUNT)
                return false;
    }
    return true;
}

// framesThatFit counts with these sizes, so they must follow what encodeMessage writes.
constexpr std::size_t FRAMES_HEADER_BYTES = 1 + 4 + 2;  // type, first, count
constexpr std::size_t FRAME_BYTES = 2 + 1;              // ms, key count
constexpr std::size_t KEY_BYTES = 2;

}  // namespace

std::size_t framesThatFit(const std::vector<HNetFrame>& frames, std::size_t first)
{
    std::size_t bytes = FRAMES_HEADER_BYTES;
    std::size_t count = 0;
    for (std::size_t i = first; i < frames.size() && count < NET_MAX_FRAMES; i++, count++) {
        bytes += FRAME_BYTES + KEY_BYTES * frames[i].keys.size();
        // The first frame counts whatever its size, so a sender always moves on. Frames of 32 keys
        // take 67 bytes each: 244 fit (16355 bytes), and the 245th would pass 16384.
        if (bytes > NET_MAX_MESSAGE && count > 0)
            break;
    }
    return count;
}

std::vector<uint8_t> encodeMessage(const HNetMessage& message)
{
    Writer out;
    out.byte(static_cast<uint8_t>(message.type));
    switch (message.type) {
    case HNetType::HELLO:
        out.number(NET_MAGIC, 4);
        out.byte(NET_PROTOCOL);
        [[fallthrough]];
    case HNetType::REFUSE:
        if (message.build.size() > NET_MAX_BUILD)
            return {};
        out.byte(static_cast<uint8_t>(message.build.size()));
        out.bytes.insert(out.bytes.end(), message.build.begin(), message.build.end());
        break;
    case HNetType::WELCOME:
        out.number(message.seed, 4);
        break;
    case HNetType::FRAMES:
    case HNetType::INPUTS:
        if (!validFrames(message.frames))
            return {};
        out.number(message.first, 4);
        out.number(message.frames.size(), 2);
        for (const HNetFrame& frame : message.frames) {
            out.number(static_cast<uint64_t>(frame.ms), 2);
            out.byte(static_cast<uint8_t>(frame.keys.size()));
            // The top bit says down and the lower 15 hold the key: key 5 going down is 0x8005.
            for (const HNetKey& key : frame.keys)
                out.number(static_cast<uint64_t>(key.key) | (key.down ? 0x8000u : 0u), 2);
        }
        break;
    case HNetType::DIGEST:
        out.number(message.first, 4);
        out.number(message.digest, 8);
        break;
    case HNetType::BYE:
        out.byte(static_cast<uint8_t>(message.bye));
        break;
    default:
        return {};
    }
    // Frames can each be valid and still be too much together: 1024 of 32 keys would take 68615
    // bytes.
    if (out.bytes.size() > NET_MAX_MESSAGE)
        return {};
    return out.bytes;
}

bool decodeMessage(const uint8_t* bytes, std::size_t size, HNetMessage& message)
{
    if (!bytes || size == 0 || size > NET_MAX_MESSAGE)
        return false;
    // Clears what an earlier message left. After a false return some fields may already be filled,
    // so the message is not to be used.
    message = HNetMessage{};
    Reader in(bytes + 1, size - 1);
    uint64_t a = 0, b = 0;
    message.type = static_cast<HNetType>(bytes[0]);
    switch (message.type) {
    case HNetType::HELLO:
        // Another protocol number fails here, before the build's text is read.
        if (!in.number(a, 4) || a != NET_MAGIC || !in.number(b, 1) || b != NET_PROTOCOL)
            return false;
        [[fallthrough]];
    case HNetType::REFUSE:
        if (!in.text(message.build))
            return false;
        break;
    case HNetType::WELCOME:
        if (!in.number(a, 4))
            return false;
        message.seed = static_cast<uint32_t>(a);
        break;
    case HNetType::FRAMES:
    case HNetType::INPUTS: {
        uint64_t count = 0;
        if (!in.number(a, 4) || a == 0 || !in.number(count, 2) || count == 0 || count > NET_MAX_FRAMES)
            return false;
        // Stored before the loop, which reuses a for each frame's time and keys.
        message.first = static_cast<uint32_t>(a);
        message.frames.resize(count);
        for (HNetFrame& frame : message.frames) {
            uint64_t keys = 0;
            if (!in.number(a, 2) || a > NET_MAX_FRAME_MS || !in.number(keys, 1) || keys > NET_MAX_KEYS)
                return false;
            frame.ms = static_cast<int>(a);
            frame.keys.resize(keys);
            for (HNetKey& key : frame.keys) {
                if (!in.number(a, 2) || (a & 0x7fff) >= KEY_COUNT)
                    return false;
                key.key = static_cast<int>(a & 0x7fff);
                key.down = a & 0x8000;
            }
        }
        break;
    }
    case HNetType::DIGEST:
        if (!in.number(a, 4) || !in.number(message.digest, 8))
            return false;
        message.first = static_cast<uint32_t>(a);
        break;
    case HNetType::BYE:
        // Checked as a number before the cast, so that bye only ever holds one of the named
        // values.
        if (!in.number(a, 1) || a < static_cast<uint8_t>(HNetBye::END) || a > static_cast<uint8_t>(HNetBye::DIFFER))
            return false;
        message.bye = static_cast<HNetBye>(a);
        break;
    default:
        return false;
    }
    // Bytes left over after the last field refuse the whole message.
    return in.done();
}
