/*
 * Sends numbered datagrams through a LossyRelay to a target socket and measures what the relay
 * loses, how long it holds the rest and whether their order changes. The number in each datagram
 * leads back to its send time. The target then answers the address it last heard from, which must
 * bring the answer back through the relay to the client.
 */
#include "support/lossy_relay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;

/// A plain UDP socket on this process's address.
class Socket {
public:
    // Port 0 lets the system choose a free port, which suits the client, since nobody has to know
    // it beforehand.
    explicit Socket(std::uint16_t port) : fd(BoundUdpSocket(At(port))) {}
    // The destructor closes the descriptor, so a copy would close it a second time.
    Socket(const Socket&) = delete;
    ~Socket() { close(fd); }

    static sockaddr_in At(std::uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        inet_pton(AF_INET, PrivateAddress().host.c_str(), &address.sin_addr);
        return address;
    }

    void SendTo(const sockaddr_in& to, std::string_view bytes) const {
        sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }

    /// Whatever has come, and from where the last of it.
    std::vector<std::string> Receive() {
        std::vector<std::string> received;
        char buffer[2048];
        socklen_t size = sizeof lastSender;
        // Ends only when recvfrom fails, as it does on a non-blocking socket with nothing left to
        // read; an empty datagram has length 0 and still counts.
        for (ssize_t length; (length = recvfrom(fd, buffer, sizeof buffer, 0,
                                                reinterpret_cast<sockaddr*>(&lastSender), &size)) >= 0;) {
            received.emplace_back(buffer, length);
        }
        return received;
    }

    int fd;
    sockaddr_in lastSender{};
};

TEST(LossyRelay, DropsAboutTheShareAskedForAndDelaysAndReordersTheRest) {
    constexpr std::uint16_t RelayPort = 17710;
    constexpr std::uint16_t TargetPort = 17711;
    constexpr int Count = 2000;
    const LossyRelay relay({PrivateAddress().host, RelayPort}, {PrivateAddress().host, TargetPort},
                           {.dropShare = 0.1, .delay = 150ms, .jitter = 30ms, .seed = 7});
    Socket client(0);
    Socket target(TargetPort);

    using Clock = std::chrono::steady_clock;
    std::vector<Clock::time_point> sentAt;
    for (int i = 0; i < Count; ++i) {
        sentAt.push_back(Clock::now());
        client.SendTo(Socket::At(RelayPort), std::to_string(i));
    }
    std::vector<int> order;
    std::vector<Clock::duration> delays;
    const auto allCame = [&] {
        for (const std::string& datagram : target.Receive()) {
            order.push_back(std::stoi(datagram));
            delays.push_back(Clock::now() - sentAt[order.back()]);
        }
        // Every datagram is either received or counted as dropped, so the test is done when both
        // add up to 2000.
        return order.size() + relay.Dropped() == Count;
    };
    ASSERT_TRUE(WaitFor(allCame, 5));
    // Expects 200 dropped, give or take 40.
    EXPECT_NEAR(relay.Dropped(), Count * 0.1, Count * 0.02);
    // The shortest delay is 150 ms less 30 ms of jitter, 120 ms; the bound leaves 5 ms for timing
    // error.
    EXPECT_GT(std::ranges::min(delays), 115ms);
    // The middle one, since a busy machine can hold up any few of them on either end.
    std::ranges::nth_element(delays, delays.begin() + std::ssize(delays) / 2);
    EXPECT_LT(delays[delays.size() / 2], 300ms);
    EXPECT_FALSE(std::ranges::is_sorted(order));

    // And back to the sender.
    std::vector<std::string> answers;
    const auto isAnswered = [&] {
        // Sends another answer at each poll, so one lost on the way back doesn't fail the test.
        target.SendTo(target.lastSender, "pong");
        for (std::string& datagram : client.Receive()) answers.push_back(std::move(datagram));
        return !answers.empty();
    };
    EXPECT_TRUE(WaitFor(isAnswered, 10));
    EXPECT_EQ(answers.at(0), "pong");
}

}  // namespace
}  // namespace kestrun
