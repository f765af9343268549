#include <benchmark/benchmark.h>

#include "community/rankings/ranking_popup_ui.h"
#include "engine/ui/scroll_view.h"
#include "measure.h"
#include "support/headless.h"
#include "support/test_game.h"

namespace kestrun {
namespace {

constexpr auto LeaderboardScene = R"(
    GameObject {
        name: "Rankings"
        RankingPopupUI {
            submitScoreBeforeLoad: false
            avatarDatabase: Catalog.avatars; rankConfig: Catalog.ranks
            popup: board; top1Item: board.top1; top2Item: board.top2; top3Item: board.top3
            gridRoot: board.listRoot; gridItemPrefab: Component { RankingRow {} }
            myRankingItem: board.myRow
        }
    }
    LeaderboardPopup { id: board }
)";

/// A full reply, as the server sends it, with names of every length.
LeaderboardResponse HundredRows() {
    LeaderboardResponse reply{.status = "ok"};
    for (int i = 1; i <= 100; ++i) {
        reply.top.push_back({.rank = i,
                             .player_uid = QString::number(i),
                             .player_name = "Barker " + QString(i % 30, 'o'),
                             .avatar_id = QString("avatar_%1").arg(i % 12 + 1, 2, 10, QChar('0')),
                             .score = 4000 - 37 * i});
    }
    return reply;
}

void Draw(TestGame& game) {
    QEvent update(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&game.app.stage, &update);
}

/// A lobby's first reply: the rows that the list lacks are made, some in each frame, and filled.
void FillTheLeaderboard(benchmark::State& state) {
    const LeaderboardResponse reply = HundredRows();
    std::vector<double> frames;
    std::vector<double> totals;
    double framesToFull = 0;
    for ([[maybe_unused]] auto iteration : state) {
        state.PauseTiming();
        TestGame game;
        game.http->isDown = true;
        game.LoadScene(LeaderboardScene);
        // Until its own load has failed, which hides every row.
        game.Step(5);
        auto& popup = game.Named<RankingPopupUI>("Rankings");
        state.ResumeTiming();
        double total = Milliseconds([&] { popup.HandleLeaderboardLoaded(reply); });
        frames.push_back(total);
        int frameCount = 1;
        for (; popup.GridItems().size() < 97 && frameCount < 100; ++frameCount) {
            frames.push_back(Milliseconds([&] { game.Step(); }));
            total += frames.back();
        }
        totals.push_back(total);
        framesToFull = frameCount;
        if (popup.GridItems().size() != 97) state.SkipWithError("The list is not full");
    }
    state.counters["frame_max_ms"] = Percentile(frames, 100);
    state.counters["frame_median_ms"] = Percentile(frames, 50);
    state.counters["frames_to_full"] = framesToFull;
    state.counters["total_median_ms"] = Percentile(totals, 50);
    state.SetLabel("target: each frame of the fill at most 16 ms");
}
BENCHMARK(FillTheLeaderboard)->Iterations(20)->Unit(benchmark::kMillisecond);

/// The open popup, drawn by the software renderer at a phone's size, while the list is dragged down and up.
void ScrollTheLeaderboard(benchmark::State& state) {
    TestGame game;
    game.http->isDown = true;
    game.app.stage.resize(1080, 1920);
    game.app.stage.show();
    game.LoadScene(LeaderboardScene);
    game.Step(5);
    auto& popup = game.Named<RankingPopupUI>("Rankings");
    popup.HandleLeaderboardLoaded(HundredRows());
    // The rest of the rows come over the next frames, while the popup is still closed.
    game.RunUntil([&] { return popup.GridItems().size() == 97; }, 1);
    popup.OpenPopup();
    auto& list = game.Named<ScrollView>("LeaderboardList");
    WaitFor([&] { return game.app.stage.isExposed(); });
    game.Step();
    // The render loop would lay it out before its next drawing; the bench draws by hand.
    list.ForceLayout();
    Draw(game);

    std::vector<double> frames;
    float offset = 0;
    float step = 37;
    for ([[maybe_unused]] auto iteration : state) {
        frames.push_back(Milliseconds([&] {
            if (offset + step < 0 || offset + step > list.ContentHeight()) step = -step;
            offset += step;
            list.SetContentOffset(offset);
            game.Step();
            Draw(game);
        }));
    }
    if (list.ContentHeight() < 97 * 120) state.SkipWithError("The list is not full");
    state.counters["frame_median_ms"] = Percentile(frames, 50);
    state.counters["frame_p99_ms"] = Percentile(frames, 99);
    state.SetLabel("target: p99 at most 12 ms");
}
BENCHMARK(ScrollTheLeaderboard)->Iterations(600)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
