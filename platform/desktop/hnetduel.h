// SPDX-License-Identifier: GPL-3.0-or-later
// A network duel on the desktop: the lockstep (platform/lockstep/hlockstep.h) over ENet, over
// UDP, under a seal (hnetseal.h). VALDRUN_HOST=[PORT] makes a game the host, which waits for
// the other and says the join code to send it; VALDRUN_JOIN=HOST[:PORT][/CODE] joins one, and
// VALDRUN_JOIN=[:PORT] (no host) the first host that answers on the local network: ENet asks by
// broadcast on the port, and a host that waits for its other player answers (one that plays
// answers no one). A guest without the code is taken only from the host's local network.
//
// The host's door holds against strangers: a few peers at once, at most one from an address
// that has not finished ENet's connection, which gets no more than its two first answers; a
// peer that has not connected within a second, or not proved the code within three, is let go
// without a word; the strangers turned away are said at most once every ten seconds. Everything
// is said on standard error, and the network duel's sentences also on the descriptor named by
// VALDRUN_NOTIFY_FD, one a line, for the desktop's notifications.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <enet/enet.h>

#include "platform/desktop/hnetseal.h"
#include "platform/hframeloop.h"
#include "platform/lockstep/hlockstep.h"

constexpr int NET_DEFAULT_PORT   = 27960;
constexpr int NET_PEERS          = 8;      // peers the host's door holds at once
constexpr int NET_CONNECT_MS     = 1000;   // a peer finishes ENet's connection within this
constexpr int NET_DOOR_SAID_MS   = 10000;  // strangers turned away are said at most this often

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
    bool waitsAgain() const override { return host; }
    bool goneIsSealed() const override { return false; }

private:
    // One peer at the host's door, or the guest's one host: its seal, and since when it has
    // been there.
    struct Caller {
        std::unique_ptr<HNetSeal> seal;
        uint32_t                  since = 0;      // first seen, on this game's clock
        bool                      connected = false;
    };

    HNetDuel(bool host, ENetHost* enet, const std::string& where, const std::string& code);
    void service(int waitMs);
    void connect(ENetPeer* peer);
    void disconnect(ENetPeer* peer);
    void receive(ENetPeer* peer, const uint8_t* bytes, std::size_t size);
    void handshake(ENetPeer* peer, const uint8_t* bytes, std::size_t size);
    void turnAway(ENetPeer* from, HNetSeal::Step why);
    void turnedAwayBy(ENetPeer* from, HNetSeal::Step why);
    void letGo(ENetPeer* from, const std::string& sentence);
    void keepDoor();
    void knockAgain();
    Caller& caller(ENetPeer* peer) { return callers[peer - enet->peers]; }

    bool        host;
    ENetHost*   enet;
    std::string code;              // the join code: the host's, or the one the guest was given
    ENetPeer*   peer = nullptr;    // the other game of the duel, once its seal holds
    Caller      callers[NET_PEERS];
    HLockstep   lockstep;
    bool        looking = false;   // asks the local network for a host, until one answers
    ENetAddress hostAddress{};     // the guest's host, or the broadcast
    uint32_t    joinSince = 0;     // the guest began to join
    int         turnedAway = 0;    // strangers turned away since the door last spoke
    std::string doorSentence;      // the last of them that had a sentence of its own
    uint32_t    doorSpokeAt = 0;
    bool        doorSpoke = false;
};
