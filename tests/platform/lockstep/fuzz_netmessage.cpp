// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: any bytes as a network duel's message, as the other game could send them.
// A message that is read is written back to the same bytes, and read again to the same message.
#include <cstdint>
#include <cstdlib>

#include "platform/lockstep/hnetmessage.h"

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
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
