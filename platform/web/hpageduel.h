// SPDX-License-Identifier: GPL-3.0-or-later
// A network duel between two pages: the lockstep (platform/lockstep/hlockstep.h) over a WebRTC
// data channel, reliable and in order, which the page's script opens (platform/web/duel.js):
// the page that made the room hosts, the page that opened its link joins. The link's news
// waits in the script until a frame takes it, so that nothing of the duel runs between frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/hframeloop.h"
#include "platform/lockstep/hlockstep.h"

class HPageDuel : public HNetLink {
public:
    // The duel the page asks this run for, begun; null when it asks for none.
    static HPageDuel* startAsAsked(uint32_t (*clock)());
    HPageDuel(const HPageDuel&) = delete;
    HPageDuel& operator=(const HPageDuel&) = delete;

    // One pass of the game's loop, with the news that came since the last.
    HLockstep::Pass pass(const HFrameSteps& steps, bool seen);
    int status() const { return lockstep.status; }

    void send(const std::vector<uint8_t>& message) override;
    void release() override;
    void drop() override;
    void say(const std::string& sentence) override;
    std::string fireKeys() const override { return "Left or Right Ctrl or Space"; }

private:
    HPageDuel(bool host, uint32_t (*clock)(), const std::string& where);

    HLockstep lockstep;
    uint8_t   inbox[NET_MAX_MESSAGE + 1];  // one message at a time; a longer one is refused
};
