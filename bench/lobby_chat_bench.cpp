/*
 * Two costs of the lobby chat are measured: a message arriving in an open, full popup, with its
 * game step and drawing, and the masking of one long text by the word filter alone. Each benchmark
 * checks after its loop that the intended case took place, a full list or a masked word, since the
 * times would otherwise stand for less work.
 */
#include <benchmark/benchmark.h>

#include "community/chat/chat_time.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/text/chat_bad_words_filter.h"
#include "measure.h"
#include "server/chat/default_banned_words.h"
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
        // The rising number is both the id and the end of the text, so no two messages are alike.
        const QString id = QString::number(++sent);
        const ChatPayloadMap message{
            {"id", id},   {"m", "Short barks win, long howls lose " + id},
            {"n", "Pip"}, {"a", "avatar_02"},
            {"u", "p1"},  {"t", ChatTime::RoundTrip(QDateTime::currentDateTimeUtc())}};
        // Handed straight to the manager, so no network time is included.
        chat.OnSharedPhotonChatMessages(chat.ChannelName(), {"p1"}, {message});
    };
    const auto draw = [&] {
        // Sent directly, so that the drawing happens inside the timed call.
        QEvent update(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&game.app.stage, &update);
    };
    // Filled before the timing starts, so that the first measured message already meets a full
    // list.
    for (int i = 0; i < chat.maxVisibleMessages; ++i) receive();
    game.Step();
    // One drawing ahead of the loop keeps the cost of the first one out of the samples.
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
    // Of 300 sorted samples this takes index 296, which leaves the three slowest out.
    state.counters["whole_p99_ms"] = Percentile(whole, 99);
    state.SetLabel("target: whole median at most 2 ms");
}
BENCHMARK(MessageIntoAFullList)->Iterations(300)->Unit(benchmark::kMillisecond);

/// A message of the field's most, 200 characters, against every banned word of the server's default list.
void MaskAMessageWithTheDefaultWords(benchmark::State& state) {
    TestGame game;
    std::string json = R"({"status":"ok","words":[)";
    for (const std::string& word : DefaultBannedWords()) {
        // Only the first word follows the bracket and goes without a comma. Words are not escaped,
        // so they must hold no quotes or backslashes.
        json += (json.back() == '[' ? "\"" : ",\"") + word + "\"";
    }
    json += "]}";
    QString error;
    // Mask is called without an object and works with the words applied here, so this has to come
    // first.
    if (!ChatBadWordsFilter::ApplyJson(QString::fromStdString(json), false, error))
        state.SkipWithError(error.toStdString().c_str());
    // Several scripts in one text, padded or cut to exactly 200 UTF-16 units.
    const QString message = QString(
                                "Who barks loudest in the yard today? Merde, that husky again! Mi perro "
                                "ladra más fuerte. 今日はいい天気だね。Давай ещё раз, по-честному! ")
                                .leftJustified(200, 'o', true);
    QString masked;
    std::vector<double> times;
    for ([[maybe_unused]] auto iteration : state) {
        times.push_back(Milliseconds([&] { masked = ChatBadWordsFilter::Mask(message); }));
    }
    if (!masked.contains("*****")) state.SkipWithError("Nothing was masked");
    state.counters["words"] = static_cast<double>(DefaultBannedWords().size());
    state.counters["median_ms"] = Percentile(times, 50);
    state.SetLabel("target: median at most 0.1 ms");
}
// This unit is for the framework's own column; median_ms stays in milliseconds.
BENCHMARK(MaskAMessageWithTheDefaultWords)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kestrun
