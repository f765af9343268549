#include <benchmark/benchmark.h>

#include <chrono>

#include "measure.h"
#include "support/raw_web_socket.h"

namespace kestrun {
namespace {

constexpr int Subscribers = 1000;
constexpr int Rounds = 50;
/// Each speaks in turn, so that none comes near its rate limit.
constexpr int Publishers = 10;

std::string Line(int round) {
    return R"({"type":"chat","channel":"global","messageId":"round-)" + std::to_string(round) +
           R"(","message":"Woof! Anyone up for a battle?","playerUid":"0123456789abcdef0123456789abcdef",)"
           R"("playerName":"Player#12345","avatarId":"avatar_03","createdAt":"2026-01-02T03:04:05.6780000Z"})";
}

void OneMessageToAThousandSubscribers(benchmark::State& state) {
    RealServer server;
    server.Start();
    std::vector<std::unique_ptr<RawWebSocket>> subscribers;
    for (int i = 0; i < Subscribers; ++i) {
        // From several addresses, each within what one may hold open.
        const std::string from = "127.0." + std::to_string(1 + i / 200) + ".1";
        auto& subscriber = subscribers.emplace_back(std::make_unique<RawWebSocket>(0, from.c_str()));
        subscriber->Send(R"({"type":"subscribe","channel":"global"})");
        if (!subscriber->IsOpen() || !subscriber->Receive()) return state.SkipWithError("No subscription");
    }
    std::vector<std::unique_ptr<RawWebSocket>> publishers;
    for (int i = 0; i < Publishers; ++i) publishers.push_back(std::make_unique<RawWebSocket>());

    std::vector<double> times;
    for ([[maybe_unused]] auto iteration : state) {
        for (int round = 0; round < Rounds; ++round) {
            const std::string line = Line(round);
            const std::string id = "round-" + std::to_string(round);
            times.push_back(Milliseconds([&] {
                publishers[round % Publishers]->Send(line);
                // Reading them in turn ends when the last has it: the others are in their buffers by then.
                for (const auto& subscriber : subscribers) {
                    const auto heard = subscriber->Receive();
                    if (!heard || heard->find(id) == std::string::npos) state.SkipWithError("Lost a message");
                }
            }));
        }
    }
    state.counters["median_ms"] = Percentile(times, 50);
    state.counters["server_mb"] = server.ResidentMegabytes();
    state.SetLabel("1,000 subscribers over loopback; target: at most 20 ms, server at most 40 MB");
}
BENCHMARK(OneMessageToAThousandSubscribers)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrun
