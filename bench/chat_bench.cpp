#include <benchmark/benchmark.h>

#include <chrono>

#include "measure.h"
#include "mqtt_broker.h"
#include "support/headless.h"
#include "support/raw_web_socket.h"
#include "support/realtime_peer.h"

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

/// The median of `Rounds` messages, each timed from its publishing until the last subscriber has it.
template <class Publisher, class Subscriber>
std::optional<double> FanOutMilliseconds(const std::vector<std::unique_ptr<Publisher>>& publishers,
                                         const std::vector<std::unique_ptr<Subscriber>>& subscribers,
                                         const auto& publish) {
    std::vector<double> times;
    bool isLost = false;
    for (int round = 0; round < Rounds; ++round) {
        const std::string line = Line(round);
        const std::string id = "round-" + std::to_string(round);
        times.push_back(Milliseconds([&] {
            publish(*publishers[round % Publishers], line);
            // Reading them in turn ends when the last has it: the others are in their buffers by then.
            for (const auto& subscriber : subscribers) {
                const auto heard = subscriber->Receive();
                isLost = isLost || !heard || heard->find(id) == std::string::npos;
            }
        }));
    }
    if (isLost) return std::nullopt;
    return Percentile(times, 50);
}

/// The same fan-out through the broker over plain MQTT, the same payload on one topic.
std::optional<double> BrokerMilliseconds() {
    const MqttBroker broker;
    if (!broker.IsRunning()) return std::nullopt;
    std::vector<std::unique_ptr<MqttClient>> subscribers;
    for (int i = 0; i < Subscribers; ++i) {
        auto& subscriber =
            subscribers.emplace_back(std::make_unique<MqttClient>(broker.Port(), "s" + std::to_string(i)));
        if (!subscriber->IsOpen() || !subscriber->Subscribe("global")) return std::nullopt;
    }
    std::vector<std::unique_ptr<MqttClient>> publishers;
    for (int i = 0; i < Publishers; ++i)
        publishers.push_back(std::make_unique<MqttClient>(broker.Port(), "p" + std::to_string(i)));
    return FanOutMilliseconds(publishers, subscribers, [](MqttClient& publisher, const std::string& line) {
        publisher.Publish("global", line);
    });
}

/// Our WebSocket chat against Debian's MQTT broker, each with its own subscribers over TCP on loopback:
/// WebSocket frames for ours, MQTT packets for the broker's, which is what its own clients speak.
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

    std::optional<double> ours;
    std::optional<double> broker;
    for ([[maybe_unused]] auto iteration : state) {
        ours = FanOutMilliseconds(
            publishers, subscribers,
            [](RawWebSocket& publisher, const std::string& line) { publisher.Send(line); });
        broker = BrokerMilliseconds();
    }
    if (!ours) return state.SkipWithError("Lost a message");
    if (!broker) return state.SkipWithError("The broker lost a message or did not start");
    state.counters["median_ms"] = *ours;
    state.counters["broker_median_ms"] = *broker;
    state.counters["times_broker"] = *ours / *broker;
    state.counters["server_mb"] = server.ResidentMegabytes();
    state.SetLabel(
        "1,000 subscribers over loopback; target: at most 20 ms and 0.8 times the broker, server at most 40 "
        "MB");
}
BENCHMARK(OneMessageToAThousandSubscribers)->Iterations(1)->Unit(benchmark::kSecond);

/// Every player of a lobby on the chat service, each publishing as often as the game lets it and reading
/// all it hears; the server's memory is sampled throughout.
void ChatServiceFanOut(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto count = static_cast<int>(state.range(0));
    RealServer server;
    server.Start();
    const Address service = PrivateAddress().Of(RealtimeService::Chat);
    std::vector<std::unique_ptr<ChatPeer>> players;
    for (int i = 0; i < count; ++i)
        players.push_back(std::make_unique<ChatPeer>(service, "127.0." + std::to_string(1 + i / 100) + ".1"));
    std::size_t heard = 0;
    const auto pollAll = [&] {
        for (const auto& player : players) {
            player->Poll();
            heard += player->heard.size();
            player->heard.clear();
        }
    };
    if (!WaitFor([&] {
            pollAll();
            return std::ranges::all_of(players, [](const auto& player) { return player->isConnected; });
        })) {
        return state.SkipWithError("Not all connected");
    }
    for (int i = 0; i < count; ++i) {
        players[i]->Say(chat::Hello{{"kestrun-chat", "eu", "1.0"}, "p" + std::to_string(i)});
        players[i]->Say(chat::Subscribe{{"global"}, 0});
    }
    const std::string line(150, 'w');
    double peakMegabytes = 0;
    for ([[maybe_unused]] auto iteration : state) {
        const auto end = Clock::now() + std::chrono::seconds(10);
        for (auto nextRound = Clock::now(); Clock::now() < end;) {
            if (Clock::now() >= nextRound) {
                for (const auto& player : players) player->Say(chat::Publish{"global", chat::Text{line}});
                nextRound += std::chrono::milliseconds(500);
                peakMegabytes = std::max(peakMegabytes, server.ResidentMegabytes());
            }
            pollAll();
        }
    }
    state.counters["server_peak_mb"] = peakMegabytes;
    state.counters["dropped"] = static_cast<double>(
        std::ranges::count_if(players, [](const auto& player) { return player->endedBy.has_value(); }));
    state.counters["heard_per_player_per_second"] = static_cast<double>(heard) / count / 10;
    state.SetLabel(std::to_string(count) + " players, each publishing twice a second on one channel");
}
BENCHMARK(ChatServiceFanOut)->Arg(300)->Arg(600)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrun
