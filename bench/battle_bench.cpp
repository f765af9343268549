/*
 * Three benchmarks cover a growing part of the game: the sound analysis by itself, a whole battle
 * frame with its drawing, and the delay from a played bark to a moved bar. Each collects its own
 * samples through Milliseconds and reports percentiles of them as counters, next to the
 * framework's own timing. The fixed iteration counts set the number of samples. Targets are label
 * text, so missing one fails nothing.
 */
#include <benchmark/benchmark.h>

#include <QTest>

#include "core/player/match_player_data.h"
#include "measure.h"
#include "support/live_game.h"

namespace kestrun {
namespace {

// The yardstick for the analysis: one multiplication and one addition per sample of the same
// window.
float SumOfSquares(const Sound& window) {
    float sum = 0;
    for (const float sample : window) sum += sample * sample;
    return sum;
}

void AnalysisOfOneWindow(benchmark::State& state) {
    constexpr int Repeats = 200;
    // Different windows in turn, so that the processor cannot learn one by heart.
    const Sound noise = PinkNoise(5);
    std::vector<Sound> windows;
    // The windows do not overlap, and the last ends at sample 204,800, so the noise must hold at
    // least that many.
    for (int i = 0; i < Repeats; ++i)
        windows.emplace_back(noise.begin() + i * 1024L, noise.begin() + (i + 1) * 1024L);

    BarkAnalysis analysis;
    std::vector<double> ratios;
    std::vector<double> microseconds;
    std::size_t allocations = 0;
    for ([[maybe_unused]] auto iteration : state) {
        const std::size_t before = AllocationCount();
        const double analysed = Milliseconds([&] {
            for (const Sound& window : windows) analysis.ProcessWindow(window, 1.0f / 60, true);
        });
        // Taken before the vectors below grow, or their allocations would count as the analysis's.
        allocations += AllocationCount() - before;
        const double summed = Milliseconds([&] {
            for (const Sound& window : windows) benchmark::DoNotOptimize(SumOfSquares(window));
        });
        // Both passes run back to back, so a change in processor speed tends to cancel out in the
        // ratio.
        ratios.push_back(analysed / summed);
        // Per window: 0.4 ms for all 200 gives 2 microseconds.
        microseconds.push_back(analysed * 1000 / Repeats);
    }
    state.counters["median_us"] = Percentile(microseconds, 50);
    state.counters["times_sum_of_squares"] = Percentile(ratios, 50);
    // A sum over all iterations, so even one stray allocation shows.
    state.counters["allocations"] = allocations;
    state.SetLabel("target: at most 3 times, no allocation");
}
BENCHMARK(AnalysisOfOneWindow)->Iterations(500)->Unit(benchmark::kMillisecond);

/// Both sides bark as hard as they can, and the bar is held so that it never ends.
void BattleFrame(benchmark::State& state) {
    TestGame game;
    StartGame(game.app);
    game.app.stage.show();
    const BotOpponentProfile strongest({}, "Bruno", 0, "avatar_02", 100);
    MatchPlayerData::SaveBotOpponent(&strongest);
    game.app.scenes.Load("Game");
    game.Step();
    auto& battle = game.Named<GameBattleManager>("Battle");
    battle.countdownSeconds = 0;
    // All the frames of the loop must fit into this time, as the check at the end wants the Timer
    // still active.
    battle.newVersionBattleDurationSeconds = 99;
    battle.tug.tugSpeed = 0.02f;
    game.microphone->sound = NoiseBursts();
    // Qt Quick does not draw a window that is not exposed.
    WaitFor([&] { return game.app.stage.isExposed(); });

    int drawn = 0;
    QObject::connect(&game.app.stage, &QQuickWindow::frameSwapped, [&] { ++drawn; });
    std::vector<double> logic;
    std::vector<double> whole;
    for ([[maybe_unused]] auto iteration : state) {
        // Fed outside the timing, so it adds to neither figure.
        game.microphone->Deliver(TestGame::FrameSeconds);
        logic.push_back(Milliseconds([&] { game.app.Step(TestGame::FrameSeconds); }));
        whole.push_back(logic.back() + Milliseconds([&] {
                            // Sent by hand, the request is handled within the timed call and not
                            // at some later turn of the event loop.
                            QEvent draw(QEvent::UpdateRequest);
                            QCoreApplication::sendEvent(&game.app.stage, &draw);
                        }));
    }
    // Frames that were never drawn would make the figures look better than they are.
    if (drawn < state.iterations() || !game.Named("Timer").IsActive())
        state.SkipWithError("Not a running battle");
    state.counters["logic_median_ms"] = Percentile(logic, 50);
    state.counters["whole_median_ms"] = Percentile(whole, 50);
    state.counters["whole_p99_ms"] = Percentile(whole, 99);
    state.SetLabel("target: logic median at most 0.1 ms, whole p99 at most 4 ms");
}
BENCHMARK(BattleFrame)->Iterations(1800)->Unit(benchmark::kMillisecond);

/// Timed from handing the sound to the player, so the way into the virtual microphone counts too.
void SoundToBar(benchmark::State& state) {
    LiveGame game;
    const GameBattleManager& battle = game.EnterBattle([](GameBattleManager& entered) {
        entered.countdownSeconds = 1;
        entered.newVersionBattleDurationSeconds = 99;
        entered.tug.tugSpeed = 0.02f;
        // Keeps the bot quiet, so that a rise of the right fill comes from the bark played here.
        entered.bot.botMinPause = entered.bot.botMaxPause = 1e6;
    });
    const Sound bark = PinkNoise(0.1);
    std::vector<double> delays;
    for ([[maybe_unused]] auto iteration : state) {
        // A pause of odd length, so that barks meet every phase of the frame.
        QTest::qWait(game.app.random.RangeInt(500, 540));
        const float before = battle.rightFillImage->FillAmount();
        delays.push_back(Milliseconds([&] {
            game.Play(bark);
            // A bark that moves nothing ends the wait after a second and enters as about 1000 ms,
            // which worst_ms shows.
            WaitFor([&] { return battle.rightFillImage->FillAmount() > before; }, 1);
        }));
    }
    state.counters["median_ms"] = Percentile(delays, 50);
    state.counters["worst_ms"] = Percentile(delays, 100);
    state.SetLabel("target: median at most 50 ms");
}
// Forty rounds of at most 540 ms pause and 1 s wait take under 62 s, within the battle's 99.
BENCHMARK(SoundToBar)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
