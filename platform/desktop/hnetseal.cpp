// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hnetseal.h"

#include <cstring>

#include "platform/lockstep/hlockstep.h"
#include "platform/lockstep/hnetmessage.h"

// Letters and digits that cannot be taken for one another when read out: 32 of them.
constexpr char CODE_LETTERS[] = "abcdefghijkmnpqrstuvwxyz23456789";
// crypto_kdf takes a context of exactly 8 bytes; the array's ninth holds the string's terminator.
// Both games must use the same context and key numbers, or the keys they derive differ.
constexpr char KEY_CONTEXT[crypto_kdf_CONTEXTBYTES + 1] = "VALDRUN1";
constexpr uint64_t HOST_TO_GUEST = 1, GUEST_TO_HOST = 2;  // the two keys' numbers
constexpr std::size_t MAX_RELEASE = 100;

std::string newJoinCode()
{
    std::string code;
    // The terminator counts in sizeof, so 1 is taken off: the index runs from 0 to 31.
    for (std::size_t i = 0; i < JOIN_CODE_LENGTH; i++)
        code += CODE_LETTERS[randombytes_uniform(sizeof CODE_LETTERS - 1)];
    return code;
}

bool isJoinCode(const std::string& code)
{
    // Capitals fail here, and so do l, o, 0 and 1, which the alphabet leaves out; a code typed by
    // hand must match it exactly.
    return code.size() == JOIN_CODE_LENGTH && code.find_first_not_of(CODE_LETTERS) == std::string::npos;
}

HNetSeal::HNetSeal(bool host, std::string code) : host(host), code(std::move(code))
{
    // The nonce is drawn once for the object's life, so a seal serves one handshake, and another
    // attempt needs a new seal.
    randombytes_buf(nonce, sizeof nonce);
}

HNetSeal::~HNetSeal()
{
    // sodium_memzero, because a plain memset just before the object dies may be optimized out.
    sodium_memzero(sendKey, sizeof sendKey);
    sodium_memzero(receiveKey, sizeof receiveKey);
}

std::vector<uint8_t> HNetSeal::join()
{
    // Goes out unsealed, as there are no keys yet. With a release of 5 characters: 1 type, 4
    // magic, 1 protocol, 1 length, 5 release, 24 nonce and 1 flag, 37 bytes.
    const std::string release = netRelease();
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(HSealType::JOIN)};
    for (int i = 0; i < 4; i++)
        bytes.push_back(static_cast<uint8_t>(NET_MAGIC >> (8 * i)));
    bytes.push_back(NET_PROTOCOL);
    bytes.push_back(static_cast<uint8_t>(release.size()));
    bytes.insert(bytes.end(), release.begin(), release.end());
    bytes.insert(bytes.end(), nonce, nonce + sizeof nonce);
    // Tells only whether there is a code; the code itself never travels.
    bytes.push_back(code.empty() ? 0 : 1);
    return bytes;
}

// The session's two keys, one each way: from the code and both nonces, so that no two
// handshakes share them, even with the same code.
void HNetSeal::deriveKeys(const uint8_t* guestNonce, const uint8_t* hostNonce, const std::string& joinCode)
{
    uint8_t codeKey[crypto_generichash_KEYBYTES];
    crypto_generichash(codeKey, sizeof codeKey, reinterpret_cast<const uint8_t*>(joinCode.data()),
                       joinCode.size(), nullptr, 0);
    uint8_t nonces[2 * SEAL_NONCE_BYTES];
    // The guest's nonce comes first on both sides, whoever calls: both games must hash the same 48
    // bytes in the same order.
    std::memcpy(nonces, guestNonce, SEAL_NONCE_BYTES);
    std::memcpy(nonces + SEAL_NONCE_BYTES, hostNonce, SEAL_NONCE_BYTES);
    uint8_t session[SEAL_KEY_BYTES];
    crypto_generichash(session, sizeof session, nonces, sizeof nonces, codeKey, sizeof codeKey);
    // The numbers swap with the role, so the host's sending key is the guest's receiving key. With
    // one key each way, a message sent back to its own sender fails the MAC.
    crypto_kdf_derive_from_key(sendKey, sizeof sendKey, host ? HOST_TO_GUEST : GUEST_TO_HOST, KEY_CONTEXT, session);
    crypto_kdf_derive_from_key(receiveKey, sizeof receiveKey, host ? GUEST_TO_HOST : HOST_TO_GUEST, KEY_CONTEXT,
                               session);
    sodium_memzero(codeKey, sizeof codeKey);
    sodium_memzero(session, sizeof session);
}

