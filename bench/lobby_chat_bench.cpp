#include <benchmark/benchmark.h>

#include "community/chat/chat_time.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "measure.h"
#include "support/headless.h"
#include "support/test_game.h"

namespace kestrun {
namespace {

/// The popup is open on a full list, and each message that arrives pushes out the oldest row.
void MessageIntoAFullList(benchmark::State& state) {
    TestGame game;
    game.app.stage.show();
    game.LoadScene("LobbyChat {}");
    game.Step();
    auto& chat = game.Named<LobbyPhotonChatManager>("LobbyChat");
    chat.OpenChatPopup();
    WaitFor([&] { return game.app.stage.isExposed(); });

    int sent = 0;
    const auto receive = [&] {
        const QString id = QString::number(++sent);
        const ChatPayloadMap message{
            {"id", id},   {"m", "Short barks win, long howls lose " + id},
            {"n", "Pip"}, {"a", "avatar_02"},
            {"u", "p1"},  {"t", ChatTime::RoundTrip(QDateTime::currentDateTimeUtc())}};
        chat.OnSharedPhotonChatMessages(chat.ChannelName(), {"p1"}, {message});
    };
    const auto draw = [&] {
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&game.app.stage, &update);
    };
    for (int i = 0; i < chat.maxVisibleMessages; ++i) receive();
    game.Step();
    draw();

    std::vector<double> logic;
    std::vector<double> whole;
    for ([[maybe_unused]] auto iteration : state) {
        logic.push_back(Milliseconds([&] {
            receive();
            game.Step();
        }));
        whole.push_back(logic.back() + Milliseconds(draw));
    }
    if (chat.MessageItemsOnly().size() != static_cast<qsizetype>(chat.maxVisibleMessages))
        state.SkipWithError("The list is not full");
    state.counters["logic_median_ms"] = Percentile(logic, 50);
    state.counters["whole_median_ms"] = Percentile(whole, 50);
    state.counters["whole_p99_ms"] = Percentile(whole, 99);
    state.SetLabel("target: whole median at most 2 ms");
}
BENCHMARK(MessageIntoAFullList)->Iterations(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kestrun
