// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hnetduel.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <pthread.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>
#include <enet/protocol.h>

constexpr int BYE_WAIT_MS = 1000;  // the goodbye's delivery is waited for this long at most

static uint32_t ticks()
{
    return SDL_GetTicks();
}

// The descriptor VALDRUN_NOTIFY_FD names, or -1.
static int notifyDescriptor()
{
    const char* text = std::getenv("VALDRUN_NOTIFY_FD");
    if (!text || !*text || std::strspn(text, "0123456789") != std::strlen(text) || std::strlen(text) > 4)
        return -1;
    return std::atoi(text);
}

// A sentence of the network duel: on standard error, and as a line for the desktop's
// notifications where the launcher asks for them.
__attribute__((format(printf, 1, 2))) static void tell(const char* format, ...)
{
    char sentence[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(sentence, sizeof sentence - 1, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s\n", sentence);
    const int notify = notifyDescriptor();
    if (notify < 0)
        return;
    // A reader that has gone is no reason to end the game: its SIGPIPE is taken, not felt.
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);
    std::strcat(sentence, "\n");
    for (std::size_t done = 0, size = std::strlen(sentence); done < size;) {
        const ssize_t wrote = write(notify, sentence + done, size - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            break;  // nobody reads them: the sentences stay on standard error
        done += static_cast<std::size_t>(wrote);
    }
    const timespec none = {0, 0};
    while (sigtimedwait(&pipe, nullptr, &none) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// A whole port number, 1 to 65535; an empty text is the default port.
static int portOf(const std::string& text)
{
    if (text.empty())
        return NET_DEFAULT_PORT;
    if (text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int port = std::atoi(text.c_str());
    return port <= 65535 ? port : 0;
}

// This machine's address as others on its network would name it: the one it would send from,
// found without sending anything; its name where it has no network.
static std::string thisMachine()
{
    std::string name;
    const int probe = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = htons(9);
    inet_pton(AF_INET, "192.0.2.1", &out.sin_addr);  // a documentation address: never reached
    socklen_t size = sizeof out;
    char text[INET_ADDRSTRLEN] = "";
    if (probe >= 0 && ::connect(probe, reinterpret_cast<sockaddr*>(&out), sizeof out) == 0 &&
        getsockname(probe, reinterpret_cast<sockaddr*>(&out), &size) == 0 && out.sin_addr.s_addr != 0)
        name = inet_ntop(AF_INET, &out.sin_addr, text, sizeof text) ? text : "";
    if (probe >= 0)
        close(probe);
    char host[256] = "";
    if (name.empty() && gethostname(host, sizeof host - 1) == 0)
        name = host;
    return name.empty() ? "localhost" : name;
}

// Whether address (IPv4, network order) is on one of this machine's own networks, the loopback
// among them: a game there may join without the code.
static bool onLocalNetwork(enet_uint32 address)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    bool near = false;
    for (const ifaddrs* i = interfaces; i && !near; i = i->ifa_next) {
        if (!i->ifa_addr || !i->ifa_netmask || i->ifa_addr->sa_family != AF_INET)
            continue;
        const uint32_t own = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
        const uint32_t mask = reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr;
        near = (own & mask) == (address & mask);
    }
    freeifaddrs(interfaces);
    return near;
}

// Connection attempts that the door let no further. ENet's intercept is handed its host alone,
// so the count waits here for the duel to read it.
static int connectsTurnedAway = 0;

static bool halfOpen(const ENetPeer& peer)
{
    return peer.state > ENET_PEER_STATE_DISCONNECTED && peer.state < ENET_PEER_STATE_CONNECTED;
}

// Whether the datagram ENet has just received is for no peer: an attempt to connect. One for a
// peer ENet takes only from that peer's own address.
static bool forNoPeer(const ENetHost* enet)
{
    const uint8_t* data = enet->receivedData;
    return (((data[0] << 8) | data[1]) & ENET_PROTOCOL_MAXIMUM_PEER_ID) == ENET_PROTOCOL_MAXIMUM_PEER_ID;
}

// Every datagram that comes to a waiting host, before ENet reads it: a connection attempt (no
// peer of its own yet) goes on only where no other from its address is half open and a peer is
// free, so that one address cannot hold the door nor draw more than two answers at a time.
static int ENET_CALLBACK admitOnePerAddress(ENetHost* enet, ENetEvent*)
{
    if (enet->receivedDataLength < 2)
        return 1;
    if (!forNoPeer(enet))
        return 0;
    // The attempt's own number, as ENet keeps it: a CONNECT sent again carries the same.
    const uint8_t* data = enet->receivedData;
    const std::size_t at = ((data[0] << 8 & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2) +
                           offsetof(ENetProtocolConnect, connectID);
    enet_uint32 attempt = 0;
    if (enet->receivedDataLength >= at + sizeof attempt)
        std::memcpy(&attempt, data + at, sizeof attempt);
    bool free = false;
    for (const ENetPeer* peer = enet->peers; peer < enet->peers + enet->peerCount; peer++) {
        if (halfOpen(*peer) && peer->address.host == enet->receivedAddress.host) {
            if (peer->address.port == enet->receivedAddress.port && peer->connectID == attempt)
                return 0;  // the same attempt again, which ENet knows and leaves unanswered
            connectsTurnedAway++;
            return 1;
        }
        free = free || peer->state == ENET_PEER_STATE_DISCONNECTED;
    }
    connectsTurnedAway += free ? 0 : 1;
    return free ? 0 : 1;
}

// A host whose duel is under way answers no one else, on the local network neither; nobody
// is at its door.
static int ENET_CALLBACK admitNoOne(ENetHost* enet, ENetEvent*)
{
    return enet->receivedDataLength < 2 || forNoPeer(enet) ? 1 : 0;
}

// The guest's side: HOST[:PORT][/CODE] into the address, the code and the duel's place.
static bool readJoin(const std::string& join, ENetAddress& address, std::string& code, std::string& where)
{
    where = join;
    const std::size_t slash = where.find('/');
    if (slash != std::string::npos) {
        code = where.substr(slash + 1);
        where.resize(slash);
    }
    std::string name = where;
    const std::size_t colon = name.rfind(':');
    address.port = NET_DEFAULT_PORT;
    if (colon != std::string::npos) {
        address.port = static_cast<enet_uint16>(portOf(name.substr(colon + 1)));
        name.resize(colon);
    }
    if (name.empty())
        address.host = ENET_HOST_BROADCAST;
    return address.port != 0 && (name.empty() || enet_address_set_host(&address, name.c_str()) == 0);
}

HNetDuel* HNetDuel::startAsAsked()
{
    const char* listen = std::getenv("VALDRUN_HOST");
    const char* join = std::getenv("VALDRUN_JOIN");
    if (!listen && !join)
        return nullptr;
    if (enet_initialize() != 0 || sodium_init() < 0) {
        tell("Unable to start a network duel: the network library did not start");
        return nullptr;
    }
    ENetAddress address{};
    if (join) {
        std::string code, where;
        if (!readJoin(join, address, code, where)) {
            tell("Unable to join a network duel at %s: no such host and port", join);
            return nullptr;
        }
        if (!code.empty() && !isJoinCode(code)) {
            tell("Unable to join a network duel at %s: not a join code", join);
            return nullptr;
        }
        const bool lan = address.host == ENET_HOST_BROADCAST;
        ENetHost* enet = enet_host_create(nullptr, 1, 1, 0, 0);
        if (enet && lan)
            enet_socket_set_option(enet->socket, ENET_SOCKOPT_BROADCAST, 1);
        ENetPeer* peer = enet ? enet_host_connect(enet, &address, 1, 0) : nullptr;
        if (!peer) {
            tell("Unable to join a network duel at %s: no network", join);
            if (enet)
                enet_host_destroy(enet);
            return nullptr;
        }
        // The guest tries for as long as a silent duel lasts: a busy host answers late.
        enet_peer_timeout(peer, 32, NET_SILENCE_MS, NET_SILENCE_MS);
        auto* duel = new HNetDuel(false, enet, where, code);
        duel->looking = lan;
        duel->hostAddress = address;
        duel->caller(peer).since = duel->joinSince = ticks();
        if (lan)
            tell("Looking for a network duel on the local network, on port %d", address.port);
        else
            tell("Joining the network duel at %s", where.c_str());
        return duel;
    }
    address.host = ENET_HOST_ANY;
    address.port = static_cast<enet_uint16>(portOf(listen));
    ENetHost* enet = address.port ? enet_host_create(&address, NET_PEERS, 1, 0, 0) : nullptr;
    if (!enet) {
        tell("Unable to host a network duel on port %s: %s", *listen ? listen : "(default)",
             address.port ? "the port is taken" : "not a port");
        return nullptr;
    }
    enet->intercept = admitOnePerAddress;
    const std::string code = newJoinCode();
    tell("Waiting for the other player on port %d", address.port);
    tell("Send the other player: valdrun --join %s:%d/%s", thisMachine().c_str(), address.port, code.c_str());
    return new HNetDuel(true, enet, std::to_string(address.port), code);
}

HNetDuel::HNetDuel(bool host, ENetHost* enet, const std::string& where, const std::string& code)
    : host(host), enet(enet), code(code), lockstep(host, *this, ticks, where)
{
    enet->maximumPacketSize = NET_MAX_MESSAGE + SEAL_TAG_BYTES;
}

HNetDuel::~HNetDuel()
{
    enet_host_destroy(enet);
    enet_deinitialize();
}

void HNetDuel::send(const std::vector<uint8_t>& message)
{
    if (!peer)
        return;
    const std::vector<uint8_t> sealed = caller(peer).seal->seal(message);
    ENetPacket* packet = enet_packet_create(sealed.data(), sealed.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(enet);
}

void HNetDuel::release()
{
    if (!peer)
        return;
    enet_peer_disconnect_later(peer, 0);
    caller(peer) = Caller{};
    peer = nullptr;
    // What was sent is delivered, or given up on: never a wait for a game that is gone.
    const Uint32 until = SDL_GetTicks() + BYE_WAIT_MS;
    ENetEvent event;
    while (static_cast<int>(until - SDL_GetTicks()) > 0 && enet_host_service(enet, &event, 10) >= 0) {
        if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
        if (event.type == ENET_EVENT_TYPE_DISCONNECT)
            break;
    }
}

void HNetDuel::drop()
{
    if (peer) {
        enet_peer_disconnect_now(peer, 0);
        caller(peer) = Caller{};
    }
    peer = nullptr;
}

void HNetDuel::say(const std::string& sentence)
{
    tell("%s", sentence.c_str());
}

// A peer that has finished ENet's connection: the guest's host hears its JOIN; a host's
// caller has its deadline to prove the code.
void HNetDuel::connect(ENetPeer* connected)
{
    Caller& called = caller(connected);
    if (peer || (host && lockstep.state() != HLockstep::State::WAITING)) {
        enet_peer_reset(connected);  // one other player at a time
        called = Caller{};
        return;
    }
    called.connected = true;
    if (host || !called.since)
        called.since = ticks();
    called.seal = std::make_unique<HNetSeal>(host, code);
    if (host)
        return;
    if (looking) {
        // ENet has put the address of the host that answered in the broadcast's place.
        char name[64] = "";
        enet_address_get_host_ip(&connected->address, name, sizeof name);
        lockstep.foundAt(std::string(name) + ":" + std::to_string(connected->address.port));
        looking = false;
    }
    const std::vector<uint8_t> joinMessage = called.seal->join();
    enet_peer_send(connected, 0, enet_packet_create(joinMessage.data(), joinMessage.size(), ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(enet);
}

void HNetDuel::disconnect(ENetPeer* gone)
{
    caller(gone) = Caller{};
    if (gone != peer && (host || peer))
        return;
    peer = nullptr;
    if (looking) {
        say("No network duel answers on the local network; the game goes on at one keyboard");
        lockstep.abandon();
    } else {
        lockstep.lost();
    }
    if (host && lockstep.state() == HLockstep::State::WAITING)
        enet->intercept = admitOnePerAddress;
}

// A caller this door will not have: let go at once, and counted among the strangers.
void HNetDuel::letGo(ENetPeer* from, const std::string& sentence)
{
    enet_peer_reset(from);
    caller(from) = Caller{};
    turnedAway++;
    if (!sentence.empty())
        doorSentence = sentence;
}

// The handshake of a peer whose seal does not hold yet.
void HNetDuel::handshake(ENetPeer* from, const uint8_t* bytes, std::size_t size)
{
    Caller& called = caller(from);
    std::vector<uint8_t> answer;
    const HNetSeal::Step step = called.seal->take(bytes, size, onLocalNetwork(from->address.host), answer);
    if (!answer.empty()) {
        enet_peer_send(from, 0, enet_packet_create(answer.data(), answer.size(), ENET_PACKET_FLAG_RELIABLE));
        enet_host_flush(enet);
    }
    if (step == HNetSeal::Step::OPEN) {
        peer = from;
        enet_peer_timeout(peer, 32, NET_SILENCE_MS, NET_SILENCE_MS);
        lockstep.connected();
    } else if (step != HNetSeal::Step::GOING) {
        host ? turnAway(from, step) : turnedAwayBy(from, step);
    }
}

// The host's refusal of a caller: told why (its answer has gone), let go, and counted.
void HNetDuel::turnAway(ENetPeer* from, HNetSeal::Step why)
{
    if (why == HNetSeal::Step::STRANGE)
        return letGo(from, "A game that is not a Valdrun network duel tried to join; it was refused");
    if (why == HNetSeal::Step::REFUSED_BUILD)
        doorSentence = "A game of another build (" + caller(from).seal->theirs + ") asked to join; it was refused";
    enet_peer_disconnect_later(from, 0);  // after the refusal, which says the host's release
    caller(from) = Caller{};
    turnedAway++;
}

// The guest's host would not have it: said, and the game goes on at one keyboard.
void HNetDuel::turnedAwayBy(ENetPeer* from, HNetSeal::Step why)
{
    const std::string where = lockstep.place();
    if (why == HNetSeal::Step::REFUSED_BUILD)
        say("The host at " + where + " plays another build (" + caller(from).seal->theirs + ", this is " +
            netRelease() + "); the game goes on at one keyboard");
    else if (why == HNetSeal::Step::REFUSED_CODE)
        say("The host at " + where + " asks for its join code, and this game gave another or none; "
            "the game goes on at one keyboard");
    else
        say("The other game sent what a network duel does not; it ends, and the game goes on at one keyboard");
    enet_peer_disconnect_now(from, 0);
    caller(from) = Caller{};
    lockstep.abandon();
}

void HNetDuel::receive(ENetPeer* from, const uint8_t* bytes, std::size_t size)
{
    Caller& called = caller(from);
    if (from == peer) {
        std::vector<uint8_t> message;
        if (called.seal->unseal(bytes, size, message))  // one that fails is not the other game's
            lockstep.received(message.data(), message.size());
    } else if (called.seal) {
        handshake(from, bytes, size);
    }
}

// A guest whose join has not opened the seal within three seconds knocks again: a busy guest may
// have been let go by the host without a word. After ten seconds it gives up.
void HNetDuel::knockAgain()
{
    if (peer || lockstep.state() != HLockstep::State::WAITING)
        return;
    const uint32_t now = ticks();
    ENetPeer* trying = enet->peers;  // a guest's only one
    Caller& called = caller(trying);
    if (now - called.since <= static_cast<uint32_t>(NET_HELLO_WAIT_MS))
        return;
    enet_peer_reset(trying);
    called = Caller{};
    if (now - joinSince >= static_cast<uint32_t>(NET_SILENCE_MS))
        return disconnect(trying);
    ENetPeer* again = enet_host_connect(enet, &hostAddress, 1, 0);
    if (!again)
        return disconnect(trying);
    enet_peer_timeout(again, 32, NET_SILENCE_MS, NET_SILENCE_MS);
    caller(again).since = now;
}

// The door's rounds: callers that take too long are let go without a word, and the strangers
// turned away are said, at most once every ten seconds: by the sentence of their own where
// there was one alone, else by their number.
void HNetDuel::keepDoor()
{
    if (!host)
        return knockAgain();
    const uint32_t now = ticks();
    for (ENetPeer* at = enet->peers; at < enet->peers + enet->peerCount; at++) {
        Caller& called = caller(at);
        if (at == peer || at->state == ENET_PEER_STATE_DISCONNECTED)
            continue;
        if (!called.since)
            called.since = now;
        const uint32_t waited = now - called.since;
        if ((halfOpen(*at) && waited > NET_CONNECT_MS) || (called.connected && waited > NET_HELLO_WAIT_MS)) {
            letGo(at, "");
        } else if (!halfOpen(*at) && !called.connected && waited > NET_HELLO_WAIT_MS) {
            enet_peer_reset(at);  // refused already, and slow to take its leave
            called = Caller{};
        }
    }
    turnedAway += connectsTurnedAway;
    connectsTurnedAway = 0;
    if (lockstep.state() != HLockstep::State::WAITING)
        enet->intercept = admitNoOne;
    if (!turnedAway || (doorSpoke && now - doorSpokeAt < NET_DOOR_SAID_MS))
        return;
    if (turnedAway == 1 && !doorSentence.empty())
        say(doorSentence);
    else
        tell("Strangers tried to join and were turned away (%d since the last time)", turnedAway);
    turnedAway = 0;
    doorSentence.clear();
    doorSpoke = true;
    doorSpokeAt = now;
}

// The network's news for the lockstep, for waitMs at most.
void HNetDuel::service(int waitMs)
{
    ENetEvent event;
    while (enet_host_service(enet, &event, waitMs) > 0) {
        waitMs = 0;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            connect(event.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            disconnect(event.peer);
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            receive(event.peer, event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
    keepDoor();
}

bool HNetDuel::run(const HFrameSteps& steps, int& status)
{
    for (;;) {
        service(0);
        switch (lockstep.pass(steps, SDL_GetAppState() & SDL_APPACTIVE)) {
        case HLockstep::Pass::OVER:
            status = lockstep.status;
            return true;
        case HLockstep::Pass::ALONE:
            return false;
        case HLockstep::Pass::GOING:
            break;
        }
        if (const int idle = lockstep.idleMs())
            service(idle);
    }
}
