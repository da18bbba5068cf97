// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/hnetduel.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <SDL.h>

constexpr int BYE_WAIT_MS = 1000;  // the goodbye's delivery is waited for this long at most

static uint32_t ticks()
{
    return SDL_GetTicks();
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
        const bool lan = name.empty();
        if (lan)
            address.host = ENET_HOST_BROADCAST;
        if (address.port == 0 || (!lan && enet_address_set_host(&address, name.c_str()) != 0)) {
            std::fprintf(stderr, "Unable to join a network duel at %s: no such host and port\n", join);
            return nullptr;
        }
        ENetHost* enet = enet_host_create(nullptr, 1, 1, 0, 0);
        if (enet && lan)
            enet_socket_set_option(enet->socket, ENET_SOCKOPT_BROADCAST, 1);
        ENetPeer* peer = enet ? enet_host_connect(enet, &address, 1, 0) : nullptr;
        if (!peer) {
            std::fprintf(stderr, "Unable to join a network duel at %s: no network\n", join);
            if (enet)
                enet_host_destroy(enet);
            return nullptr;
        }
        auto* duel = new HNetDuel(false, enet, join);
        duel->peer = peer;
        duel->looking = lan;
        enet_peer_timeout(peer, 32, NET_SILENCE_MS / 2, NET_SILENCE_MS);
        if (lan)
            std::fprintf(stderr, "Looking for a network duel on the local network, on port %d\n", address.port);
        else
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
    : enet(enet), lockstep(host, *this, ticks, where)
{
    enet->maximumPacketSize = NET_MAX_MESSAGE;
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
    ENetPacket* packet = enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE);
    if (packet && enet_peer_send(peer, 0, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(enet);
}

void HNetDuel::release()
{
    if (!peer)
        return;
    enet_peer_disconnect_later(peer, 0);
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
    if (peer)
        enet_peer_disconnect_now(peer, 0);
    peer = nullptr;
}

void HNetDuel::say(const std::string& sentence)
{
    std::fprintf(stderr, "%s\n", sentence.c_str());
}

// The network's news for the lockstep, for waitMs at most.
void HNetDuel::service(int waitMs)
{
    ENetEvent event;
    while (enet_host_service(enet, &event, waitMs) > 0) {
        waitMs = 0;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT:
            if (peer && peer != event.peer) {
                enet_peer_reset(event.peer);  // one other player at a time
                break;
            }
            peer = event.peer;
            enet_peer_timeout(peer, 32, NET_SILENCE_MS / 2, NET_SILENCE_MS);
            if (looking) {
                // ENet has put the address of the host that answered in the broadcast's place.
                char name[64] = "";
                enet_address_get_host_ip(&peer->address, name, sizeof name);
                lockstep.foundAt(std::string(name) + ":" + std::to_string(peer->address.port));
                looking = false;
            }
            lockstep.connected();
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            if (event.peer != peer)
                break;
            peer = nullptr;
            if (looking) {
                say("No network duel answers on the local network; the game goes on at one keyboard");
                lockstep.abandon();
            } else {
                lockstep.lost();
            }
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            if (event.peer == peer)
                lockstep.received(event.packet->data, event.packet->dataLength);
            enet_packet_destroy(event.packet);
            break;
        default:
            break;
        }
    }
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
