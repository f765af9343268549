#include <benchmark/benchmark.h>

#include "app/startup.h"
#include "engine/frame_loop.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "matchmaking/quick/pvp_matchmaking_manager.h"
#include "measure.h"
#include "services/device/permissions.h"
#include "support/headless.h"
#include "support/test_game.h"

namespace kestrun {
namespace {

/// The whole game in real time, on its own frame loop, drawn at 540 x 960 by the software renderer.
void FramesOfAnIdleLobby(benchmark::State& state) {
    TestGame game;
    StartGame(game.app);
    const FrameLoop loop(game.app);
    int drawn = 0;
    QObject::connect(&game.app.stage, &QQuickWindow::frameSwapped, [&] { ++drawn; });
    // Until the lobby's replies have come and its start has settled.
    WaitFor([] { return false; }, 5);
    std::vector<double> frames;
    std::vector<double> shares;
    for ([[maybe_unused]] auto iteration : state) {
        const int before = drawn;
        const double processor = ProcessorSecondsOfThisThread();
        const double seconds = Milliseconds([] { WaitFor([] { return false; }, 10); }) / 1000;
        shares.push_back((ProcessorSecondsOfThisThread() - processor) / seconds * 100);
        frames.push_back((drawn - before) / seconds);
    }
    if (game.app.scenes.ActiveName() != "Sanh") state.SkipWithError("Not in the lobby");
    state.counters["drawn_per_s"] = Percentile(frames, 50);
    state.counters["main_thread_core_percent"] = Percentile(shares, 50);
    state.SetLabel(QString("%1 x %2, 10 s; target: nothing drawn while nothing changes")
                       .arg(game.app.stage.width())
                       .arg(game.app.stage.height())
                       .toStdString());
}
BENCHMARK(FramesOfAnIdleLobby)->Iterations(1)->Unit(benchmark::kSecond);

/// Lobby, quick match, the server's bot, a battle to its end, the result and the lobby again, on the
/// manual clock; drawn twice a second, so that what the drawing keeps counts too.
void ResidentOverBattles(benchmark::State& state) {
    constexpr int Battles = 200;
    TestGame game;
    game.http->server.settings.energy.recovery_seconds = 1;
    game.app.settings.SetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission),
                                "allow");
    StartGame(game.app);
    game.app.stage.show();
    WaitFor([&] { return game.app.stage.isExposed(); });
    int frame = 0;
    const auto play = [&](const std::function<bool()>& until, double limit) {
        return game.RunUntil(
            [&] {
                if (++frame % 30 == 0) {
                    QEvent draw(QEvent::UpdateRequest);
                    QCoreApplication::sendEvent(&game.app.stage, &draw);
                }
                return until();
            },
            limit);
    };
    const auto inScene = [&](const QString& name) { return game.app.scenes.ActiveName() == name; };
    double atTenth = 0;
    double atHundredth = 0;
    double atLast = 0;
    for ([[maybe_unused]] auto iteration : state) {
        for (int battle = 1; battle <= Battles; ++battle) {
            // Its start, the energy and the leaderboard.
            game.RunFor(1);
            game.Tap("PvP");
            if (!play([&] { return inScene("Game"); }, 30)) return state.SkipWithError("No battle");
            if (!play([&] { return game.Named("BackToLobby").IsActiveInHierarchy(); }, 60))
                return state.SkipWithError("No result");
            game.Tap("BackToLobby");
            if (!play([&] { return inScene("Sanh"); }, 10)) return state.SkipWithError("No lobby again");
            if (battle == 10) atTenth = StatusMegabytes("self", "VmRSS");
            if (battle == 100) atHundredth = StatusMegabytes("self", "VmRSS");
        }
        atLast = StatusMegabytes("self", "VmRSS");
    }
    state.counters["at_10th_mb"] = atTenth;
    state.counters["at_100th_mb"] = atHundredth;
    state.counters["at_200th_mb"] = atLast;
    state.counters["growth_mb"] = atLast - atTenth;
    state.SetLabel(
        "in-process, manual clock, its server included; target: at most 5 MB from the 10th to the 200th "
        "battle");
}
BENCHMARK(ResidentOverBattles)->Iterations(1)->Unit(benchmark::kSecond);

/// Into the battle against a stored bot and back, each from the request to the end of its first drawing.
void SceneChangesInProcess(benchmark::State& state) {
    TestGame game;
    StartGame(game.app);
    game.app.stage.show();
    WaitFor([&] { return game.app.stage.isExposed(); });
    game.RunFor(2);
    std::vector<double> toBattle;
    std::vector<double> toLobby;
    const auto change = [&](const QString& scene) {
        return Milliseconds([&] {
            game.app.scenes.Load(scene);
            // As the frame loop does it: the frame that loads, the new scene's first, then the drawing.
            game.Step(2);
            QEvent draw(QEvent::UpdateRequest);
            QCoreApplication::sendEvent(&game.app.stage, &draw);
        });
    };
    for ([[maybe_unused]] auto iteration : state) {
        toBattle.push_back(change("Game"));
        game.RunFor(1);
        toLobby.push_back(change("Sanh"));
        game.RunFor(1);
    }
    state.counters["to_battle_median_ms"] = Percentile(toBattle, 50);
    state.counters["to_lobby_median_ms"] = Percentile(toLobby, 50);
    state.SetLabel("in-process, software renderer, 540 x 960; target: at most 100 ms each way");
}
BENCHMARK(SceneChangesInProcess)->Iterations(30)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
