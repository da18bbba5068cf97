// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hnetduel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <SDL.h>

#ifndef VALDRUN_BUILD
#define VALDRUN_BUILD "unknown"
#endif

constexpr int HELLO_WAIT_MS = 5000;  // a game that connects says who it is within this
constexpr int BYE_WAIT_MS   = 1000;  // the goodbye's delivery is waited for this long at most

constexpr const char* NO_ANSWER = "No network duel answers at this address; the game goes on at one keyboard";
constexpr const char* LEFT      = "The other player has left the network duel; the game goes on at one keyboard";
constexpr const char* SILENT    = "The other game is silent; the network duel ends and the game goes on at one keyboard";
constexpr const char* STRANGE   = "The other game sent what a network duel does not; it ends, and the game goes on at one keyboard";

std::string netBuild()
{
    return VALDRUN_BUILD;
}

int sideKey(bool host, int key)
{
    switch (key) {
    case KEY_F1: return -1;
    case KEY_w:
    case KEY_UP: return host ? KEY_w : KEY_UP;
    case KEY_a:
    case KEY_LEFT: return host ? KEY_a : KEY_LEFT;
    case KEY_s:
    case KEY_DOWN: return host ? KEY_s : KEY_DOWN;
    case KEY_d:
    case KEY_RIGHT: return host ? KEY_d : KEY_RIGHT;
    case KEY_LCTRL:
    case KEY_RCTRL: return host ? KEY_LCTRL : KEY_RCTRL;
    default: return key;
    }
}

// A whole port number, 1 to 65535; an empty text is the default port.
static int portOf(const char* text)
{
    if (!*text)
        return NET_DEFAULT_PORT;
    if (std::strlen(text) > 5 || std::strspn(text, "0123456789") != std::strlen(text))
        return 0;
    const int port = std::atoi(text);
    return port <= 65535 ? port : 0;
}

HNetDuel* HNetDuel::startAsAsked()
{
    const char* listen = std::getenv("VALDRUN_HOST");
    const char* join = std::getenv("VALDRUN_JOIN");
    if (!listen && !join)
        return nullptr;
    if (enet_initialize() != 0) {
        std::fprintf(stderr, "Unable to start a network duel: the network library did not start\n");
        return nullptr;
    }
    ENetAddress address{};
    if (join) {
        std::string name = join;
        const std::size_t colon = name.rfind(':');
        address.port = NET_DEFAULT_PORT;
        if (colon != std::string::npos) {
            const int port = portOf(name.c_str() + colon + 1);
            name.resize(colon);
            address.port = static_cast<enet_uint16>(port);
        }
        if (name.empty() || address.port == 0 || enet_address_set_host(&address, name.c_str()) != 0) {
            std::fprintf(stderr, "Unable to join a network duel at %s: no such host and port\n", join);
            return nullptr;
        }
        ENetHost* enet = enet_host_create(nullptr, 1, 1, 0, 0);
        ENetPeer* peer = enet ? enet_host_connect(enet, &address, 1, 0) : nullptr;
        if (!peer) {
            std::fprintf(stderr, "Unable to join a network duel at %s: no network\n", join);
            if (enet)
                enet_host_destroy(enet);
            return nullptr;
        }
        auto* duel = new HNetDuel(false, enet, join);
        duel->peer = peer;
        enet_peer_timeout(peer, 32, NET_SILENCE_MS / 2, NET_SILENCE_MS);
        std::fprintf(stderr, "Joining the network duel at %s\n", join);
        return duel;
    }
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(portOf(listen));
    ENetHost* enet = address.port ? enet_host_create(&address, 1, 1, 0, 0) : nullptr;
    if (!enet) {
        std::fprintf(stderr, "Unable to host a network duel on port %s: %s\n", *listen ? listen : "(default)",
                     address.port ? "the port is taken" : "not a port");
        return nullptr;
    }
    std::fprintf(stderr, "Waiting for the other player on port %d\n", address.port);
    return new HNetDuel(true, enet, std::to_string(address.port));
}

