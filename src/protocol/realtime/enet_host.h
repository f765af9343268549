#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "protocol/address.h"
#include "protocol/realtime/host.h"
#include "protocol/realtime/rate_limit.h"

// NOLINTBEGIN(bugprone-reserved-identifier): ENet's own names, declared to keep its header in one file.
struct _ENetHost;
struct _ENetEvent;
// NOLINTEND(bugprone-reserved-identifier)

namespace kestrun {

/// What one address may take of a server, so that one machine cannot keep everyone else out: enough
/// for a household, or the players behind one carrier's shared address.
struct OriginLimits {
    /// A carrier's shared address has hundreds of players. When the host is full, a newcomer from an address
    /// that holds fewer takes the place of the longest idle peer of the address that holds the most.
    int peers = 1000;
    /// New connections, of which ENet keeps each half-open one for up to `SilenceLimit`.
    float connectsPerSecond = 32;
    float connectBurst = 128;
};

/// A host over ENet, with the limits that ENet lacks: on silence, and in a server on each peer's rate and
/// on the queues that a peer can make grow.
class EnetHost : public Host {
public:
    // What a server takes from one peer: a few times what a talking player sends.
    static constexpr int MessagesPerSecond = 150;
    static constexpr int MessagesInABurst = 400;

    // Both give null when there is no socket to be had.
    static std::unique_ptr<EnetHost> Listen(const Address& address, int maxPeers, OriginLimits limits = {});
    /// From the address `from` when it is given, as tests and benchmarks stand for many machines.
    static std::unique_ptr<EnetHost> Connect(const Address& address, const std::string& from = {});
    ~EnetHost() override;

    void Poll(HostListener& listener) override;
    bool Send(PeerId peer, std::string_view bytes, Delivery delivery) override;
    void SendToMany(std::span<const PeerId> peers, std::string_view bytes, Delivery delivery) override;
    void Drop(PeerId peer) override { doomed.push_back(peer); }
    std::uint32_t Origin(PeerId peer) const override;

    /// Until something arrives, there is other work for `Poll`, or `Interrupt`; whether something arrived.
    bool Wait() const;
    /// How long `Wait` may sleep.
    int WaitMilliseconds() const;
    /// Ends the current or next `Wait`, from any thread.
    void Interrupt() const;

    /// Whether ENet may see this. It would set memory aside for fragments, and queue empty packets, past
    /// all its limits; we send neither.
    static bool IsHarmless(std::string_view datagram);

private:
    using Clock = std::chrono::steady_clock;

    struct Peer {
        /// The listener is owed a report when it goes.
        bool isKnown = false;
        /// It has sent what ENet must not see, and is closed at the next sweep; till then it is not heard.
        bool isDoomed = false;
        Clock::time_point lastHeard = Clock::now();
        /// Of a message, as pings keep an idle peer heard.
        Clock::time_point lastMessage = Clock::now();
        float allowance = MessagesInABurst;
        std::uint32_t origin = 0;
    };

    /// A client has a `maxPeers` of 0.
    EnetHost(_ENetHost* host, int maxPeers);

    static int Intercept(_ENetHost* host, _ENetEvent* event);
    /// Whether a new connection from `origin` may begin its handshake now.
    bool MayConnect(std::uint32_t origin);
    int PeersFrom(std::uint32_t origin) const;
    /// Makes room for a newcomer from `origin` in a full host; false when its address holds the most.
    bool MakeRoomFor(std::uint32_t origin, HostListener& listener);
    void Dispatch(const _ENetEvent& event, HostListener& listener);
    void Sweep(HostListener& listener);
    void Close(PeerId peer, DisconnectCause cause, HostListener& listener);
    void CloseDoomed(HostListener& listener);
    bool IsServer() const { return maxPeers > 0; }

    _ENetHost* host;
    /// An event that `Interrupt` sets; a server's only.
    int interruption;
    int maxPeers;
    int knownPeers = 0;
    std::vector<Peer> peers;
    std::vector<PeerId> doomed;
    Clock::time_point lastSweep = Clock::now();
    /// When the current read of the socket began.
    Clock::time_point readTime = Clock::now();
    /// Whether the last poll read anything: such a host wakes again soon anyway.
    bool hasJustReceived = false;
    OriginLimits limits;
    std::unordered_map<std::uint32_t, int> peersByOrigin;
    std::unordered_map<std::uint32_t, RateLimit> connectsByOrigin;
};

}  // namespace kestrun
