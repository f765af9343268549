#include "protocol/realtime/enet_host.h"

#include <enet/enet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

namespace kestrun {
namespace {

using namespace std::chrono_literals;

enum Channel : enet_uint8 { ReliableChannel, UnreliableChannel, ChannelCount };

/// So that a full server can still say that it is.
constexpr int SpareSlots = 64;
constexpr int ServerBufferBytes = 4 << 20;
constexpr int MaxPassesPerPoll = 32;
/// What ENet reads at most in one call.
constexpr enet_uint32 DatagramsInARead = 256;
constexpr std::size_t MaxOutgoingQueue = 600;
/// Messages that wait for an earlier one which the peer has not sent, or which was lost: over a lossy link a
/// burst of 100 reliable ones waited behind one (64 dropped such a client). At most some 350 kB a peer.
constexpr std::size_t MaxIncomingQueue = 256;
/// For a peer that talks on but acknowledges nothing.
constexpr enet_uint32 AcknowledgeLimitMilliseconds = 15'000;
/// Addresses whose connects are counted; past it, all start afresh.
constexpr std::size_t MaxOrigins = 100'000;
/// The host whose poll is running on this thread.
thread_local EnetHost* polling = nullptr;

std::optional<ENetAddress> ToEnet(const Address& address) {
    ENetAddress converted{0, address.port};
    if (enet_address_set_host_ip(&converted, address.host.c_str()) != 0) return std::nullopt;
    return converted;
}

/// Stops counting past `limit`, since ENet counts by walking the list.
std::size_t CountUpTo(ENetList& list, std::size_t limit) {
    std::size_t count = 0;
    for (auto at = enet_list_begin(&list); at != enet_list_end(&list) && count <= limit;
         at = enet_list_next(at)) {
        ++count;
    }
    return count;
}

bool HasLongIncomingQueues(ENetPeer& peer) {
    std::size_t incoming = 0;
    for (std::size_t i = 0; i < peer.channelCount; ++i) {
        incoming += CountUpTo(peer.channels[i].incomingReliableCommands, MaxIncomingQueue) +
                    CountUpTo(peer.channels[i].incomingUnreliableCommands, MaxIncomingQueue);
    }
    return incoming > MaxIncomingQueue;
}

bool HasLongOutgoingQueues(ENetPeer& peer) {
    return CountUpTo(peer.outgoingCommands, MaxOutgoingQueue) +
               CountUpTo(peer.sentReliableCommands, MaxOutgoingQueue) >
           MaxOutgoingQueue;
}

std::size_t BigEndian16(std::string_view bytes) {
    return static_cast<std::uint8_t>(bytes[0]) << 8 | static_cast<std::uint8_t>(bytes[1]);
}

}  // namespace

std::unique_ptr<EnetHost> EnetHost::Listen(const Address& address, int maxPeers, OriginLimits limits) {
    const auto local = ToEnet(address);
    ENetHost* host = local ? enet_host_create(&*local, maxPeers + SpareSlots, ChannelCount, 0, 0) : nullptr;
    if (!host) return nullptr;
    enet_socket_set_option(host->socket, ENET_SOCKOPT_RCVBUF, ServerBufferBytes);
    enet_socket_set_option(host->socket, ENET_SOCKOPT_SNDBUF, ServerBufferBytes);
    std::unique_ptr<EnetHost> server(new EnetHost(host, maxPeers));
    server->limits = limits;
    return server;
}

std::unique_ptr<EnetHost> EnetHost::Connect(const Address& address, const std::string& from) {
    const auto remote = ToEnet(address);
    const auto local = from.empty() ? std::nullopt : ToEnet({from, 0});
    ENetHost* host = remote && (from.empty() || local)
                         ? enet_host_create(local ? &*local : nullptr, 1, ChannelCount, 0, 0)
                         : nullptr;
    if (!host) return nullptr;
    std::unique_ptr<EnetHost> client(new EnetHost(host, 0));
    enet_host_connect(host, &*remote, ChannelCount, 0);
    enet_host_flush(host);
    client->peers[0].isKnown = true;
    return client;
}

EnetHost::EnetHost(ENetHost* host, int maxPeers)
    : host(host),
      interruption(maxPeers > 0 ? eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1),
      maxPeers(maxPeers),
      peers(host->peerCount) {
    fcntl(host->socket, F_SETFD, FD_CLOEXEC);
    host->intercept = Intercept;
    for (std::size_t i = 0; i < peers.size(); ++i) host->peers[i].data = &peers[i];
}

EnetHost::~EnetHost() {
    const auto cause = IsServer() ? DisconnectCause::ClosedByServer : DisconnectCause::ClosedByClient;
    for (std::size_t i = 0; i < peers.size(); ++i) {
        enet_peer_disconnect_now(&host->peers[i], static_cast<enet_uint32>(cause));
    }
    enet_host_destroy(host);
    if (interruption >= 0) close(interruption);
}

bool EnetHost::IsHarmless(std::string_view datagram) {
    if (datagram.size() < sizeof(ENetProtocolHeader)) return false;
    const std::size_t flags = BigEndian16(datagram);
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) return false;
    datagram.remove_prefix(flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME ? 4 : 2);

