/*
 * Measures how much a realtime server loses, delays and costs while many rooms of two players bark
 * and talk at once. RoomTraffic runs the server in this process, has FillRooms connect the
 * players, and gives each client thread its own slice of them to Play. A message carries its send
 * time as its last value, so the hearer can work out the delay on the same clock. The threads
 * write to separate slots, which are added up after all have joined.
 */
#include <benchmark/benchmark.h>
#include <dirent.h>

#include <fstream>
#include <random>
#include <thread>

#include "measure.h"
#include "server/net/realtime_server.h"
#include "server/rooms/room_service.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/realtime_peer.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;
using rooms::ClientMessage, rooms::Entry;

constexpr auto TrafficTime = 10s;
constexpr auto BarkInterval = 60ms;
constexpr auto VoiceInterval = 20ms;
constexpr int ClientThreads = 12;
enum Code : std::uint8_t { Bark = 1, Voice };

std::uint32_t Microseconds() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

/// Processor seconds that the thread of this name has used, from /proc.
double ThreadSeconds(const std::string& name) {
    DIR* tasks = opendir("/proc/self/task");
    double seconds = 0;
    while (const dirent* task = readdir(tasks)) {
        const std::string folder = std::string("/proc/self/task/") + task->d_name;
        std::string comm;
        std::getline(std::ifstream(folder + "/comm"), comm);
        if (comm != name) continue;
        std::ifstream stat(folder + "/stat");
        std::string field;
        // After the name in brackets, which holds a space, utime and stime are the 12th and 13th fields.
        std::getline(stat, field, ')');
        for (int i = 0; i < 11; ++i) stat >> field;
        double user = 0;
        double system = 0;
        stat >> user >> system;
        // Both times are in clock ticks: at 100 ticks a second, 150 user and 50 system ticks make
        // 2.0 seconds.
        seconds = (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
    }
    closedir(tasks);
    return seconds;
}

/// A player who barks and talks to the one other player in its room.
struct Player {
    /// A hundred players to an address, as from as many households, each within what one may take.
    Player(const Address& server, int number)
        : peer(server, "127.0." + std::to_string(1 + number / 100) + ".1") {}

    RealtimePeer peer;
    std::chrono::steady_clock::time_point nextBark;
    std::chrono::steady_clock::time_point nextVoice;
    // Counts only what goes through the free function Say. FillRooms greets and enters straight
    // through the peer, so those messages don't weigh on the loss.
    int sent = 0;
};

/// What the players of one client thread heard.
struct Heard {
    int count = 0;
    std::vector<double> delays;
};

// Puts the send time behind the content, where Play's handler reads it with back(); a value added
// after it would break the delays.
void Say(Player& player, std::uint8_t code, std::vector<Value> content) {
    content.emplace_back(static_cast<std::int32_t>(Microseconds()));
    player.peer.Say(rooms::Event{.code = code, .content = std::move(content)}, Delivery::Unreliable);
    ++player.sent;
}

/// Polls every player in `players` until `isDone`.
bool PollUntil(std::vector<std::unique_ptr<Player>>& players, const std::function<bool()>& isDone) {
    return WaitFor([&] {
        for (const auto& player : players) player->peer.Poll();
        return isDone();
    });
}

/// Two players in each room, all connected and in.
std::vector<std::unique_ptr<Player>> FillRooms(const Address& server, int roomCount) {
    std::vector<std::unique_ptr<Player>> players;
    for (int i = 0; i < roomCount * 2; ++i) players.push_back(std::make_unique<Player>(server, i));
    PollUntil(players, [&] {
        return std::ranges::all_of(players, [](const auto& p) { return p->peer.isConnected; });
    });
    // The rooms first, so that each join finds its room.
    for (const bool isJoin : {false, true}) {
        // `isJoin` doubles as the first index: 0 takes the even players, who create, and 1 the odd
        // ones, who join. Players 6 and 7 both name "room 3".
        for (int i = isJoin; i < roomCount * 2; i += 2) {
            RealtimePeer& peer = players[i]->peer;
            peer.Say(rooms::Hello{{"kestrun", "eu", "1.0"}});
            peer.Say(rooms::Enter{isJoin ? Entry::Join : Entry::Create, "", "room " + std::to_string(i / 2)});
        }
        PollUntil(players, [&] {
            for (int i = isJoin; i < roomCount * 2; i += 2) {
                if (!players[i]->peer.Last<rooms::Entered>()) return false;
            }
            return true;
        });
    }
    return players;
}

/// Sends for `TrafficTime` and counts what arrives, on one thread.
void Play(std::span<const std::unique_ptr<Player>> players, Heard& heard, double& processorSeconds) {
    using Clock = std::chrono::steady_clock;
    for (const auto& player : players) {
        player->peer.onMessage = [&heard](rooms::ServerMessage& message) {
            if (const auto* event = std::get_if<rooms::Event>(&message)) {
                ++heard.count;
                const auto sentAt = static_cast<std::uint32_t>(std::get<std::int32_t>(event->content.back()));
                heard.delays.push_back((Microseconds() - sentAt) / 1000.0);
            }
        };
    }
    // Spread, as real players are, rather than all at once.
    std::mt19937 random(players.size());
    const auto start = Clock::now();
    for (const auto& player : players) {
        player->nextBark = start + std::chrono::microseconds(random() % 60'000);
        player->nextVoice = start + std::chrono::microseconds(random() % 20'000);
    }
    const std::string voice(90, 'v');
    const double processorStart = ProcessorSecondsOfThisThread();
    while (Clock::now() - start < TrafficTime) {
        const auto now = Clock::now();
        for (const auto& player : players) {
            player->peer.Poll();
            if (now >= player->nextBark) {
                Say(*player, Bark, {0.8F, true});
                // Steps on from the due time, not from `now`, so a late pass doesn't lower the
                // rate: a bark due at 60 ms but sent at 65 ms is still followed by one due at 120
                // ms.
                player->nextBark += BarkInterval;
            }
            if (now >= player->nextVoice) {
                Say(*player, Voice, {voice});
                player->nextVoice += VoiceInterval;
            }
        }
        std::this_thread::sleep_for(500us);
    }
    // The last messages are on their way.
    for (const auto end = Clock::now() + 300ms; Clock::now() < end; std::this_thread::sleep_for(1ms)) {
        for (const auto& player : players) player->peer.Poll();
    }
    processorSeconds = ProcessorSecondsOfThisThread() - processorStart;
}

void RoomTraffic(benchmark::State& state) {
    const auto roomCount = static_cast<int>(state.range(0));
    const Address address{PrivateAddress().host, 17720};
    // Declared before the players, so it outlives their connections.
    const RealtimeServer<RoomService> server(address);
    std::vector<std::unique_ptr<Player>> players = FillRooms(address, roomCount);

    for ([[maybe_unused]] auto iteration : state) {
        std::vector<Heard> heard(ClientThreads);
        std::vector<double> clientSeconds(ClientThreads);
        const std::string serverThread = RealtimeServer<RoomService>::ThreadName(address.port);
        const double serverStart = ThreadSeconds(serverThread);
        const double wallTime =
            Milliseconds([&] {
                std::vector<std::jthread> threads;
                // Rounds up so that no player is left over: 1000 players give slices of 84, and
                // the twelfth thread gets the last 76. With 2000 players the slice is 167, so a
                // room's two players can fall to different threads.
                const std::size_t slice = (players.size() + ClientThreads - 1) / ClientThreads;
                for (int i = 0; i < ClientThreads; ++i) {
                    const std::size_t begin = std::min(i * slice, players.size());
                    const auto mine =
                        std::span(players).subspan(begin, std::min(slice, players.size() - begin));
                    // `mine` and `i` are copied, as they end before the thread does. The vector
                    // joins its threads when the outer lambda ends, so the time covers them all
                    // and `heard` is complete afterwards.
                    threads.emplace_back([&, mine, i] { Play(mine, heard[i], clientSeconds[i]); });
                }
            }) /
            1000;
        int sent = 0;
        for (const auto& player : players) sent += player->sent;
        std::vector<double> delays;
        int received = 0;
        for (const Heard& part : heard) {
            received += part.count;
            delays.insert(delays.end(), part.delays.begin(), part.delays.end());
        }
        // Each message has one hearer, the other player in the room, so 667,000 sent and 666,333
        // received is a loss of 0.1 %.
        state.counters["loss_percent"] = 100.0 * (sent - received) / sent;
        state.counters["delay_p99_ms"] = Percentile(delays, 99);
        state.counters["delay_p50_ms"] = Percentile(delays, 50);
        state.counters["server_core_percent"] = 100 * (ThreadSeconds(serverThread) - serverStart) / wallTime;
        // Near 100, a client thread has no time to spare, and the delays tell of the clients as
        // much as of the server.
        state.counters["busiest_client_thread_percent"] = 100 * std::ranges::max(clientSeconds) / wallTime;
        state.counters["messages_per_second"] = sent / wallTime;
    }
    const bool isTarget = roomCount <= 500;
    state.SetLabel(std::to_string(roomCount) + " rooms of 2, barks every 60 ms and voice every 20 ms; " +
                   (isTarget ? "target: no loss, p99 at most 5 ms, at most 60 % of a core"
                             : "target: no loss in 5 runs, p99 at most 10 ms, at most 65 % of a core"));
}
// One iteration, as `sent` is never set back and a second would count the first one's messages
// again.
BENCHMARK(RoomTraffic)->Arg(500)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrun
