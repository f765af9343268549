/*
 * Times the leaderboard and the submitting of scores over HTTP against a server whose database
 * already holds up to a million players. StartWithPlayers writes the rows straight into the
 * database file and only then starts the server. One benchmark compares the median request at two
 * table sizes, and the other lets 16 clients share out 40,000 submits and reads the server's
 * memory before and after.
 */
#include <benchmark/benchmark.h>

#include <atomic>
#include <random>
#include <thread>

#include "measure.h"
#include "server/api/api.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

constexpr int ManyPlayers = 1'000'000;

/// Scores fall off as in a real game: most are low, and a few reach far beyond the highest rank.
void StartWithPlayers(RealServer& server, int count) {
    Database database(server.folder.filePath("kestrun.db").toStdString());
    database.Run("PRAGMA cache_size = -400000");
    SQLite::Transaction transaction = database.Begin();
    std::mt19937 random(1);
    // The mean is 600, so about half of the players score below 416.
    std::exponential_distribution<double> scores(1.0 / 600);
    for (int i = 0; i < count; ++i) {
        database.Run(
            "INSERT INTO players (player_uid, player_name, avatar_id, score, created_at) "
            "VALUES (?, 'Player#' || ?, 'avatar_01', ?, 0)",
            NumberedUid(i), i, static_cast<int>(scores(random)));
    }
    // One transaction for all rows spares a commit for each insert, and it must end before the
    // server starts so that the server finds the players.
    transaction.commit();
    server.Start();
}

double MedianLeaderboardTime(int players, benchmark::State& state) {
    RealServer server;
    StartWithPlayers(server, players);
    RawHttp http;
    std::vector<double> times;
    for (int i = 0; i < 2000; ++i) {
        // 7919 is prime and divides neither table size, so the requests jump about without
        // favouring anyone: 2000 different players out of a million, or each of 1000 players
        // twice.
        const std::string target = "leaderboard.php?limit=100&player_uid=" + NumberedUid(i * 7919 % players);
        RawHttp::Reply reply;
        times.push_back(Milliseconds([&] { reply = http.Call(target); }));
        // Guards the measurement: a reply without the player's own rank would have skipped part of
        // the work being timed.
        if (reply.body.find(R"("me":{)") == std::string::npos) state.SkipWithError("No own row");
    }
    return Percentile(times, 50);
}

void TopHundredWithOwnRank(benchmark::State& state) {
    for ([[maybe_unused]] auto iteration : state) {
        const double few = MedianLeaderboardTime(1000, state);
        const double many = MedianLeaderboardTime(ManyPlayers, state);
        state.counters["median_ms"] = many;
        state.counters["times_1000_players"] = many / few;
    }
    state.SetLabel("1,000,000 players; target: at most 3 ms, and 2 times");
}
BENCHMARK(TopHundredWithOwnRank)->Iterations(1)->Unit(benchmark::kSecond);

void ScoreSubmits(benchmark::State& state) {
    constexpr int Clients = 16;
    constexpr int Submits = 40'000;
    RealServer server;
    StartWithPlayers(server, ManyPlayers);
    state.counters["idle_mb"] = server.ResidentMegabytes();

    std::atomic<int> next = 0;
    std::atomic<int> accepted = 0;
    const auto submit = [&] {
        RawHttp http;
        // The shared counter hands each number to one client. As 40,000 is below the number of
        // players, each submit also meets a different player.
        for (int i = next++; i < Submits; i = next++) {
            const int player = i * 7919 % ManyPlayers;
            const api::LeaderboardSubmitRequest<> win{.player_uid = NumberedUid(player),
                                                      .player_name = "Player#" + std::to_string(player),
                                                      .avatar_id = "avatar_01",
                                                      .score_delta = 15,
                                                      .score_update_mode = api::DeltaMode,
                                                      .pvp_matches = 1};
            accepted += http.Call("submit_score.php", WriteJson(win)).status == 200;
        }
    };
    for ([[maybe_unused]] auto iteration : state) {
        const double time = Milliseconds([&] {
            std::vector<std::jthread> clients(Clients);
            for (std::jthread& client : clients) client = std::jthread(submit);
        });
        // Only accepted submits count, and the time is in milliseconds: 40,000 in 8,000 ms make
        // 5,000 a second.
        state.counters["per_second"] = accepted / time * 1000;
    }
    state.counters["idle_afterwards_mb"] = server.ResidentMegabytes();
    state.SetLabel("1,000,000 players; target: at least 3,000 a second, idle at most 20 MB");
}
BENCHMARK(ScoreSubmits)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrun
