// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/lockstep/hlockstep.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iterator>
#include <utility>

#ifndef VALDRUN_RELEASE
#define VALDRUN_RELEASE "Valdrun"
#endif
#ifndef VALDRUN_PLATFORM
#define VALDRUN_PLATFORM "unknown"
#endif

constexpr const char* NO_ANSWER = "No network duel answers at this address; the game goes on at one keyboard";
constexpr const char* LEFT      = "The other player has left the network duel; the game goes on at one keyboard";
constexpr const char* SILENT    = "The other game is silent; the network duel ends and the game goes on at one keyboard";
constexpr const char* STRANGE   = "The other game sent what a network duel does not; it ends, and the game goes on at one keyboard";
constexpr const char* AWAY      = "The other player's game is out of sight; the network duel waits";
constexpr const char* AWAY_LONG = "The other player has been away for 30 seconds; Escape leaves the network duel";
constexpr const char* BACK      = "The other player is back; the network duel goes on";
constexpr const char* YOU_LEFT  = "You have left the network duel; the game goes on at one keyboard";
constexpr const char* UNSTEADY  = "The link to the other game is unsteady; the network duel waits";
constexpr const char* STEADY    = "The link is steady again; the network duel goes on";
constexpr const char* UNSENT    = "This game made a message that a network duel cannot carry; it ends, and the game goes on at one keyboard";

std::string netRelease()
{
    return VALDRUN_RELEASE ", protocol " + std::to_string(NET_PROTOCOL);
}

std::string netBuild()
{
    return netRelease() + ", " VALDRUN_PLATFORM;
}

