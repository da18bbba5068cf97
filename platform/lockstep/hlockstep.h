// SPDX-License-Identifier: GPL-3.0-or-later
// A duel between two machines, in lockstep: two games of the same build play the same frames,
// and only the players' keys cross the network. The lockstep is the same on every platform;
// the link between the two games is the platform's (ENet over UDP on the desktop, a WebRTC
// data channel between two pages), and hands it whole messages, in order.
//
// The host's frames are the network's: each takes the host's clock and the host player's keys,
// and runs on both machines once the guest's keys for it are there, the guest's as soon as it
// has them (several at once after a wait, drawn once). Every frame holds the host player's key
// changes first, then the guest player's, at most NET_MAX_KEYS of each: more wait for the next
// frames, in order. The host player flies the left ship and the guest the right one: whichever
// steering keys each presses become the keys of their own ship's control type (none while the
// computer flies it), and in the menu each changes only their own ship's choice; every other
// key (the menu's, the result's, Escape) acts on both machines; F1, resizes and a closed
// window stay on their own machine. A frame whose time was dropped on either machine (a window
// iconified, a tab hidden) is dropped on both. At the handshake the host draws a seed from its
// clock and both games seed their random numbers with it; every 60th frame the guest sends its
// digest, and two that differ stop both games with a message and status 1.
//
// A link silent for a second is said to be unsteady, and the duel waits; when the other game
// leaves (its player closed it, the connection dropped or stayed silent for ten seconds), this
// one says so and goes on as a game at one keyboard. While the other game is out of its
// player's sight the duel waits, and this one says so; after 30 seconds of that, this player's
// Escape leaves the network duel and plays on at one keyboard.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/hframeloop.h"
#include "platform/lockstep/hgivenframe.h"
#include "platform/lockstep/hnetmessage.h"

constexpr int NET_DIGEST_EVERY   = 60;    // frames between two digests compared
constexpr int NET_SEND_EVERY_MS  = 16;    // a packet at most this often, with every frame since
constexpr int NET_UNSTEADY_MS    = 1000;  // a link silent this long is said to be unsteady
constexpr int NET_SILENCE_MS     = 10000; // the other game gone when silent this long
constexpr int NET_HELLO_WAIT_MS  = 3000;  // a game that connects says who it is within this
constexpr int NET_MAX_AHEAD      = 600;   // frames the host defines ahead of the guest's keys
constexpr int NET_AWAY_SAID_MS   = 1000;  // the other game out of sight this long is said
constexpr int NET_AWAY_LEAVE_MS  = 30000; // and after this long its player may be left

// The release a network duel plays with and the number of its protocol, which a game that
// refuses another says: "Valdrun 1.0, protocol 2".
std::string netRelease();
// The build a network duel plays with: its release and protocol, processor and compiler; two
// games of different builds are refused. A page's build is never a desktop's.
std::string netBuild();

// The network between the two games, as the platform has it: one other game at a time.
class HNetLink {
public:
    virtual ~HNetLink() = default;
    // One whole message to the other game, delivered whole and in order, or not at all.
    virtual void send(const std::vector<uint8_t>& message) = 0;
    // Lets the other game go once what was sent to it is delivered (or a second has passed).
    virtual void release() = 0;
    // Lets the other game go at once.
    virtual void drop() = 0;
    // A sentence for the player.
    virtual void say(const std::string& sentence) = 0;
    // The keys that fire, as the player is told which ship is theirs.
    virtual std::string fireKeys() const { return "Left or Right Ctrl"; }
    // Whether a host whose guest goes before the duel's first frame waits for another: a
    // link that can bring one.
    virtual bool waitsAgain() const { return false; }
    // Whether the link's news that the other game has gone is that game's own (a page's
    // channel, which only the two pages speak on), or anyone's who knows its address (ENet's
    // disconnect), which the duel waits out as silence.
    virtual bool goneIsSealed() const { return true; }
};

class HLockstep {
public:
    enum class Pass { GOING, OVER, ALONE };
    enum class State { WAITING, PLAYING, ALONE, OVER };

    // clock: the machine's milliseconds, never going back but for wrapping around.
    // where: the duel's place, as the player would name it (an address, a page).
    HLockstep(bool host, HNetLink& link, uint32_t (*clock)(), std::string where);
    HLockstep(const HLockstep&) = delete;
    HLockstep& operator=(const HLockstep&) = delete;
    ~HLockstep();

