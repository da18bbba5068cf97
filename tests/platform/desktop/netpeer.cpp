// SPDX-License-Identifier: GPL-3.0-or-later
// A stranger at a network duel's door, for the tests: connects to the host on this machine over
// ENet, sends one thing, and prints what comes back ("refused BUILD", "welcome",
// "disconnected") until the host lets go, or "nothing" after ten seconds.
//   netpeer PORT hello RELEASE    a JOIN from a game of that release (the rest of the words),
//                                 without a code
//   netpeer PORT junk             bytes that are no message
//   netpeer PORT silent           nothing at all
//   netpeer PORT holder SECONDS   nothing at all, and connects again whenever it is let go or
//                                 given up on, for SECONDS; prints "connected" at each
//                                 connection, and at the end "connected N times"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <enet/enet.h>

#include "platform/desktop/hnetseal.h"
#include "platform/lockstep/hnetmessage.h"

constexpr enet_uint32 DEADLINE_MS = 60000;  // the host lets a silent game go long before
// A holder's connection: an answer looked for this long, and one silent this long given up
// on, so that it is back soon after the host has let it go without a word.
constexpr enet_uint32 HOLDER_TIMEOUT_MS = 1000;

// Takes a place at the host's door again and again for ms; the program's exit status.
static int hold(ENetHost* host, const ENetAddress& address, enet_uint32 ms)
{
    int connections = 0;
    const enet_uint32 start = enet_time_get();
    ENetPeer* peer = nullptr;
    while (enet_time_get() - start < ms) {
        if (!peer) {
            peer = enet_host_connect(host, &address, 1, 0);
            if (!peer)
                return 2;
            enet_peer_timeout(peer, 32, HOLDER_TIMEOUT_MS / 2, HOLDER_TIMEOUT_MS);
        }
        ENetEvent event;
        if (enet_host_service(host, &event, 50) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            connections++;
            std::printf("connected\n");
            std::fflush(stdout);
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            peer = nullptr;
        }
    }
    std::printf("connected %d times\n", connections);
    return 0;
}

int main(int argc, char* argv[])
{
    if (argc < 3 || enet_initialize() != 0)
        return 2;
    const std::string mode = argv[2];
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(std::atoi(argv[1]));
    ENetHost* host = enet_host_create(nullptr, 1, 1, 0, 0);
    if (host && mode == "holder" && argc > 3)
        return hold(host, address, static_cast<enet_uint32>(std::atoi(argv[3]) * 1000));
    ENetPeer* peer = host ? enet_host_connect(host, &address, 1, 0) : nullptr;
    if (!peer)
        return 2;
    const enet_uint32 start = enet_time_get();
    ENetEvent event;
    while (enet_time_get() - start < DEADLINE_MS) {
        if (enet_host_service(host, &event, 50) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT) {
            std::vector<uint8_t> bytes;
            if (mode == "hello" && argc > 3) {
                std::string release = argv[3];
                for (int word = 4; word < argc; word++)
                    release += std::string(" ") + argv[word];
                bytes = {static_cast<uint8_t>(HSealType::JOIN)};
                for (int i = 0; i < 4; i++)
                    bytes.push_back(static_cast<uint8_t>(NET_MAGIC >> (8 * i)));
                bytes.push_back(NET_PROTOCOL);
                bytes.push_back(static_cast<uint8_t>(release.size()));
                bytes.insert(bytes.end(), release.begin(), release.end());
                bytes.insert(bytes.end(), SEAL_NONCE_BYTES + 1, 0);  // its nonce, and no code
            } else if (mode == "junk") {
                bytes = {0x42, 0x00, 0xff, 0x13};
            }
            if (!bytes.empty()) {
                enet_peer_send(peer, 0, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
                enet_host_flush(host);
            }
        } else if (event.type == ENET_EVENT_TYPE_RECEIVE) {
            const uint8_t* data = event.packet->data;
            const std::size_t size = event.packet->dataLength;
            if (size > 3 && data[0] == static_cast<uint8_t>(HSealType::TURN_AWAY) && data[2] == size - 3)
                std::printf("refused %.*s\n", static_cast<int>(data[2]), reinterpret_cast<const char*>(data + 3));
            else if (size > 0 && data[0] == static_cast<uint8_t>(HSealType::CHALLENGE))
                std::printf("challenged\n");
            enet_packet_destroy(event.packet);
        } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
            std::printf("disconnected\n");
            return 0;
        }
    }
    std::printf("nothing\n");
    return 0;
}