// A sentence for the player, made as printf makes it.
__attribute__((format(printf, 2, 3))) static void sayTo(HNetLink& link, const char* format, ...)
{
    char sentence[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(sentence, sizeof sentence, format, arguments);
    va_end(arguments);
    link.say(sentence);
}

HLockstep::HLockstep(bool host, HNetLink& link, uint32_t (*clock)(), std::string where)
    : host(host), link(link), clock(clock), where(std::move(where)), last(clock())
{
    std::fill(std::begin(pressedAs), std::end(pressedAs), -1);
}

HLockstep::~HLockstep()
{
    if (HGivenFrame::playing == &given)
        HGivenFrame::playing = nullptr;
}

void HLockstep::send(const HNetMessage& message)
{
    if (!linked)
        return;
    const std::vector<uint8_t> bytes = encodeMessage(message);
    if (bytes.empty())
        return peerGone(UNSENT);  // the other game would miss it and play another game
    link.send(bytes);
}

void HLockstep::peerGone(const char* sentence)
{
    if (stage == State::ALONE || stage == State::OVER)
        return;
    link.say(sentence);
    if (linked)
        link.drop();
    linked = false;
    stage = State::ALONE;
}

void HLockstep::connected()
{
    if (stage != State::WAITING)
        return;
    linked = true;
    helloBy = clock() + NET_HELLO_WAIT_MS;
    if (!host) {
        HNetMessage hello;
        hello.type = HNetType::HELLO;
        hello.build = netBuild();
        send(hello);
    }
}

void HLockstep::lost()
{
    if (stage == State::WAITING && !host) {
        linked = false;
        return peerGone(NO_ANSWER);
    }
    if (!linked)
        return;
    linked = false;
    if (byeReceived || link.goneIsSealed())
        otherGone();
}

// The other game has gone from the duel: this one plays what came from it, then goes on
// alone; a host waits again where its guest went before the duel's first frame, and its link
// can bring another.
void HLockstep::otherGone()
{
    if (stage != State::PLAYING)
        return;
    if (host && firstUnknown == 1 && link.waitsAgain())
        return waitAgain();
    goneSentence = byeReceived ? LEFT : SILENT;
}

void HLockstep::waitAgain()
{
    stage = State::WAITING;
    frames.clear();
    outbox.clear();
    nextFrame = firstUnknown = outFirst = 1;
    myDigests.clear();
    theirDigests.clear();
    byeReceived = unsteady = joinedNow = away = false;
    awaySaid = 0;
    guestSeen = true;
    sayTo(link, "Waiting for the other player on port %s", where.c_str());
}

void HLockstep::abandon()
{
    if (stage != State::WAITING)
        return lost();
    linked = false;
    stage = State::ALONE;
}

void HLockstep::received(const uint8_t* bytes, std::size_t size)
{
    if (!linked || stage == State::ALONE || stage == State::OVER)
        return;
    HNetMessage message;
    if (!decodeMessage(bytes, size, message))
        return refuse();
    heardAt = clock();
    if (unsteady && stage == State::PLAYING) {
        link.say(STEADY);
        unsteady = false;
    }
    handle(message);
}

// A message that is not one of Valdrun's, or not one for now.
void HLockstep::refuse()
{
    if (host && stage == State::WAITING) {
        link.say("A game that is not a Valdrun network duel tried to join; it was refused");
        link.drop();
        linked = false;
        return;
    }
    peerGone(STRANGE);
}

void HLockstep::handle(const HNetMessage& message)
{
    switch (message.type) {
    case HNetType::HELLO:
        if (!host || stage != State::WAITING)
            return refuse();
        if (message.build != netBuild()) {
            sayTo(link, "A game of another build (%s) asked to join; it was refused", message.build.c_str());
            HNetMessage refusal;
            refusal.type = HNetType::REFUSE;
            refusal.build = netRelease();
            send(refusal);
            link.release();
            linked = false;
            return;
        }
        {
            HNetMessage welcome;
            welcome.type = HNetType::WELCOME;
            welcome.seed = static_cast<uint32_t>(std::time(nullptr));
            send(welcome);
            std::srand(welcome.seed);
            stage = State::PLAYING;
            heardAt = clock();
            link.say("The other player has joined: the network duel begins");
            joinedNow = true;
        }
        return;
    case HNetType::WELCOME:
        if (host || stage != State::WAITING)
            return refuse();
        std::srand(message.seed);
        stage = State::PLAYING;
        heardAt = clock();
        sayTo(link, "Joined the network duel at %s", where.c_str());
        joinedNow = true;
        return;
    case HNetType::REFUSE:
        if (host || stage != State::WAITING)
            return refuse();
        sayTo(link, "The host at %s plays another build (%s, this is %s); the game goes on at one keyboard",
              where.c_str(), message.build.c_str(), netBuild().c_str());
        link.drop();
        linked = false;
        stage = State::ALONE;
        return;
    case HNetType::FRAMES:
        if (host || stage != State::PLAYING || message.first != nextFrame)
            return refuse();
        for (const HNetFrame& sent : message.frames) {
            Frame frame;
            frame.number = nextFrame++;
            frame.ms = sent.ms;
            frame.hostKeys = sent.keys;
            frames.push_back(frame);
            // A frame whose time was dropped while this window is seen: the host's is not.
            if (seenHere)
                otherSeen(sent.ms != 0);
        }
        return;
    case HNetType::INPUTS: {
        if (!host || stage != State::PLAYING || frames.empty() || message.first != firstUnknown ||
            message.first + message.frames.size() > nextFrame)
            return refuse();
        for (const HNetFrame& sent : message.frames) {
            Frame& frame = frames[firstUnknown - frames.front().number];
            frame.guestKeys = sent.keys;
            frame.guestKnown = true;
            firstUnknown++;
            guestSeen = sent.ms != 0;
            otherSeen(guestSeen);
        }
        return;
    }
    case HNetType::DIGEST:
        if (!host || stage != State::PLAYING || message.first % NET_DIGEST_EVERY != 0 ||
            theirDigests.size() > NET_MAX_AHEAD)
            return refuse();
        theirDigests[message.first] = message.digest;
        return;
    case HNetType::BYE:
        if (message.bye == HNetBye::DIFFER) {
            link.say("The two games differ; the network duel stops");
            differ = true;
        }
        byeReceived = true;
        return;
    }
}

// The other game's window as its frames or keys tell: a change lasting a second is said.
void HLockstep::otherSeen(bool seen)
{
    if (seen) {
        if (awaySaid)
            link.say(BACK);
        away = false;
        awaySaid = 0;
    } else if (!away) {
        away = true;
        awaySince = clock();
    }
}

void HLockstep::checkAway()
{
    if (!away || stage != State::PLAYING)
        return;
    const uint32_t awayMs = clock() - awaySince;
    if (awaySaid < 1 && awayMs >= NET_AWAY_SAID_MS) {
        link.say(AWAY);
        awaySaid = 1;
    }
    if (awaySaid < 2 && awayMs >= NET_AWAY_LEAVE_MS) {
        link.say(AWAY_LONG);
        awaySaid = 2;
    }
}

// This player leaves a network duel whose other player has been away too long.
void HLockstep::leave()
{
    HNetMessage bye;
    bye.type = HNetType::BYE;
    bye.bye = HNetBye::LEFT;
    send(bye);
    link.say(YOU_LEFT);
    link.release();
    linked = false;
    stage = State::ALONE;
}

void HLockstep::takeWindowEvents(const HFrameSteps& steps)
{
    HGivenFrame::playing = nullptr;
    const int side = host ? 0 : 1;
    HEvent event;
    while (stage != State::ALONE && nextEvent(event)) {
        if (awaySaid == 2 && event.type == HEventType::KEY_DOWN && event.key == KEY_ESCAPE) {
            leave();
            continue;
        }
        const bool key = event.type == HEventType::KEY_DOWN || event.type == HEventType::KEY_UP;
        if (!key || event.key == KEY_F1 || event.key < 0 || event.key >= KEY_COUNT) {
            localEvents.push_back(event);
            continue;
        }
        // A key goes up as what it became when it went down, whatever the game is now.
        int& as = pressedAs[event.key];
        if (event.type == HEventType::KEY_DOWN && as < 0) {
            as = steps.playerKey(side, event.key);
            if (as >= 0 && pressed[as]++ == 0)
                myKeys.push_back({as, true});
        } else if (event.type == HEventType::KEY_UP && as >= 0) {
            if (--pressed[as] == 0)
                myKeys.push_back({as, false});
            as = -1;
        }
    }
}

// A frame's share of the player's key changes, oldest first; the rest wait for the next.
void HLockstep::takeMyKeys(std::vector<HNetKey>& into)
{
    const std::size_t count = myKeys.size() < NET_MAX_KEYS ? myKeys.size() : NET_MAX_KEYS;
    into.assign(myKeys.begin(), myKeys.begin() + count);
    myKeys.erase(myKeys.begin(), myKeys.begin() + count);
}

// Whether a side's key change may act in the game as it is now, on both machines alike: a key
// goes down only where it is that player's to press (a game of this build sends no other, and
// the other player's ship and choice are not a peer's to press); it goes up where it is down.
bool HLockstep::sideMayPress(const HFrameSteps& steps, int side, const HNetKey& key) const
{
    if (!key.down)
        return heldBy[side][key.key];
    return key.key != KEY_F1 && steps.playerKey(side, key.key) == key.key;
}

// Tells this player which ship is theirs: when the duel is joined, and whenever the menu
// comes back.
void HLockstep::sayShip(const HFrameSteps& steps, bool joined)
{
    const bool menu = steps.menuShown();
    if (joined || (menu && !menuWas))
        sayTo(link, "You fly the %s ship: W A S D or the arrows, and %s to fire", host ? "left" : "right",
              link.fireKeys().c_str());
    menuWas = menu;
}

// Hands the game one frame: this machine's own events first when asked, then the host
// player's key changes and the guest player's; false once the game is over.
bool HLockstep::playFrame(const HFrameSteps& steps, const Frame& frame, bool withLocal)
{
    given.events.clear();
    given.taken = 0;
    if (withLocal) {
        given.events = localEvents;
        localEvents.clear();
    }
    // Escape in the menu ends the game at the frame after its own.
    const int escapeBefore = escapeBy;
    escapeBy = -1;
    const std::vector<HNetKey>* sides[2] = {&frame.hostKeys, &frame.guestKeys};
    for (int side = 0; side < 2; side++)
        for (const HNetKey& key : *sides[side]) {
            if (!sideMayPress(steps, side, key))
                continue;
            HEvent event;
            event.type = key.down ? HEventType::KEY_DOWN : HEventType::KEY_UP;
            event.key = key.key;
            given.events.push_back(event);
            heldBy[side][key.key] = key.down;
            if (key.down && key.key == KEY_ESCAPE)
                escapeBy = side;
        }
    for (int key = 0; key < KEY_COUNT; key++)
        given.keys[key] = heldBy[0][key] || heldBy[1][key];
    HGivenFrame::playing = &given;
    if (!steps.takeEvents()) {
        endedBy = escapeBefore;
        return false;
    }
    if (frame.number == 0)
        return true;  // this machine's own events alone, not a frame of the duel
    if (frame.ms > 0)
        steps.update(frame.ms);
    played = frame.number;
    if (played % NET_DIGEST_EVERY == 0) {
        const uint64_t digest = steps.digest();
        if (host) {
            myDigests[played] = digest;
        } else {
            HNetMessage message;
            message.type = HNetType::DIGEST;
            message.first = played;
            message.digest = digest;
            send(message);
        }
    }
    return true;
}

// The host's next frame, of ms milliseconds (0: the time dropped), with the host player's key
// changes so far.
void HLockstep::defineFrame(int ms)
{
    Frame frame;
    frame.number = nextFrame++;
    frame.ms = ms;
    takeMyKeys(frame.hostKeys);
    frames.push_back(frame);
    outbox.push_back({ms, frame.hostKeys});
}

void HLockstep::sendFrames(bool now)
{
    const uint32_t ticks = clock();
    if (outbox.empty() || (!now && ticks - lastSent < NET_SEND_EVERY_MS && outbox.size() < NET_MAX_FRAMES))
        return;
    lastSent = ticks;
    // As many messages as the frames need, each within the limits.
    std::size_t sent = 0;
    while (sent < outbox.size() && stage != State::ALONE) {
        HNetMessage message;
        message.type = host ? HNetType::FRAMES : HNetType::INPUTS;
        message.first = outFirst;
        const std::size_t count = framesThatFit(outbox, sent);
        message.frames.assign(outbox.begin() + sent, outbox.begin() + sent + count);
        sent += count;
        outFirst += static_cast<uint32_t>(count);
        send(message);
    }
    outbox.clear();
}

// The host compares the digests both games had after the same frames.
void HLockstep::checkDigests()
{
    while (!myDigests.empty()) {
        const auto mine = myDigests.begin();
        const auto theirs = theirDigests.find(mine->first);
        if (theirs == theirDigests.end()) {
            // The guest sends its digest as it plays the frame, before its keys for the next.
            if (played - mine->first >= NET_MAX_AHEAD)
                peerGone(STRANGE);
            return;
        }
        if (theirs->second != mine->second) {
            sayTo(link, "The two games differ at frame %ld; the network duel stops", static_cast<long>(mine->first));
            HNetMessage bye;
            bye.type = HNetType::BYE;
            bye.bye = HNetBye::DIFFER;
            send(bye);
            differ = true;
            return;
        }
        theirDigests.erase(theirs);
        myDigests.erase(mine);
    }
}

HLockstep::Pass HLockstep::finish(const HFrameSteps& steps)
{
    HGivenFrame::playing = nullptr;
    // The other game may have said goodbye already: it plays the same last frame, sooner.
    if (stage == State::PLAYING && endedBy >= 0 && endedBy != (host ? 0 : 1) && !differ)
        link.say("The other player has ended the network duel");
    if (linked && stage != State::ALONE) {
        HNetMessage bye;
        bye.type = HNetType::BYE;
        bye.bye = differ ? HNetBye::DIFFER : HNetBye::END;
        send(bye);
        link.release();
        linked = false;
    }
    stage = State::OVER;
    status = steps.end();
    if (differ)
        status = 1;
    return Pass::OVER;
}

HLockstep::Pass HLockstep::pass(const HFrameSteps& steps, bool seen)
{
    static const Frame own;  // number 0: a machine's own events, outside the duel's frames
    seenHere = seen;
    takeWindowEvents(steps);
    checkAway();
    checkSilence();
    if (differ)
        return finish(steps);
    if (stage == State::ALONE)
        return Pass::ALONE;
    ran = false;
    if (stage == State::WAITING) {
        myKeys.clear();  // the menu waits for both players
        last = clock();
    } else if (host) {
        const uint32_t now = clock();
        if (now != last) {
            // Time that waited for the other player is dropped, as a hidden window's.
            if (nextFrame - firstUnknown < NET_MAX_AHEAD)
                defineFrame(seen && guestSeen ? static_cast<int>(now - last) : 0);
            last = now;
        }
        sendFrames(false);
        while (!frames.empty() && frames.front().guestKnown) {
            const Frame frame = frames.front();
            frames.pop_front();
            if (!playFrame(steps, frame, !ran))
                return finish(steps);
            ran = true;
        }
        checkDigests();
        if (differ)
            return finish(steps);
    } else {
        while (!frames.empty()) {
            Frame frame = frames.front();
            frames.pop_front();
            takeMyKeys(frame.guestKeys);
            outbox.push_back({seen ? 1 : 0, frame.guestKeys});
            if (!playFrame(steps, frame, !ran)) {
                sendFrames(true);
                return finish(steps);
            }
            ran = true;
        }
        sendFrames(true);
    }
    if (!localEvents.empty() && !playFrame(steps, own, true))
        return finish(steps);
    // The other game has gone: this one plays what came from it, then goes on alone.
    if (goneSentence && (host ? frames.empty() || !frames.front().guestKnown : frames.empty()))
        peerGone(goneSentence);
    if (stage == State::ALONE)
        return Pass::ALONE;
    if (stage == State::PLAYING)
        sayShip(steps, std::exchange(joinedNow, false));
    // The host draws on every pass, as a game at one keyboard does, which paces its frames;
    // the guest draws the frames that came, and waits for more.
    if (ran || host || stage == State::WAITING)
        steps.draw();
    return Pass::GOING;
}

// A game that connects to the host and says nothing is let go. In a duel the other game sends
// a packet every few frames: a second without one is said, ten seconds and it has gone.
void HLockstep::checkSilence()
{
    const uint32_t silentMs = clock() - heardAt;
    if (host && stage == State::WAITING && linked && static_cast<int32_t>(clock() - helloBy) > 0) {
        link.drop();
        linked = false;
    }
    if (stage != State::PLAYING || goneSentence)
        return;
    if (silentMs > NET_SILENCE_MS) {
        if (linked)
            link.drop();
        linked = false;
        otherGone();
    } else if (silentMs > NET_UNSTEADY_MS && !unsteady) {
        link.say(UNSTEADY);
        unsteady = true;
    }
}

int HLockstep::idleMs() const
{
    if (stage == State::WAITING)
        return 30;
    return !ran && !host ? 1 : 0;
}
