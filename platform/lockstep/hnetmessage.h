// SPDX-License-Identifier: GPL-3.0-or-later
// The messages of a network duel: what two games of the same build tell each other, one ENet
// packet each. A message is a type byte and its fields, little-endian. Every message is read
// whole and checked against these limits; anything else is refused, never half read.
//
//   HELLO    the guest's build (a length byte and its text), after the magic and protocol
//   WELCOME  the seed both games draw their random numbers from
//   REFUSE   the host's release and protocol, to a guest of another build
//   FRAMES   from the host: the frames from `first` on, each its milliseconds (0: the time
//            was dropped) and the host player's key changes
//   INPUTS   from the guest: for the same frames, the guest player's key changes, and in
//            `ms` 1 while the guest's window is seen, 0 while it is not
//   DIGEST   a game's digest after frame `first`
//   BYE      the sender's game is over (END), its player left (LEFT), or the two games
//            differ (DIFFER)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class HNetType : uint8_t { HELLO = 1, WELCOME, REFUSE, FRAMES, INPUTS, DIGEST, BYE };
enum class HNetBye : uint8_t { END = 1, LEFT, DIFFER };

constexpr uint32_t    NET_MAGIC          = 0x4e524456;  // "VDRN"
constexpr uint8_t     NET_PROTOCOL       = 2;
constexpr std::size_t NET_MAX_MESSAGE    = 16384;       // bytes; a larger packet is refused
constexpr std::size_t NET_MAX_FRAMES     = 1024;        // frames in one FRAMES or INPUTS
constexpr std::size_t NET_MAX_KEYS       = 32;          // key changes in one frame
constexpr std::size_t NET_MAX_BUILD      = 200;         // characters of a build's name
constexpr int         NET_MAX_FRAME_MS   = 60000;

struct HNetKey {
    int  key  = 0;      // the game's symbol, below KEY_COUNT
    bool down = false;  // went down, or went up
};

struct HNetFrame {
    int                  ms = 0;
    std::vector<HNetKey> keys;
};

struct HNetMessage {
    HNetType               type = HNetType::BYE;
    std::string            build;        // HELLO, REFUSE
    uint32_t               seed  = 0;    // WELCOME
    uint32_t               first = 0;    // FRAMES, INPUTS: the first frame's number (from 1);
                                         // DIGEST: the frame's
    std::vector<HNetFrame> frames;       // FRAMES, INPUTS
    uint64_t               digest = 0;   // DIGEST
    HNetBye                bye = HNetBye::END;  // BYE
};

// The message's bytes; empty for one beyond the limits.
std::vector<uint8_t> encodeMessage(const HNetMessage& message);
// How many of frames, from first on, one FRAMES or INPUTS message holds within the limits
// (at least one, while there are any).
std::size_t framesThatFit(const std::vector<HNetFrame>& frames, std::size_t first);
// Reads exactly one whole message within the limits; false for anything else.
bool decodeMessage(const uint8_t* bytes, std::size_t size, HNetMessage& message);
