// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a network duel's message, as the other game could send them.
// A message that is read is written back to the same bytes, and read again to the same message.
// The same bytes as the first words of a stranger at a desktop host's door, and as a host's
// answer to a guest: the seal takes them without harm, and answers a stranger at most once.
#include <cstdint>
#include <cstdlib>

#include "platform/desktop/hnetseal.h"
#include "platform/hevents.h"
#include "platform/lockstep/hnetmessage.h"

// The lockstep's events, which the seal never asks for.
bool nextEvent(HEvent&)
{
    return false;
}

static bool sameMessage(const HNetMessage& a, const HNetMessage& b)
{
    if (a.type != b.type || a.build != b.build || a.seed != b.seed || a.first != b.first ||
        a.digest != b.digest || a.bye != b.bye || a.frames.size() != b.frames.size())
        return false;
    for (std::size_t i = 0; i < a.frames.size(); i++) {
        if (a.frames[i].ms != b.frames[i].ms || a.frames[i].keys.size() != b.frames[i].keys.size())
            return false;
        for (std::size_t k = 0; k < a.frames[i].keys.size(); k++)
            if (a.frames[i].keys[k].key != b.frames[i].keys[k].key ||
                a.frames[i].keys[k].down != b.frames[i].keys[k].down)
                return false;
    }
    return true;
}

static void sealTakes(const std::uint8_t* data, std::size_t size)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        std::abort();
    std::vector<std::uint8_t> answer;
    for (bool codeless : {false, true}) {
        HNetSeal host(true, "abcdefghijkmnpqr");
        const HNetSeal::Step step = host.take(data, size, codeless, answer);
        if (step == HNetSeal::Step::OPEN || answer.size() > 1 + SEAL_NONCE_BYTES + 1 + 255)
            std::abort();  // no stranger's first words open the seal
    }
    HNetSeal guest(false, "");
    guest.join();
    if (guest.take(data, size, false, answer) == HNetSeal::Step::OPEN)
        std::abort();  // nor admit a guest that was never challenged
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sealTakes(data, size);
    HNetMessage message;
    if (!decodeMessage(data, size, message))
        return 0;
    const std::vector<std::uint8_t> bytes = encodeMessage(message);
    HNetMessage again;
    if (bytes.size() != size || !std::equal(bytes.begin(), bytes.end(), data) ||
        !decodeMessage(bytes.data(), bytes.size(), again) || !sameMessage(message, again))
        std::abort();
    return 0;
}