    while (!datagram.empty()) {
        const int command = datagram[0] & ENET_PROTOCOL_COMMAND_MASK;
        const bool carriesData = command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE ||
                                 command == ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE;
        const bool isControl =
            (command >= ENET_PROTOCOL_COMMAND_ACKNOWLEDGE && command <= ENET_PROTOCOL_COMMAND_PING) ||
            command == ENET_PROTOCOL_COMMAND_BANDWIDTH_LIMIT;
        if (!carriesData && !isControl) return false;

        std::size_t size = enet_protocol_command_size(command);
        if (carriesData && size <= datagram.size()) {
            // Both kinds end with the length of their data.
            const std::size_t length = BigEndian16(datagram.substr(size - 2));
            if (length == 0 || length > MaxMessageBytes) return false;
            size += length;
        }
        if (size > datagram.size()) return false;
        datagram.remove_prefix(size);
    }
    return true;
}

int EnetHost::Intercept(ENetHost* host, ENetEvent* /*event*/) {
    const std::string_view datagram(reinterpret_cast<const char*>(host->receivedData),
                                    host->receivedDataLength);
    const bool isHarmless = IsHarmless(datagram);
    const std::size_t id =
        datagram.size() >= 2 ? BigEndian16(datagram) & ENET_PROTOCOL_MAXIMUM_PEER_ID : SIZE_MAX;
    // Of no peer yet: a connect, which takes a slot for its handshake.
    if (id >= host->peerCount)
        return isHarmless && (!polling || polling->MayConnect(host->receivedAddress.host)) ? 0 : 1;

    ENetPeer& peer = host->peers[id];
    auto& ours = *static_cast<Peer*>(peer.data);
    const bool isFromPeer = peer.state == ENET_PEER_STATE_CONNECTED &&
                            peer.address.host == host->receivedAddress.host &&
                            peer.address.port == host->receivedAddress.port;
    if (!isFromPeer) return isHarmless ? 0 : 1;
    // Checked here, before each datagram, so that what a peer makes ENet hold cannot outgrow one datagram.
    if (ours.isDoomed || !isHarmless || HasLongIncomingQueues(peer)) {
        ours.isDoomed = true;
        return 1;
    }
    // ENet notes only acknowledgements, a few of which a lossy link will lose in a row. The time of the read
    // will do, and asking the clock for each datagram was a tenth of a busy server's own work.
    ours.lastHeard = polling ? polling->readTime : Clock::now();
    return 0;
}

bool EnetHost::Wait() const {
    std::array<pollfd, 2> waited{{{host->socket, POLLIN, 0}, {interruption, POLLIN, 0}}};
    if (poll(waited.data(), interruption >= 0 ? 2 : 1, WaitMilliseconds()) <= 0) return false;
    if (eventfd_t count = 0; waited[1].revents & POLLIN) eventfd_read(interruption, &count);
    return (waited[0].revents & POLLIN) != 0;
}

void EnetHost::Interrupt() const {
    if (interruption >= 0) eventfd_write(interruption, 1);
}

