#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string_view>

namespace kestrun {

/// Always within one datagram.
inline constexpr std::size_t MaxMessageBytes = 1200;

/// For an answer to a connect, and for any sign of life afterwards.
inline constexpr std::chrono::milliseconds SilenceLimit{5000};

/// Used again once its peer has been reported gone. To a client, the server is 0.
using PeerId = std::uint32_t;

/// Reliable messages arrive once and in order. Unreliable ones may be lost, and wait for no other.
enum class Delivery { Reliable, Unreliable };

enum class DisconnectCause : std::uint32_t {
    Timeout,
    ClosedByClient,
    ClosedByServer,
    ServerFull,
    BrokeRules,
    NoAddress
};

class HostListener {
public:
    virtual ~HostListener() = default;
    virtual void OnConnected(PeerId peer) = 0;
    virtual void OnMessage(PeerId peer, std::string_view bytes) = 0;
    /// Once for each connection; for a client also when connecting fails.
    virtual void OnDisconnected(PeerId peer, DisconnectCause cause) = 0;
};

/// One end of realtime connections, for one thread. Destroying it closes them.
class Host {
public:
    virtual ~Host() = default;

    /// Never waits. The listener is called from here alone.
    virtual void Poll(HostListener& listener) = 0;
    /// False when the peer is gone or the message too long.
    virtual bool Send(PeerId peer, std::string_view bytes, Delivery delivery) = 0;
    /// The same message to each, which a host may keep once for all.
    virtual void SendToMany(std::span<const PeerId> peers, std::string_view bytes, Delivery delivery) {
        for (const PeerId peer : peers) Send(peer, bytes, delivery);
    }
    /// For breaking the rules. Nothing more arrives from the peer but the report that it is gone.
    virtual void Drop(PeerId peer) = 0;
    /// The peer's address without its port, for limits that one machine or network must not escape by
    /// opening more connections.
    virtual std::uint32_t Origin(PeerId /*peer*/) const { return 0; }
};

/// Milliseconds on a clock that never steps, wrapping round.
inline std::uint32_t SteadyMilliseconds() {
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace kestrun
