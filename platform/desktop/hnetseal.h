// SPDX-License-Identifier: GPL-3.0-or-later
// The seal on a desktop network duel's link: before the lockstep hears a word of the other
// game, the guest proves that it knows the host's join code, and both derive the duel's keys
// from the code and fresh random nonces of both, with libsodium. From then on every message
// carries a MAC over itself and its sequence number on its way; one that fails is dropped.
//
//   JOIN       guest: the magic, the protocol, its release, its nonce, whether it has a code
//   CHALLENGE  host: its nonce
//   PROOF      guest: its first sealed message, empty
//   ADMIT      host: its first sealed message, empty
//   TURN_AWAY  host: why, and for another build its own release and protocol
//
// A guest without a code joins with the code "", which the host takes only where its link
// vouches for the other game (a game on its local network).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sodium.h>

constexpr std::size_t JOIN_CODE_LENGTH = 16;          // characters, 5 random bits each
constexpr std::size_t SEAL_NONCE_BYTES = 24;
constexpr std::size_t SEAL_KEY_BYTES   = crypto_kdf_KEYBYTES;
constexpr std::size_t SEAL_TAG_BYTES   = crypto_generichash_BYTES_MIN;  // 16: the MAC's

enum class HSealType : uint8_t { JOIN = 0x21, CHALLENGE, PROOF, ADMIT, TURN_AWAY };
enum class HSealRefusal : uint8_t { BUILD = 1, CODE };

// A new join code: 16 letters and digits, 80 random bits.
std::string newJoinCode();
// Whether code is one that newJoinCode could make.
bool isJoinCode(const std::string& code);

class HNetSeal {
public:
    enum class Step {
        GOING,          // the handshake goes on
        OPEN,           // the seal holds: every message from now on is sealed
        REFUSED_BUILD,  // another release or protocol: `theirs` names it
        REFUSED_CODE,   // the guest does not know the host's code (or gave none where it must)
        STRANGE,        // not a Valdrun network duel, or not its step now
    };

    // host: this game hosts; code: the host's join code, or the one the guest was given
    // ("" for none).
    HNetSeal(bool host, std::string code);
    HNetSeal(const HNetSeal&) = delete;
    HNetSeal& operator=(const HNetSeal&) = delete;
    ~HNetSeal();

    // The guest's first message.
    std::vector<uint8_t> join();
    // The other game's next message of the handshake; answer holds what to send it back, if
    // anything. codeless: the host may take a guest without a code.
    Step take(const uint8_t* bytes, std::size_t size, bool codeless, std::vector<uint8_t>& answer);
    bool open() const { return step == Step::OPEN; }

    // A message on its way, sealed; and one that came, opened: false, and nothing kept, for
    // one whose MAC fails.
    std::vector<uint8_t> seal(const std::vector<uint8_t>& message);
    bool unseal(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& message);

    std::string theirs;  // REFUSED_BUILD: the other game's release and protocol

private:
    Step challenge(const uint8_t* bytes, std::size_t size, bool codeless, std::vector<uint8_t>& answer);
    Step admit(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& answer);
    Step refused(const uint8_t* bytes, std::size_t size);
    std::vector<uint8_t> turnAway(HSealRefusal why);
    void deriveKeys(const uint8_t* guestNonce, const uint8_t* hostNonce, const std::string& code);
    void mac(const uint8_t* key, uint64_t sequence, const uint8_t* bytes, std::size_t size, uint8_t* tag) const;

    bool        host;
    std::string code;
    Step        step = Step::GOING;
    bool        challenged = false;  // host: a CHALLENGE has gone out; guest: one came
    uint8_t     nonce[SEAL_NONCE_BYTES] = {};
    uint8_t     sendKey[SEAL_KEY_BYTES] = {};
    uint8_t     receiveKey[SEAL_KEY_BYTES] = {};
    uint64_t    sent = 0;      // sealed messages sent, the next one's sequence number
    uint64_t    received = 0;  // sealed messages taken
};
