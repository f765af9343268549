#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QRegularExpression>

#include <csignal>

#include "measure.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

/// The program as a user starts it, with its own server, drawn by Qt's software renderer and deaf.
const QStringList SoftwareAndDeaf{"QT_QUICK_BACKEND=software", "PULSE_SERVER=unix:/nonexistent"};

QStringList WithOwnServer() {
    return {"--listen", QString::fromStdString(PrivateAddress().ToString())};
}

double LoadAverage() {
    return ReadFile("/proc/loadavg").split(' ').value(0).toDouble();
}

/// User and system time of the whole process, with all its threads.
double ProcessorSeconds(pid_t id) {
    const QString stat = ReadFile(QString("/proc/%1/stat").arg(id));
    // After the name in brackets, which may hold spaces, come the state and then field 4 on.
    const QStringList fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

/// What the frame loop's lines say: the milliseconds from asking for `scene` to its first drawing.
std::vector<double> DrawnAfter(const QString& log, const QString& scene) {
    std::vector<double> times;
    const QRegularExpression line(R"(\[Scene\] )" + scene + R"( drawn (\d+) ms after)");
    for (auto found = line.globalMatch(log); found.hasNext();)
        times.push_back(found.next().captured(1).toDouble());
    return times;
}

/// From the program's start to its first drawing of the lobby, read from the clock time of that line.
double SecondsToLobby(const DesktopGame& game) {
    const QRegularExpression line(R"(^(\d\d:\d\d:\d\d\.\d\d\d) \[Scene\] Sanh drawn)",
                                  QRegularExpression::MultilineOption);
    const QTime drawn = QTime::fromString(line.match(game.Log()).captured(1), "hh:mm:ss.zzz");
    constexpr int Day = 24 * 3600 * 1000;
    return ((game.started.time().msecsTo(drawn) + Day) % Day) / 1000.0;
}

void Quit(DesktopGame& game) {
    game.Signal(SIGTERM);
    game.Succeeds();
}

/// A first run, with an empty data folder and a new server folder, and a repeat run on both, which finds
/// what the first one kept: its settings, and the pictures that it drew.
void StartToLobby(benchmark::State& state) {
    std::vector<double> first;
    std::vector<double> repeat;
    double load = 0;
    for ([[maybe_unused]] auto iteration : state) {
        const QTemporaryDir serverData;
        const QStringList environment = SoftwareAndDeaf + QStringList{"XDG_DATA_HOME=" + serverData.path()};
        DesktopGame game(WithOwnServer(), environment);
        if (!game.WaitForLine("[Scene] Sanh drawn") || !game.Log().contains("(this window's own)"))
            return state.SkipWithError("No lobby of its own");
        first.push_back(SecondsToLobby(game));
        // Until the first run has written what a repeat run finds.
        game.WaitForLine("[Leaderboard] Ranking popup loaded", 1, 10);
        Quit(game);
        game.Relaunch();
        if (!game.WaitForLine("[Scene] Sanh drawn")) return state.SkipWithError("No lobby on the repeat run");
        repeat.push_back(SecondsToLobby(game));
        load = std::max(load, LoadAverage());
        Quit(game);
    }
    state.counters["first_run_median_s"] = Percentile(first, 50);
    state.counters["first_run_worst_s"] = Percentile(first, 100);
    state.counters["repeat_run_median_s"] = Percentile(repeat, 50);
    state.counters["repeat_run_worst_s"] = Percentile(repeat, 100);
    state.counters["load_average"] = load;
    state.SetLabel(
        "real program, 540 x 960, software renderer; target: first run at most 0.5 s, repeat run median at "
        "most 0.2 s");
}
BENCHMARK(StartToLobby)->Iterations(5)->Unit(benchmark::kSecond);

/// Quick matches against the server's bot, each from asking for the scene to its first drawing, both ways.
void LobbyToBattleAndBack(benchmark::State& state) {
    DesktopGame game(WithOwnServer(), SoftwareAndDeaf);
    if (!game.WaitForLine("Kestrun is running")) return state.SkipWithError("No lobby");
    game.AllowAds();
    int battles = 0;
    double load = 0;
    for ([[maybe_unused]] auto iteration : state) {
        game.BeginMatch(canvas::PvpButton, "PvP microphone permission");
        if (!game.WaitForLine("[Scene] Game drawn", battles + 1)) return state.SkipWithError("No battle");
        load = std::max(load, LoadAverage());
        // The result shows when the battle and its end have played.
        if (!game.WaitForLine("[Leaderboard] Submit delta response", battles + 1, 90))
            return state.SkipWithError("No end of the battle");
        game.ReturnToLobby();
        if (!game.WaitForLine("[Scene] Sanh drawn", battles + 2))
            return state.SkipWithError("No lobby again");
        ++battles;
    }
    const QString log = game.Log();
    std::vector<double> toLobby = DrawnAfter(log, "Sanh");
    toLobby.erase(toLobby.begin());
    state.counters["to_battle_worst_ms"] = Percentile(DrawnAfter(log, "Game"), 100);
    state.counters["to_lobby_worst_ms"] = Percentile(toLobby, 100);
    state.counters["resident_mb"] = StatusMegabytes(std::to_string(game.Id()), "VmRSS");
    state.counters["resident_peak_mb"] = StatusMegabytes(std::to_string(game.Id()), "VmHWM");
    state.counters["load_average"] = load;
    Quit(game);
    state.SetLabel("real program; target: at most 100 ms each way, at most 150 MB resident");
}
// A quick match costs half of a new player's energy.
BENCHMARK(LobbyToBattleAndBack)->Iterations(2)->Unit(benchmark::kSecond);

/// The real program's lobby, left alone once its start has settled.
void IdleLobby(benchmark::State& state) {
    DesktopGame game(WithOwnServer(), SoftwareAndDeaf);
    if (!game.WaitForLine("Kestrun is running")) return state.SkipWithError("No lobby");
    game.AllowAds();
    WaitFor([] { return false; }, 5);
    std::vector<double> shares;
    double load = 0;
    for ([[maybe_unused]] auto iteration : state) {
        const double before = ProcessorSeconds(game.Id());
        const double seconds = Milliseconds([] { WaitFor([] { return false; }, 10); }) / 1000;
        shares.push_back((ProcessorSeconds(game.Id()) - before) / seconds * 100);
        load = std::max(load, LoadAverage());
    }
    state.counters["core_percent"] = Percentile(shares, 50);
    state.counters["resident_mb"] = StatusMegabytes(std::to_string(game.Id()), "VmRSS");
    state.counters["load_average"] = load;
    Quit(game);
    state.SetLabel("real program, 10 s; target: at most 1 % of a core, at most 150 MB resident");
}
BENCHMARK(IdleLobby)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace kestrun
