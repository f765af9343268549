/*
 * Passes UDP datagrams between clients and one target, losing and delaying some on purpose. A
 * single thread runs it all: Receive draws each datagram's fate and puts the survivors in waiting
 * with a due time, and Run sends them once that has come. Each client gets an upstream socket of
 * its own, by which replies find their way back.
 */
#include "support/lossy_relay.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace kestrun {
namespace {

sockaddr_in ToSocketAddress(const Address& address) {
    sockaddr_in converted{};
    converted.sin_family = AF_INET;
    converted.sin_port = htons(address.port);
    inet_pton(AF_INET, address.host.c_str(), &converted.sin_addr);
    return converted;
}

}  // namespace

int BoundUdpSocket(const sockaddr_in& address) {
    // Non-blocking, because Receive reads until the socket has nothing left and would otherwise
    // hang there. The caller must close it.
    const int socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Or a burst is lost here, whatever share was asked for.
    const int bufferBytes = 4 << 20;
    setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &bufferBytes, sizeof bufferBytes);
    if (bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(socket);
        throw std::runtime_error("Cannot bind a UDP port");
    }
    return socket;
}

LossyRelay::LossyRelay(const Address& listen, const Address& target, const LinkFaults& faults)
    : target(ToSocketAddress(target)),
      faults(faults),
      listening(BoundUdpSocket(ToSocketAddress(listen))),
      random(faults.seed),
      thread([this](const std::stop_token& stop) { Run(stop); }) {}

LossyRelay::~LossyRelay() {
    // The thread uses the sockets and adds to upstreams, so it must have ended before they are
    // closed.
    thread.request_stop();
    thread.join();
    close(listening);
    for (const auto& [client, socket] : upstreams) close(socket);
}

void LossyRelay::Run(const std::stop_token& stop) {
    std::vector<pollfd> sockets;
    while (!stop.stop_requested()) {
        // Built anew each round, as Receive may have added an upstream for a new client.
        sockets.assign(1, {listening, POLLIN, 0});
        for (const auto& [client, socket] : upstreams) sockets.push_back({socket, POLLIN, 0});
        // Short, so that a stop is noticed soon and a due datagram leaves on time.
        poll(sockets.data(), sockets.size(), 1);
        for (const pollfd& socket : sockets) {
            if (socket.revents & POLLIN) Receive(socket.fd, socket.fd == listening);
        }
        while (!waiting.empty() && waiting.top().due <= Clock::now()) {
            const Datagram& datagram = waiting.top();
            sendto(datagram.socket, datagram.bytes.data(), datagram.bytes.size(), 0,
                   reinterpret_cast<const sockaddr*>(&datagram.to), sizeof datagram.to);
            waiting.pop();
        }
    }
}

void LossyRelay::Receive(int socket, bool isFromClient) {
    char buffer[65536];
    sockaddr_in from{};
    socklen_t fromSize = sizeof from;
    for (;;) {
        const ssize_t size =
            recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (size < 0) return;
        // The draw lies from 0 up to but not including 1, so a share of 0 loses nothing and 1
        // loses everything.
        if (std::uniform_real_distribution<double>()(random) < faults.dropShare) {
            ++dropped;
            continue;
        }
        const auto jitter =
            std::uniform_int_distribution<long>(-faults.jitter.count(), faults.jitter.count())(random);
        // With a delay of 50 ms and a jitter of 20 ms, a datagram falls due 30 to 70 ms from now.
        const auto due = Clock::now() + faults.delay + std::chrono::milliseconds(jitter);
        if (isFromClient) {
            waiting.push({due, UpstreamFor(from), target, std::string(buffer, size)});
        } else {
            // Sent from the listening socket, so that the client sees the reply come from the
            // address it wrote to.
            waiting.push({due, listening, clientOf.at(socket), std::string(buffer, size)});
        }
    }
}

int LossyRelay::UpstreamFor(const sockaddr_in& client) {
    const auto key = std::pair(client.sin_addr.s_addr, client.sin_port);
    if (const auto found = upstreams.find(key); found != upstreams.end()) return found->second;
    sockaddr_in any{};
    // Address and port stay zero, so the system picks a free port on any interface.
    any.sin_family = AF_INET;
    const int socket = BoundUdpSocket(any);
    upstreams[key] = socket;
    clientOf[socket] = client;
    return socket;
}

}  // namespace kestrun