// The MAC of a message and its sequence number: libsodium's keyed BLAKE2b.
void HNetSeal::mac(const uint8_t* key, uint64_t sequence, const uint8_t* bytes, std::size_t size, uint8_t* tag) const
{
    // Written lowest byte first by shifts, so that both games hash the same 8 bytes whatever their
    // byte order.
    uint8_t number[8];
    for (int i = 0; i < 8; i++)
        number[i] = static_cast<uint8_t>(sequence >> (8 * i));
    crypto_generichash_state state;
    crypto_generichash_init(&state, key, SEAL_KEY_BYTES, SEAL_TAG_BYTES);
    crypto_generichash_update(&state, number, sizeof number);
    crypto_generichash_update(&state, bytes, size);
    crypto_generichash_final(&state, tag, SEAL_TAG_BYTES);
}

std::vector<uint8_t> HNetSeal::seal(const std::vector<uint8_t>& message)
{
    // The message stays readable and only gains its tag: 10 bytes leave as 26.
    std::vector<uint8_t> sealed = message;
    sealed.resize(message.size() + SEAL_TAG_BYTES);
    // The first message has number 0. Each sealed message uses up a number, so all of them must be
    // sent, and in the order they were sealed.
    mac(sendKey, sent++, message.data(), message.size(), sealed.data() + message.size());
    return sealed;
}

bool HNetSeal::unseal(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& message)
{
    if (!bytes || size < SEAL_TAG_BYTES)
        return false;
    const std::size_t length = size - SEAL_TAG_BYTES;
    uint8_t tag[SEAL_TAG_BYTES];
    // The number is not in the message but is this side's own count, so a repeated, skipped or
    // reordered message fails: after 0 and 1 are taken, a second copy of 1 is checked as 2.
    mac(receiveKey, received, bytes, length, tag);
    // Compares in constant time, so that the timing does not tell how many bytes of a tag matched.
    if (sodium_memcmp(tag, bytes + length, SEAL_TAG_BYTES) != 0)
        return false;
    // Counts only after the MAC holds; a message that fails leaves the count alone, and the
    // expected one can still be taken.
    received++;
    message.assign(bytes, bytes + length);
    return true;
}

std::vector<uint8_t> HNetSeal::turnAway(HSealRefusal why)
{
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(HSealType::TURN_AWAY), static_cast<uint8_t>(why)};
    if (why == HSealRefusal::BUILD) {
        const std::string release = netRelease();
        bytes.push_back(static_cast<uint8_t>(release.size()));
        bytes.insert(bytes.end(), release.begin(), release.end());
    }
    // Ends the handshake as well as writing the answer; the callers then return step as set here.
    step = why == HSealRefusal::BUILD ? Step::REFUSED_BUILD : Step::REFUSED_CODE;
    return bytes;
}

// A length byte and that many bytes of text, ending exactly at end when last.
static bool readText(const uint8_t*& at, const uint8_t* end, std::string& text)
{
    // The order matters: the length byte is read only once it is known to be there. A length of 5
    // with 4 bytes after it fails, and `at` then stays where it was.
    if (at >= end || *at > MAX_RELEASE || end - at - 1 < *at)
        return false;
    text.assign(reinterpret_cast<const char*>(at + 1), *at);
    at += 1 + *at;
    return true;
}

