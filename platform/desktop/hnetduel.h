// SPDX-License-Identifier: GPL-3.0-or-later
// A network duel on the desktop: the lockstep (platform/lockstep/hlockstep.h) over ENet, over
// UDP. VALDRUN_HOST=[PORT] makes a game the host, which waits for the other;
// VALDRUN_JOIN=HOST[:PORT] joins one, and VALDRUN_JOIN=[:PORT] (no host) the first host that
// answers on the local network: ENet asks by broadcast on the port, and a host that waits for
// its other player answers (one that plays has no room for another). Everything is said on
// standard error.
#pragma once

#include <memory>
#include <string>

#include <enet/enet.h>

#include "platform/hframeloop.h"
#include "platform/lockstep/hlockstep.h"

constexpr int NET_DEFAULT_PORT = 27960;

class HNetDuel : public HNetLink {
public:
    // The duel this run's environment asks for (VALDRUN_HOST or VALDRUN_JOIN), started: the
    // host listens, the guest asks to join; null when it asks for none, or when it cannot
    // start, which is said.
    static HNetDuel* startAsAsked();
    HNetDuel(const HNetDuel&) = delete;
    HNetDuel& operator=(const HNetDuel&) = delete;
    ~HNetDuel() override;

    // Plays the game's frames as the duel has them until the game is over, then its end:
    // true, with the end's status (1 where the two games differed). False when the other game
    // has gone, or never came, and the game is to go on at one keyboard.
    bool run(const HFrameSteps& steps, int& status);

    void send(const std::vector<uint8_t>& message) override;
    void release() override;
    void drop() override;
    void say(const std::string& sentence) override;

private:
    HNetDuel(bool host, ENetHost* enet, const std::string& where);
    void service(int waitMs);

    ENetHost*  enet;
    ENetPeer*  peer = nullptr;
    HLockstep  lockstep;
    bool       looking = false;  // asks the local network for a host, until one answers
};