int EnetHost::WaitMilliseconds() const {
    // What is unacknowledged must be sent again in time. Otherwise the sweep's pace will do, and with no
    // peer there is nothing to time: an idle game's own server woke five times as often for nothing.
    constexpr int Soon = 20;
    constexpr int Idle = 100;
    constexpr int Empty = 1000;
    if (hasJustReceived) return Soon;
    bool hasPeers = false;
    for (std::size_t i = 0; i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED) continue;
        if (!enet_list_empty(&peer.sentReliableCommands) || !enet_list_empty(&peer.outgoingCommands))
            return Soon;
        hasPeers = true;
    }
    return hasPeers ? Idle : Empty;
}

int EnetHost::PeersFrom(std::uint32_t origin) const {
    const auto found = peersByOrigin.find(origin);
    return found == peersByOrigin.end() ? 0 : found->second;
}

bool EnetHost::MayConnect(std::uint32_t origin) {
    if (!IsServer()) return true;
    if (connectsByOrigin.size() >= MaxOrigins && !connectsByOrigin.contains(origin)) connectsByOrigin.clear();
    return connectsByOrigin.try_emplace(origin, limits.connectsPerSecond, limits.connectBurst)
        .first->second.Take(SteadyMilliseconds());
}

void EnetHost::Poll(HostListener& listener) {
    // ENet's intercept knows only its own host.
    polling = this;
    CloseDoomed(listener);
    // A host without peers sleeps up to a second, and the sweep times a handshake from the last one: so
    // it sweeps before the read that may hold a connect, which nobody's silence can then be taken for.
    if (IsServer() && knownPeers == 0 && Clock::now() - lastSweep >= 100ms) Sweep(listener);
    // Each call of ENet's service walks every peer twice, around one read of up to 256 datagrams: with 2,000
    // peers that cost more than their traffic. So one call for each read, the events it queued without
    // another, and one flush for what they sent: a quarter fewer walks.
    const enet_uint32 receivedBeforePoll = host->totalReceivedPackets;
    for (int passes = 0; passes < MaxPassesPerPoll; ++passes) {
        const enet_uint32 receivedBefore = host->totalReceivedPackets;
        readTime = Clock::now();
        ENetEvent event;
        const int status = enet_host_service(host, &event, 0);
        for (int more = status; more > 0; more = enet_host_check_events(host, &event)) {
            Dispatch(event, listener);
            CloseDoomed(listener);
        }
        // An error concerns one datagram, not the socket. A full read may have left more behind, and an
        // event from before the read means that it has not happened yet.
        const enet_uint32 received = host->totalReceivedPackets - receivedBefore;
        if (status == 0 || (status > 0 && received > 0 && received < DatagramsInARead)) break;
    }
    enet_host_flush(host);
    hasJustReceived = host->totalReceivedPackets != receivedBeforePoll;
    // After reading, so that a stall of our own is not taken for the peer's silence.
    if (Clock::now() - lastSweep >= 100ms) Sweep(listener);
}

void EnetHost::Dispatch(const ENetEvent& event, HostListener& listener) {
    const auto id = static_cast<PeerId>(event.peer - host->peers);
    Peer& peer = peers[id];
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        peer.lastMessage = readTime;
        if (IsServer() && --peer.allowance < 0) {
            Drop(id);
        } else {
            listener.OnMessage(id,
                               {reinterpret_cast<const char*>(event.packet->data), event.packet->dataLength});
        }
        enet_packet_destroy(event.packet);
    } else if (event.type == ENET_EVENT_TYPE_DISCONNECT) {
        const auto said = static_cast<DisconnectCause>(event.data);
        Close(id, said <= DisconnectCause::BrokeRules ? said : DisconnectCause::ClosedByServer, listener);
    } else if (IsServer() && (PeersFrom(event.peer->address.host) >= limits.peers ||
                              (knownPeers >= maxPeers && !MakeRoomFor(event.peer->address.host, listener)))) {
        Close(id, DisconnectCause::ServerFull, listener);
    } else {
        // Or ENet throws unreliable messages away whenever the round trip wobbles.
        event.peer->packetThrottleDeceleration = 0;
        enet_peer_timeout(event.peer, 0, AcknowledgeLimitMilliseconds, AcknowledgeLimitMilliseconds);
        peer = {.isKnown = true, .origin = event.peer->address.host};
        ++knownPeers;
        if (IsServer()) ++peersByOrigin[peer.origin];
        listener.OnConnected(id);
    }
}