HNetDuel::HNetDuel(bool host, ENetHost* enet, const std::string& where)
    : host(host), enet(enet), where(where)
{
    enet->maximumPacketSize = NET_MAX_MESSAGE;
}

HNetDuel::~HNetDuel()
{
    if (HGivenFrame::playing == &given)
        HGivenFrame::playing = nullptr;
    enet_host_destroy(enet);
    enet_deinitialize();
}

void HNetDuel::send(const HNetMessage& message)
{
    const std::vector<uint8_t> bytes = encodeMessage(message);
    if (!peer || bytes.empty())
        return;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(enet);
}

void HNetDuel::peerGone(const char* sentence)
{
    if (state == State::ALONE || state == State::OVER)
        return;
    std::fprintf(stderr, "%s\n", sentence);
    if (peer)
        enet_peer_reset(peer);
    peer = nullptr;
    state = State::ALONE;
}

void HNetDuel::receive(int waitMs)
{
    ENetEvent event;
    while (state != State::ALONE && state != State::OVER && enet_host_service(enet, &event, waitMs) > 0) {
        waitMs = 0;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (host && peer && peer != event.peer) {
                enet_peer_reset(event.peer);  // one other player at a time
                break;
            }
            peer = event.peer;
            enet_peer_timeout(peer, 32, NET_SILENCE_MS / 2, NET_SILENCE_MS);
            helloBy = SDL_GetTicks() + HELLO_WAIT_MS;
            if (!host) {
                HNetMessage hello;
                hello.type = HNetType::HELLO;
                hello.build = netBuild();
                send(hello);
            }
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer != peer)
                break;
            peer = nullptr;
            if (state == State::WAITING && !host)
                peerGone(NO_ANSWER);
            else if (state == State::PLAYING)
                goneSentence = byeReceived ? LEFT : SILENT;  // once the frames that came are played
            break;
        case ENET_EVENT_TYPE_RECEIVE: {
            HNetMessage message;
            const bool read = event.peer == peer &&
                              decodeMessage(event.packet->data, event.packet->dataLength, message);
            enet_packet_destroy(event.packet);
            if (read) {
                heardAt = SDL_GetTicks();
                handle(message);
            } else {
                refuse();
            }
            break;
        }
        default:
            break;
        }
    }
    // A game that connects to the host and says nothing is let go; one that goes silent in a
    // duel (the other sends a packet every few frames) has gone.
    if (host && state == State::WAITING && peer && static_cast<int>(SDL_GetTicks() - helloBy) > 0) {
        enet_peer_disconnect_now(peer, 0);
        peer = nullptr;
    }
    if (state == State::PLAYING && peer && !goneSentence && SDL_GetTicks() - heardAt > NET_SILENCE_MS) {
        enet_peer_reset(peer);
        peer = nullptr;
        goneSentence = SILENT;
    }
}

// A message that is not one of Valdrun's, or not one for now.
void HNetDuel::refuse()
{
    if (host && state == State::WAITING) {
        std::fprintf(stderr, "A game that is not a Valdrun network duel tried to join; it was refused\n");
        if (peer)
            enet_peer_disconnect_now(peer, 0);
        peer = nullptr;
        return;
    }
    peerGone(STRANGE);
}

