// SPDX-License-Identifier: GPL-3.0-or-later
// A duel between two machines, in lockstep: two games of the same build play the same frames,
// and only the players' keys cross the network (ENet, over UDP). VALDRUN_HOST=[PORT] makes a
// game the host, which waits for the other; VALDRUN_JOIN=HOST[:PORT] joins one.
//
// The host's frames are the network's: each takes the host's clock and the host player's keys,
// and runs on both machines once the guest's keys for it are there, the guest's as soon as it
// has them (several at once after a wait, drawn once). Every frame holds the host player's key
// changes first, then the guest player's. The host player holds W A S D and Left Ctrl, the
// guest the arrow keys and Right Ctrl, whichever of the two each presses; every other key (the
// menu's, the result's, Escape) acts on both machines; F1, resizes and a closed window stay on
// their own machine. A frame whose time was dropped on either machine (a window iconified) is
// dropped on both. At the handshake the host draws a seed from its clock and both games seed
// their random numbers with it; every 60th frame the guest sends its digest, and two that
// differ stop both games with a message and status 1.
//
// When the other game leaves (its player closed it, the connection dropped or stayed silent
// for two seconds), this one says so and goes on as a game at one keyboard. Everything is said
// on standard error.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "platform/desktop/hgivenframe.h"
#include "platform/desktop/hnetmessage.h"
#include "platform/hframeloop.h"

constexpr int NET_DEFAULT_PORT   = 27960;
constexpr int NET_DIGEST_EVERY   = 60;    // frames between two digests compared
constexpr int NET_SEND_EVERY_MS  = 16;    // a packet at most this often, with every frame since
constexpr int NET_SILENCE_MS     = 2000;  // the other game gone when silent this long
constexpr int NET_MAX_AHEAD      = 600;   // frames the host defines ahead of the guest's keys

// The build a network duel plays with: its version, processor and compiler; two games of
// different builds are refused.
std::string netBuild();

// The key a player's key becomes in a network duel: the host's steering keys are W A S D and
// Left Ctrl, the guest's the arrows and Right Ctrl; other keys stay; -1 for F1, which stays on
// its machine.
int sideKey(bool host, int key);

class HNetDuel {
public:
    // The duel this run's environment asks for (VALDRUN_HOST or VALDRUN_JOIN), started: the
    // host listens, the guest asks to join; null when it asks for none, or when it cannot
    // start, which is said.
    static HNetDuel* startAsAsked();
    HNetDuel(const HNetDuel&) = delete;
    HNetDuel& operator=(const HNetDuel&) = delete;
    ~HNetDuel();

    // Plays the game's frames as the duel has them until the game is over, then its end:
    // true, with the end's status (1 where the two games differed). False when the other game
    // has gone, or never came, and the game is to go on at one keyboard.
    bool run(const HFrameSteps& steps, int& status);

private:
    struct Frame {
        uint32_t             number = 0;
        int                  ms = 0;
        std::vector<HNetKey> hostKeys;
        std::vector<HNetKey> guestKeys;
        bool                 guestKnown = false;  // the guest's keys for it have come
    };
    enum class State { WAITING, PLAYING, ALONE, OVER };

    HNetDuel(bool host, ENetHost* enet, const std::string& where);
    void send(const HNetMessage& message);
    void receive(int waitMs);
    void handle(const HNetMessage& message);
    void peerGone(const char* sentence);
    void refuse();
    void takeWindowEvents();
    bool playFrame(const HFrameSteps& steps, const Frame& frame, bool withLocal);
    void defineFrame(int ms);
    void sendFrames(bool now);
    void checkDigests();
    int  finish(const HFrameSteps& steps);

    bool        host;
    ENetHost*   enet;
    ENetPeer*   peer = nullptr;
    std::string where;                       // the port listened on, or the host joined
    State       state = State::WAITING;
    bool        differ = false;              // the two games' digests differed
    bool        byeReceived = false;         // the other game has said its game is over
    int         escapeBy = -1;               // the side whose Escape is in the frame played
                                             // last, if any: host 0, guest 1
    int         endedBy = -1;                // the side whose Escape ended the game, if any
    uint32_t    helloBy = 0;                 // host: SDL ticks by which a new game says HELLO
    uint32_t    heardAt = 0;                 // SDL ticks at the other game's last message
    const char* goneSentence = nullptr;      // the other game has gone: what to say, once the
                                             // frames that came from it are played

    std::vector<HEvent>  localEvents;        // this machine's own: F1, resizes, a closed window
    std::vector<HNetKey> myKeys;             // the player's key changes not yet in a frame
    int                  pressed[KEY_COUNT] = {};  // keys held on this keyboard, by the key
                                                   // they become
    HGivenFrame          given;              // the frame the game plays; its keys held are
                                             // both players'
    int                  heldBy[2][KEY_COUNT] = {};  // by host (0) and guest (1)

    std::deque<Frame>    frames;             // defined, not yet played here
    uint32_t             nextFrame = 1;      // the next frame the host defines
    uint32_t             played = 0;         // the last frame played here
    uint32_t             firstUnknown = 1;   // host: the first frame without the guest's keys
    std::vector<HNetFrame> outbox;           // frames or inputs not yet sent, from outFirst on
    uint32_t             outFirst = 1;
    uint32_t             lastSent = 0;       // SDL ticks at the last packet
    bool                 guestSeen = true;   // the guest's window is seen (host)
    std::map<uint32_t, uint64_t> myDigests, theirDigests;
};