    // The link's news: the other game is there, has sent a message, has gone.
    void connected();
    void received(const uint8_t* bytes, std::size_t size);
    void lost();
    // The link can bring no other game (it has said why): a game that waits goes on alone.
    void abandon();
    // The duel's place is known at last (a host found on the local network).
    void foundAt(const std::string& place) { where = place; }
    const std::string& place() const { return where; }
    State state() const { return stage; }

    // One pass of the game's loop: this machine's events, the frames that can run, a picture.
    // OVER: the game is over and its end has run (status holds the program's exit status);
    // ALONE: the other game has gone, or never came, and this one is to go on at one keyboard.
    Pass pass(const HFrameSteps& steps, bool seen);
    // How long the platform may wait for the link's news before the next pass.
    int  idleMs() const;

    int status = 0;

private:
    struct Frame {
        uint32_t             number = 0;
        int                  ms = 0;
        std::vector<HNetKey> hostKeys;
        std::vector<HNetKey> guestKeys;
        bool                 guestKnown = false;  // the guest's keys for it have come
    };

    void send(const HNetMessage& message);
    void handle(const HNetMessage& message);
    void peerGone(const char* sentence);
    void otherGone();
    void waitAgain();
    void refuse();
    void takeWindowEvents(const HFrameSteps& steps);
    void takeMyKeys(std::vector<HNetKey>& into);
    bool sideMayPress(const HFrameSteps& steps, int side, const HNetKey& key) const;
    void sayShip(const HFrameSteps& steps, bool joined);
    void checkSilence();
    bool playFrame(const HFrameSteps& steps, const Frame& frame, bool withLocal);
    void defineFrame(int ms);
    void sendFrames(bool now);
    void checkDigests();
    void otherSeen(bool seen);
    void checkAway();
    void leave();
    Pass finish(const HFrameSteps& steps);

    bool        host;
    HNetLink&   link;
    uint32_t  (*clock)();
    std::string where;
    bool        linked = false;              // the link has another game at its end
    State       stage = State::WAITING;
    bool        differ = false;              // the two games' digests differed
    bool        byeReceived = false;         // the other game has said its game is over
    int         escapeBy = -1;               // the side whose Escape is in the frame played
                                             // last, if any: host 0, guest 1
    int         endedBy = -1;                // the side whose Escape ended the game, if any
    uint32_t    helloBy = 0;                 // host: the clock by which a new game says HELLO
    uint32_t    heardAt = 0;                 // the clock at the other game's last message
    uint32_t    last = 0;                    // host: the clock at the last frame defined
    bool        ran = false;                 // the last pass played a frame of the duel
    bool        unsteady = false;            // the link's silence has been said
    bool        menuWas = false;             // the menu was shown after the last pass
    bool        joinedNow = false;           // the duel was joined since the last pass
    const char* goneSentence = nullptr;      // the other game has gone: what to say, once the
                                             // frames that came from it are played

    std::vector<HEvent>  localEvents;        // this machine's own: F1, resizes, a closed window
    std::vector<HNetKey> myKeys;             // the player's key changes not yet in a frame
    int                  pressedAs[KEY_COUNT];     // by this keyboard's key held, the key it
                                                   // became when it went down; -1 if none
    int                  pressed[KEY_COUNT] = {};  // how many keys held became each key
    HGivenFrame          given;              // the frame the game plays; its keys held are
                                             // both players'
    int                  heldBy[2][KEY_COUNT] = {};  // by host (0) and guest (1)

    std::deque<Frame>    frames;             // defined, not yet played here
    uint32_t             nextFrame = 1;      // the next frame the host defines
    uint32_t             played = 0;         // the last frame played here
    uint32_t             firstUnknown = 1;   // host: the first frame without the guest's keys
    std::vector<HNetFrame> outbox;           // frames or inputs not yet sent, from outFirst on
    uint32_t             outFirst = 1;
    uint32_t             lastSent = 0;       // the clock at the last packet
    bool                 guestSeen = true;   // the guest's window is seen (host)
    bool                 seenHere = true;    // this game's window is seen, at the last pass
    bool                 away = false;       // the other game is out of its player's sight,
    uint32_t             awaySince = 0;      // since then,
    int                  awaySaid = 0;       // and that has been said: 1 the wait, 2 the 30 s
    std::map<uint32_t, uint64_t> myDigests, theirDigests;
};