void HNetDuel::handle(const HNetMessage& message)
{
    switch (message.type) {
    case HNetType::HELLO:
        if (!host || state != State::WAITING)
            return refuse();
        if (message.build != netBuild()) {
            std::fprintf(stderr, "A game of another build (%s) asked to join; it was refused\n",
                         message.build.c_str());
            HNetMessage refusal;
            refusal.type = HNetType::REFUSE;
            refusal.build = netBuild();
            send(refusal);
            enet_peer_disconnect_later(peer, 0);
            peer = nullptr;
            return;
        }
        {
            HNetMessage welcome;
            welcome.type = HNetType::WELCOME;
            welcome.seed = static_cast<uint32_t>(std::time(nullptr));
            send(welcome);
            std::srand(welcome.seed);
            state = State::PLAYING;
            heardAt = SDL_GetTicks();
            std::fprintf(stderr, "The other player has joined: the network duel begins\n");
        }
        return;
    case HNetType::WELCOME:
        if (host || state != State::WAITING)
            return refuse();
        std::srand(message.seed);
        state = State::PLAYING;
        heardAt = SDL_GetTicks();
        std::fprintf(stderr, "Joined the network duel at %s\n", where.c_str());
        return;
    case HNetType::REFUSE:
        if (host || state != State::WAITING)
            return refuse();
        std::fprintf(stderr, "The host at %s plays another build (%s, this is %s); the game goes on at one keyboard\n",
                     where.c_str(), message.build.c_str(), netBuild().c_str());
        enet_peer_reset(peer);
        peer = nullptr;
        state = State::ALONE;
        return;
    case HNetType::FRAMES:
        if (host || state != State::PLAYING || message.first != nextFrame)
            return refuse();
        for (const HNetFrame& sent : message.frames) {
            Frame frame;
            frame.number = nextFrame++;
            frame.ms = sent.ms;
            frame.hostKeys = sent.keys;
            frames.push_back(frame);
        }
        return;
    case HNetType::INPUTS: {
        if (!host || state != State::PLAYING || frames.empty() || message.first != firstUnknown ||
            message.first + message.frames.size() > nextFrame)
            return refuse();
        for (const HNetFrame& sent : message.frames) {
            Frame& frame = frames[firstUnknown - frames.front().number];
            frame.guestKeys = sent.keys;
            frame.guestKnown = true;
            firstUnknown++;
            guestSeen = sent.ms != 0;
        }
        return;
    }
    case HNetType::DIGEST:
        if (!host || state != State::PLAYING || message.first % NET_DIGEST_EVERY != 0 ||
            theirDigests.size() > NET_MAX_AHEAD)
            return refuse();
        theirDigests[message.first] = message.digest;
        return;
    case HNetType::BYE:
        if (message.bye == HNetBye::DIFFER) {
            std::fprintf(stderr, "The two games differ; the network duel stops\n");
            differ = true;
        }
        byeReceived = true;
        return;
    }
}

void HNetDuel::takeWindowEvents()
{
    HGivenFrame::playing = nullptr;
    HEvent event;
    while (nextEvent(event)) {
        if (event.type != HEventType::KEY_DOWN && event.type != HEventType::KEY_UP) {
            localEvents.push_back(event);
            continue;
        }
        const int key = sideKey(host, event.key);
        if (key < 0) {
            localEvents.push_back(event);
        } else if (event.type == HEventType::KEY_DOWN) {
            if (pressed[key]++ == 0)
                myKeys.push_back({key, true});
        } else if (pressed[key] > 0 && --pressed[key] == 0) {
            myKeys.push_back({key, false});
        }
    }
}

// Hands the game one frame: this machine's own events first when asked, then the host
// player's key changes and the guest player's; false once the game is over.
bool HNetDuel::playFrame(const HFrameSteps& steps, const Frame& frame, bool withLocal)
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
            // Only the side's own keys: a game of this build sends no others, and the other
            // player's ship and F1 are not a peer's to press.
            if (sideKey(side == 0, key.key) != key.key)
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
void HNetDuel::defineFrame(int ms)
{
    Frame frame;
    frame.number = nextFrame++;
    frame.ms = ms;
    const std::size_t count = myKeys.size() < NET_MAX_KEYS ? myKeys.size() : NET_MAX_KEYS;
    frame.hostKeys.assign(myKeys.begin(), myKeys.begin() + count);
    myKeys.erase(myKeys.begin(), myKeys.begin() + count);
    frames.push_back(frame);
    outbox.push_back({ms, frame.hostKeys});
}

void HNetDuel::sendFrames(bool now)
{
    const Uint32 ticks = SDL_GetTicks();
    if (outbox.empty() || (!now && ticks - lastSent < NET_SEND_EVERY_MS && outbox.size() < NET_MAX_FRAMES))
        return;
    HNetMessage message;
    message.type = host ? HNetType::FRAMES : HNetType::INPUTS;
    message.first = outFirst;
    message.frames.swap(outbox);
    outFirst += static_cast<uint32_t>(message.frames.size());
    lastSent = ticks;
    send(message);
}

