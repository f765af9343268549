#pragma once

#include <netinet/in.h>

#include <queue>

#include <atomic>
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include "protocol/address.h"

namespace kestrun {

/// Non-blocking, with a receive buffer for bursts; throws when the address is taken.
int BoundUdpSocket(const sockaddr_in& address);

/// What the relay does to each datagram, either way.
struct LinkFaults {
    double dropShare = 0;
    std::chrono::milliseconds delay{0};
    /// Each datagram's delay is drawn from delay ± jitter, which reorders them.
    std::chrono::milliseconds jitter{0};
    std::uint32_t seed = 1;
};

/// Passes UDP datagrams between its loopback port and a target, and back to whoever sent them, with faults.
class LossyRelay {
public:
    /// Throws when the port is taken.
    LossyRelay(const Address& listen, const Address& target, const LinkFaults& faults);
    LossyRelay(const LossyRelay&) = delete;
    ~LossyRelay();

    std::size_t Dropped() const { return dropped; }

private:
    using Clock = std::chrono::steady_clock;

    struct Datagram {
        Clock::time_point due;
        int socket;
        sockaddr_in to;
        std::string bytes;

        bool operator>(const Datagram& other) const { return due > other.due; }
    };

    void Run(const std::stop_token& stop);
    void Receive(int socket, bool isFromClient);
    /// The socket that speaks to the target for this client, made on its first datagram.
    int UpstreamFor(const sockaddr_in& client);

    sockaddr_in target;
    LinkFaults faults;
    int listening;
    std::map<std::pair<std::uint32_t, std::uint16_t>, int> upstreams;
    std::map<int, sockaddr_in> clientOf;
    std::priority_queue<Datagram, std::vector<Datagram>, std::greater<>> waiting;
    std::mt19937 random;
    std::atomic<std::size_t> dropped = 0;
    std::jthread thread;
};

}  // namespace kestrun
