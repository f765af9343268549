/*
 * Checks how the game chooses its chat transport and how it reports the player as online over the
 * chat service. The provider asks the server once, keeps the answer in state that lasts beyond a
 * scene, and calls back everyone who waited for it. The reporter looks at the connection at
 * intervals and sends a report only while the chat service can chat. Replies are scripted or held
 * back, and time is run forward by the tests.
 */
#include "community/chat/kestrun_chat_transport_config_provider.h"
#include "community/chat/photon_chat_online_reporter.h"
#include "community/chat/shared_photon_chat_client.h"
#include "core/player/match_player_data.h"
#include "game_test.h"

namespace kestrun {
namespace {

using Provider = KestrunChatTransportConfigProvider;

/// Runs the provider's choice from the server's reply.
class TransportChoice : public GameTest {
protected:
    // The panel is there only as a Behaviour that can run the provider's fetch; it stays off the
    // screen.
    TransportChoice() {
        LoadScene("GameObject { name: 'Runner'; PhotonDebugPanel { showOnScreen: false } }");
    }

    Behaviour* Runner() { return Named("Runner").Get<Behaviour>(); }

    /// Loads once with this reply, and says what was chosen.
    QString ChoiceAfter(const HttpResponse& reply) {
        // The reply has to be scripted before Load, which starts the request that uses it up.
        http->scripted.push_back(reply);
        bool isReady = false;
        Provider::Load(Runner(), {}, true, {Runner(), [&] { isReady = true; }});
        RunUntil([&] { return isReady; }, 10);
        return Provider::UseWebSocket() ? "websocket " + Provider::WebSocketUrl() : "photon";
    }
};

TEST_F(TransportChoice, TheServersWordIsReadOnceAndAnyFailureChoosesTheChatService) {
    // Status and transport are read without regard to spaces and capitals. chat_transport outranks
    // transport, so the third row stays with photon, and a websocket without an address gets the
    // local default.
    const struct {
        HttpResponse reply;
        QString choice;
        QString warning{};
    } cases[] = {
        {{"", R"({"status":"OK","transport":" WS ","websocket_url":" ws://chat.test/ws "})"},
         "websocket ws://chat.test/ws"},
        {{"", R"({"status":"ok","chat_transport":"socket"})"}, "websocket ws://127.0.0.1:7650/ws"},
        {{"", R"({"status":"ok","chat_transport":"photon","transport":"websocket"})"}, "photon"},
        {{"", R"({"status":"error","chat_transport":"ws"})"}, "photon"},
        {{"", ""}, "photon"},
        {{"", "{"}, "photon", "[Chat Transport] Config parse failed: "},
        {{"HTTP 500", ""}, "photon", "[Chat Transport] Config load failed: HTTP 500"},
    };
    for (const auto& [reply, choice, warning] : cases) {
        // The choice is kept once made, so every row needs fresh state to load again; the cleared
        // list makes the count below cover this row alone.
        app.State<Provider>() = {};
        http->sent.clear();
        EXPECT_EQ(ChoiceAfter(reply), choice) << reply.body.toStdString();
        if (!warning.isEmpty()) {
            EXPECT_EQ(TakeWarnings(warning), 1);
        }

        // Final for the run: nobody asks again.
        bool isReady = false;
        // Once loaded, the callback runs inside Load itself: no frame passes before the check.
        Provider::Load(Runner(), {}, true, {Runner(), [&] { isReady = true; }});
        EXPECT_TRUE(isReady);
        EXPECT_EQ(http->sent.size(), 1);
    }
}

TEST_F(TransportChoice, WaitingCallbacksRunInTheirOrderOnceEvenWhenTheirCallerIsGone) {
    // Holding the request keeps the provider in its waiting state while callbacks gather and the
    // scene is replaced.
    http->hold = "chat_transport_config";
    // One waiter outlives the lobby, whose own callbacks go with it.
    QObject survivor;
    QStringList ran;
    // The owner decides whether a callback still runs: when it is destroyed before the reply, its
    // callback is skipped.
    const auto note = [this, &ran](QObject* owner, const QString& name) {
        Provider::Load(Runner(), {}, true, {owner, [&ran, name] { ran << name; }});
    };
    note(&survivor, "a");
    note(Runner(), "lobby");
    note(&survivor, "b");
    EXPECT_EQ(Provider::IsLoaded(), false);
    // Lets the fetch get under way before its runner is destroyed by the scene change.
    Step();
    // The lobby that started the fetch goes while it waits: the fetch still ends.
    LoadScene("GameObject { name: 'Runner'; PhotonDebugPanel { showOnScreen: false } }");
    note(&survivor, "c");
    note(Runner(), "d");
    http->Release();
    Step(2);
    EXPECT_TRUE(Provider::IsLoaded());
    // The entry called lobby is missing because its owner went with the first scene, while d
    // belongs to the new Runner.
    EXPECT_THAT(ran, testing::ElementsAre("a", "b", "c", "d"));
    note(Runner(), "e");
    // The extra second would bring to light a callback that ran twice.
    RunFor(1);
    EXPECT_THAT(ran, testing::ElementsAre("a", "b", "c", "d", "e")) << "each once, and at once once loaded";
}

TEST_F(TransportChoice, NotAskingTheServerChoosesTheChatServiceAtOnceAndForGood) {
    EXPECT_EQ(ChoiceAfter({"", R"({"status":"ok","chat_transport":"websocket"})"}),
              "websocket ws://127.0.0.1:7650/ws");
    // Not asking overrides even a choice already loaded: the websocket chosen above gives way to
    // the chat service.
    Provider::Load(nullptr, {}, false);
    EXPECT_FALSE(Provider::UseWebSocket());
    app.State<Provider>() = {};
    Provider::Load(nullptr, {}, true);
    EXPECT_TRUE(Provider::IsLoaded()) << "without a runner nothing is fetched";
    // The one request is that of the first load; neither later call added another.
    EXPECT_EQ(http->Count("chat_transport_config"), 1);
}

class OnlineReporter : public GameTest {
protected:
    int Reports() const { return http->Count("submit_photon_status"); }
};

TEST_F(OnlineReporter, ReportsEveryFewMinutesWhileTheChatServiceCanChat) {
    SharedPhotonChatClient::EnsureConnected(nullptr);
    // Nothing is reported until the chat service can chat, so the connection is made first to
    // measure the reporter's own delay.
    ASSERT_TRUE(RunUntil([] { return SharedPhotonChatClient::CanChat(); }, 5));
    const double start = app.time.real;
    PhotonChatOnlineReporter::Bootstrap();
    RunUntil([&] { return Reports() == 1; });
    EXPECT_NEAR(app.time.real - start, 10, 0.1);
    // The second report comes one full interval of 150 s after the first.
    EXPECT_NEAR(RunUntil([&] { return Reports() == 2; }, 200).value(), 150, 0.1);
    EXPECT_THAT(QString::fromUtf8(*http->sent.back().body).toStdString(),
                testing::HasSubstr(R"("player_uid":")" + MatchPlayerData::PlayerUid().toStdString()));
}

TEST_F(OnlineReporter, NeverReportsOverTheOtherTransportAndClampsItsPeriods) {
    LoadScene(
        "PhotonChatOnlineReporter { initialDelaySeconds: 0; reportIntervalSeconds: 10; "
        "disconnectedCheckIntervalSeconds: 2 }");
    // Ten minutes without a chat connection: the reporter keeps looking but sends nothing.
    RunFor(600);
    EXPECT_EQ(Reports(), 0);

    SharedPhotonChatClient::EnsureConnected(nullptr);
    // The check period of 2 s is raised to 5, so the connection is noticed within 5 s. The report
    // interval of 10 s is likewise raised to 30.
    EXPECT_LE(RunUntil([&] { return Reports() == 1; }).value(), 5.05) << "the next look";
    EXPECT_NEAR(RunUntil([&] { return Reports() == 2; }).value(), 30, 0.05);
    const double reported = app.time.real;

    // Gone before the look 30 s later, and back after it: the look after that comes 5 s on.
    realtime->isDown = true;
    realtime->CutAll();
    // This passes the look due at 30 s, which finds no connection and sets the next one 5 s later.
    RunFor(30.5);
    realtime->isDown = false;
    SharedPhotonChatClient::EnsureConnected(nullptr);
    // The connection must be back before the look at 35 s, and 30.5 s are already gone.
    ASSERT_TRUE(RunUntil([] { return SharedPhotonChatClient::CanChat(); }, 1));
    RunUntil([&] { return Reports() == 3; });
    EXPECT_NEAR(app.time.real - reported, 35, 0.05);
}

}  // namespace
}  // namespace kestrun