// The host compares the digests both games had after the same frames.
void HNetDuel::checkDigests()
{
    while (!myDigests.empty()) {
        const auto mine = myDigests.begin();
        const auto theirs = theirDigests.find(mine->first);
        if (theirs == theirDigests.end())
            return;
        if (theirs->second != mine->second) {
            std::fprintf(stderr, "The two games differ at frame %ld; the network duel stops\n",
                         static_cast<long>(mine->first));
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

int HNetDuel::finish(const HFrameSteps& steps)
{
    HGivenFrame::playing = nullptr;
    // The other game may have said goodbye already: it plays the same last frame, sooner.
    if (state == State::PLAYING && endedBy >= 0 && endedBy != (host ? 0 : 1) && !differ)
        std::fprintf(stderr, "The other player has ended the network duel\n");
    if (peer && state != State::ALONE) {
        HNetMessage bye;
        bye.type = HNetType::BYE;
        bye.bye = differ ? HNetBye::DIFFER : HNetBye::END;
        send(bye);
        enet_peer_disconnect_later(peer, 0);
        // The goodbye is delivered, or given up on: never a wait for a game that is gone.
        const Uint32 until = SDL_GetTicks() + BYE_WAIT_MS;
        ENetEvent event;
        while (static_cast<int>(until - SDL_GetTicks()) > 0 && enet_host_service(enet, &event, 10) >= 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                break;
        }
    }
    state = State::OVER;
    const int status = steps.end();
    return differ ? 1 : status;
}

bool HNetDuel::run(const HFrameSteps& steps, int& status)
{
    Uint32 last = SDL_GetTicks();
    const Frame own;  // number 0: a machine's own events, outside the duel's frames
    for (;;) {
        takeWindowEvents();
        receive(0);
        if (differ)
            break;
        if (state == State::ALONE)
            return false;
        bool ran = false;
        if (state == State::WAITING) {
            myKeys.clear();  // the menu waits for both players
            last = SDL_GetTicks();
        } else if (host) {
            const Uint32 now = SDL_GetTicks();
            if (now != last) {
                // Time that waited for the other player is dropped, as a hidden window's.
                if (nextFrame - firstUnknown < NET_MAX_AHEAD) {
                    const bool seen = SDL_GetAppState() & SDL_APPACTIVE;
                    defineFrame(seen && guestSeen ? static_cast<int>(now - last) : 0);
                }
                last = now;
            }
            sendFrames(false);
            while (!frames.empty() && frames.front().guestKnown) {
                const Frame frame = frames.front();
                frames.pop_front();
                if (!playFrame(steps, frame, !ran)) {
                    status = finish(steps);
                    return true;
                }
                ran = true;
            }
            checkDigests();
            if (differ)
                break;
        } else {
            while (!frames.empty()) {
                Frame frame = frames.front();
                frames.pop_front();
                if (!ran)
                    frame.guestKeys.swap(myKeys);
                const bool seen = SDL_GetAppState() & SDL_APPACTIVE;
                outbox.push_back({seen ? 1 : 0, frame.guestKeys});
                if (!playFrame(steps, frame, !ran)) {
                    sendFrames(true);
                    status = finish(steps);
                    return true;
                }
                ran = true;
            }
            sendFrames(true);
        }
        if (!localEvents.empty() && !playFrame(steps, own, true)) {
            status = finish(steps);
            return true;
        }
        // The other game has gone: this one plays what came from it, then goes on alone.
        if (goneSentence && (host ? frames.empty() || !frames.front().guestKnown : frames.empty()))
            peerGone(goneSentence);
        if (state == State::ALONE)
            return false;
        // The host draws on every pass, as a game at one keyboard does, which paces its frames;
        // the guest draws the frames that came, and waits for more.
        if (ran || host || state == State::WAITING)
            steps.draw();
        if (state == State::WAITING)
            receive(30);
        else if (!ran && !host)
            receive(1);
    }
    status = finish(steps);
    return true;
}