bool EnetHost::MakeRoomFor(std::uint32_t origin, HostListener& listener) {
    const auto most =
        std::ranges::max_element(peersByOrigin, {}, [](const auto& entry) { return entry.second; });
    if (most == peersByOrigin.end() || most->second <= PeersFrom(origin) + 1) return false;
    const std::uint32_t crowded = most->first;
    std::optional<PeerId> idlest;
    for (PeerId id = 0; id < peers.size(); ++id) {
        const Peer& peer = peers[id];
        if (peer.isKnown && peer.origin == crowded &&
            (!idlest || peer.lastMessage < peers[*idlest].lastMessage))
            idlest = id;
    }
    if (!idlest) return false;
    Close(*idlest, DisconnectCause::ServerFull, listener);
    return true;
}

void EnetHost::Sweep(HostListener& listener) {
    const auto now = Clock::now();
    const float earned =
        std::chrono::duration<float>(now - std::exchange(lastSweep, now)).count() * MessagesPerSecond;
    for (PeerId id = 0; id < peers.size(); ++id) {
        Peer& peer = peers[id];
        peer.allowance = std::min<float>(peer.allowance + earned, MessagesInABurst);
        if (host->peers[id].state == ENET_PEER_STATE_DISCONNECTED) {
            // A handshake that begins in this slot is timed from here.
            peer.lastHeard = now;
        } else if (now - peer.lastHeard > SilenceLimit) {
            Close(id, DisconnectCause::Timeout, listener);
        } else if (peer.isDoomed || (IsServer() && HasLongOutgoingQueues(host->peers[id]))) {
            Close(id, DisconnectCause::BrokeRules, listener);
        }
    }
}

void EnetHost::Close(PeerId peer, DisconnectCause cause, HostListener& listener) {
    enet_peer_disconnect_now(&host->peers[peer], static_cast<enet_uint32>(cause));
    peers[peer].lastHeard = Clock::now();
    peers[peer].isDoomed = false;
    if (!std::exchange(peers[peer].isKnown, false)) return;
    --knownPeers;
    if (const auto found = peersByOrigin.find(peers[peer].origin);
        found != peersByOrigin.end() && --found->second <= 0) {
        peersByOrigin.erase(found);
    }
    listener.OnDisconnected(peer, cause);
}

void EnetHost::CloseDoomed(HostListener& listener) {
    // Called after every event, and there is seldom anything to close.
    if (doomed.empty()) return;
    for (const PeerId peer : std::exchange(doomed, {})) Close(peer, DisconnectCause::BrokeRules, listener);
}

void EnetHost::SendToMany(std::span<const PeerId> peers, std::string_view bytes, Delivery delivery) {
    if (bytes.empty() || bytes.size() > MaxMessageBytes || peers.empty()) return;
    const bool isReliable = delivery == Delivery::Reliable;
    // One packet that every queue refers to: a copy for each subscriber took a chat of 600 to 1.7 GB.
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), isReliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    for (const PeerId peer : peers) {
        enet_peer_send(&host->peers[peer], isReliable ? ReliableChannel : UnreliableChannel, packet);
    }
    if (packet->referenceCount == 0) enet_packet_destroy(packet);
    if (!IsServer()) enet_host_flush(host);
}

std::uint32_t EnetHost::Origin(PeerId peer) const {
    return peer < host->peerCount ? host->peers[peer].address.host : 0;
}

bool EnetHost::Send(PeerId peer, std::string_view bytes, Delivery delivery) {
    if (bytes.empty() || bytes.size() > MaxMessageBytes) return false;
    const bool isReliable = delivery == Delivery::Reliable;
    ENetPacket* packet =
        enet_packet_create(bytes.data(), bytes.size(), isReliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (enet_peer_send(&host->peers[peer], isReliable ? ReliableChannel : UnreliableChannel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    // A server sends in the batch that ends its poll; a client's next poll is a frame away.
    if (!IsServer()) enet_host_flush(host);
    return true;
}

}  // namespace kestrun