HNetSeal::Step HNetSeal::take(const uint8_t* bytes, std::size_t size, bool codeless, std::vector<uint8_t>& answer)
{
    answer.clear();
    // Only for a handshake still going. A call after OPEN would turn the step to STRANGE, so later
    // sealed messages go to unseal instead.
    if (step != Step::GOING || !bytes || size == 0)
        return step = Step::STRANGE;
    const auto type = static_cast<HSealType>(bytes[0]);
    if (host && type == HSealType::JOIN && !challenged)
        return challenge(bytes, size, codeless, answer);
    if (host && type == HSealType::PROOF && challenged)
        return admit(bytes, size, answer);
    if (!host && type == HSealType::CHALLENGE && !challenged && size == 1 + SEAL_NONCE_BYTES) {
        // The keys must exist before the PROOF is sealed; its tag is what shows that the guest has
        // the code.
        deriveKeys(nonce, bytes + 1, code);
        challenged = true;
        answer = seal({static_cast<uint8_t>(HSealType::PROOF)});
        return step;
    }
    std::vector<uint8_t> opened;
    // ADMIT counts only with a good MAC, so the host too must have derived the same keys before
    // the guest opens.
    if (!host && type == HSealType::ADMIT && challenged && unseal(bytes, size, opened) && opened.size() == 1)
        return step = Step::OPEN;
    if (!host && type == HSealType::TURN_AWAY)
        return refused(bytes, size);
    return step = Step::STRANGE;
}

// The host reads a guest's JOIN: its release and protocol, then its nonce and whether it has
// a code; it challenges a guest it may take, and turns away another.
HNetSeal::Step HNetSeal::challenge(const uint8_t* bytes, std::size_t size, bool codeless, std::vector<uint8_t>& answer)
{
    const uint8_t* at = bytes + 1;
    const uint8_t* end = bytes + size;
    uint32_t magic = 0;
    // A message cut short within the magic ends the loop early with nothing left, and the test
    // below refuses it.
    for (int i = 0; i < 4 && at < end; i++)
        magic |= static_cast<uint32_t>(*at++) << (8 * i);
    if (magic != NET_MAGIC || end - at < 1)
        return step = Step::STRANGE;
    const uint8_t protocol = *at++;
    std::string release;
    // Exactly 25 bytes must remain, nonce and flag; that is checked before the flag is read.
    const bool whole = readText(at, end, release) && end - at == static_cast<long>(SEAL_NONCE_BYTES) + 1 &&
                       at[SEAL_NONCE_BYTES] <= 1;
    if (!whole && protocol == NET_PROTOCOL)
        return step = Step::STRANGE;
    theirs = whole ? release : "protocol " + std::to_string(protocol);  // another protocol's may read otherwise
    if (!whole || protocol != NET_PROTOCOL || release != netRelease()) {
        answer = turnAway(HSealRefusal::BUILD);
        return step;
    }
    const bool hasCode = at[SEAL_NONCE_BYTES] == 1;
    if (!hasCode && !codeless) {
        answer = turnAway(HSealRefusal::CODE);
        return step;
    }
    // A wrong code goes unnoticed here: it only gives the two games different keys, which admit
    // finds out.
    deriveKeys(at, nonce, hasCode ? code : std::string());
    challenged = true;
    answer = {static_cast<uint8_t>(HSealType::CHALLENGE)};
    answer.insert(answer.end(), nonce, nonce + sizeof nonce);
    return step;
}

// The host checks the guest's PROOF: the seal holds, or the guest does not know the code.
HNetSeal::Step HNetSeal::admit(const uint8_t* bytes, std::size_t size, std::vector<uint8_t>& answer)
{
    std::vector<uint8_t> opened;
    // The step leaves GOING on failure, so a guest has one try at the code for each seal.
    if (!unseal(bytes, size, opened) || opened.size() != 1) {
        answer = turnAway(HSealRefusal::CODE);
        return step;
    }
    answer = seal({static_cast<uint8_t>(HSealType::ADMIT)});
    return step = Step::OPEN;
}

// The guest reads why its host turned it away.
HNetSeal::Step HNetSeal::refused(const uint8_t* bytes, std::size_t size)
{
    if (size == 2 && bytes[1] == static_cast<uint8_t>(HSealRefusal::CODE))
        return step = Step::REFUSED_CODE;
    if (size <= 2 || bytes[1] != static_cast<uint8_t>(HSealRefusal::BUILD))
        return step = Step::STRANGE;
    const uint8_t* at = bytes + 2;
    // readText moves `at`, so the second test refuses bytes left over after the release.
    return step = readText(at, bytes + size, theirs) && at == bytes + size ? Step::REFUSED_BUILD : Step::STRANGE;
}
