#pragma once

#include <pthread.h>

#include <chrono>
#include <stop_token>
#include <thread>

#include "protocol/realtime/enet_host.h"
#include "server/errors.h"

namespace kestrun {

/// One realtime service, on a UDP port and a thread of its own.
template <class Service>
class RealtimeServer {
public:
    /// ENet can number 4,095.
    static constexpr int MaxPeers = 4000;

    /// Throws a `StartError`. The service is made of the host and `serviceArguments`.
    template <class... Arguments>
    explicit RealtimeServer(const Address& address, int maxPeers = MaxPeers, Arguments&&... serviceArguments)
        : host(Listen(address, maxPeers)),
          service(*host, std::forward<Arguments>(serviceArguments)...),
          thread([this, address](const std::stop_token& stop) {
              // So that top, a profiler or a benchmark can tell the services apart.
              pthread_setname_np(pthread_self(), ThreadName(address.port).c_str());
              Run(stop);
          }) {}

    static std::string ThreadName(std::uint16_t port) { return "udp " + std::to_string(port); }

private:
    static std::unique_ptr<EnetHost> Listen(const Address& address, int maxPeers) {
        auto listening = EnetHost::Listen(address, maxPeers);
        if (!listening) throw StartError("Cannot listen on " + address.ToString() + " (UDP).");
        return listening;
    }

    void Run(const std::stop_token& stop) {
        // A host alone waits up to a second.
        const std::stop_callback wake(stop, [this] { host->Interrupt(); });
        while (!stop.stop_requested()) {
            const bool hasArrived = host->Wait();
            const auto woken = std::chrono::steady_clock::now();
            host->Poll(service);
            // Lets datagrams gather, as waking for each one takes twice the processor time; but a poll
            // that took its millisecond already has, and a pause after it would only delay the rest.
            // After a wait that ran out, nothing is gathering.
            if (hasArrived) std::this_thread::sleep_until(woken + std::chrono::milliseconds(1));
        }
    }

    std::unique_ptr<EnetHost> host;
    Service service;
    std::jthread thread;
};

}  // namespace kestrun
