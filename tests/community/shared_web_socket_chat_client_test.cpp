/*
 * Drives the static SharedWebSocketChatClient against the test fixture's web sockets and relay,
 * and compares the notices its listeners get with the attempts and frames counted on the network
 * side. A ChatRecorder turns notices into lines, and Take hands them over and clears them, so an
 * expectation covers what was heard since the previous Take. Tests call the client, then move time
 * on with Step, RunFor or RunUntil; what is checked before a Step happened within the call itself.
 * OpenPeer adds a second connection, through which a test sees what the relay passes on and can
 * speak as another player.
 */
#include "community/chat/shared_web_socket_chat_client.h"

#include "core/realtime/photon_runtime_config_loader.h"
#include "game_test.h"

namespace kestrun {
namespace {

// Attempts counts connections to exactly this address, which leaves out the sockets of OpenPeer
// and attempts at other addresses.
constexpr auto Url = "ws://chat.test/ws";
constexpr auto Channel = "chat_en";

/// Tells of every notice in a line of its own.
class ChatRecorder : public ISharedPhotonChatListener {
public:
    // The exchange leaves an empty list behind, so a line is handed over once.
    QStringList Take() { return std::exchange(heard, {}); }

    void OnSharedPhotonChatConnected() override { heard << "connected"; }
    void OnSharedPhotonChatDisconnected() override { heard << "disconnected"; }
    void OnSharedPhotonChatStateChange(int state) override { heard << QString("state %1").arg(state); }
    // Results must hold one true for each channel; a false or a missing result adds " ?" and makes
    // the line differ from what a test expects.
    void OnSharedPhotonChatSubscribed(const QStringList& channels, const QList<bool>& results) override {
        heard << "subscribed " + channels.join(",") +
                     (results == QList<bool>(channels.size(), true) ? "" : " ?");
    }
    void OnSharedPhotonChatUnsubscribed(const QStringList& channels) override {
        heard << "unsubscribed " + channels.join(",");
    }
    void OnSharedPhotonChatMessages(const QString& channel, const QStringList& senders,
                                    const QList<ChatMessage>& messages) override {
        // A senders list shorter than the messages gives an empty sender here, since value(i) does
        // not fail past the end. The message itself has to be a map, as Map() is dereferenced.
        for (qsizetype i = 0; i < messages.size(); ++i) {
            heard << channel + " " + senders.value(i) + " " + messages[i].Map()->Text("m");
        }
    }
    void OnSharedPhotonChatDebugReturn(int level, const QString& message) override {
        heard << QString("debug %1 %2").arg(level).arg(message);
    }

private:
    QStringList heard;
};

class WebSocketChatClient : public GameTest {
protected:
    using Client = SharedWebSocketChatClient;

    /// How many attempts the game's client has made.
    int Attempts() const { return static_cast<int>(std::ranges::count(webSockets->attempts, QUrl(Url))); }

    /// Subscribed, and open.
    void Join(ChatRecorder& listener, const QString& channel = Channel) {
        // ASSERT_TRUE needs a void function and returns from Join alone, so the calling test still
        // runs on after a failure here.
        Client::Subscribe(channel, &listener, Url, nullptr);
        Step();
        ASSERT_TRUE(Client::IsSubscribed(channel));
    }

    /// A connection of the test's own to the relay, subscribed to `channel`.
    std::unique_ptr<WebSocket> OpenPeer(QStringList& heard, const QString& channel = Channel) {
        // The handler keeps a reference to the caller's list, which must outlive the returned
        // socket; the tests declare the list first for that order of destruction. The first Step
        // lets the connection open before anything is sent, the second lets the relay take the
        // subscription, and the clear drops whatever it answered, so a test starts with an empty
        // list.
        WebSocket::Events events;
        events.received = [&heard](const QString& text) { heard << text; };
        auto peer = webSockets->Open(QUrl("ws://peer.test/ws"), std::move(events));
        Step();
        peer->SendText(QString(R"({"type":"subscribe","channel":"%1"})").arg(channel));
        Step();
        heard.clear();
        return peer;
    }

    // As fixture members the recorders live through the whole test body, while the client is given
    // their addresses.
    ChatRecorder first;
    ChatRecorder second;
};

TEST_F(WebSocketChatClient, OneAttemptServesEveryCallOfAFrameAndOpensWithEachWantedChannel) {
    Client::EnsureConnected(Url, nullptr);
    EXPECT_EQ(Attempts(), 0) << "nothing is wanted yet";
    // The padded name is trimmed and the blank one below is ignored: after the Step, second hears
    // of its own channel and nothing else.
    Client::Subscribe(" chat_en ", &first, Url, nullptr);
    Client::EnsureConnected(Url, nullptr);
    Client::Subscribe("battle_win_announcements", &second, Url, nullptr);
    Client::Subscribe("  ", &second, Url, nullptr);
    EXPECT_FALSE(Client::CanChat());
    EXPECT_TRUE(first.Take().isEmpty());

    Step();
    EXPECT_EQ(Attempts(), 1);
    EXPECT_TRUE(Client::CanChat());
    EXPECT_THAT(first.Take(), testing::ElementsAre("connected", "subscribed chat_en"));
    EXPECT_THAT(second.Take(), testing::ElementsAre("connected", "subscribed battle_win_announcements"));
    // Listeners are told "subscribed" as the connection opens; one more frame passes before the
    // relay's own counts are checked.
    Step();
    EXPECT_EQ(webSockets->relay.SubscriberCount(Channel), 1);
    EXPECT_EQ(webSockets->relay.SubscriberCount("battle_win_announcements"), 1);
    EXPECT_TRUE(Client::IsSubscribed(" chat_en"));
}

TEST_F(WebSocketChatClient, ASubscriptionWhileOpenIsAnsweredAtOnceAndSentEachTime) {
    Join(first);
    Step();
    // Counted from here because Join has already sent a subscribe frame. Each round must add
    // exactly one, giving sent + 1 and then sent + 2, so a repeated subscription is not swallowed.
    const int sent = webSockets->Count(R"("type":"subscribe")");
    for (int time = 1; time <= 2; ++time) {
        first.Take();
        Client::Subscribe(Channel, &first, Url, nullptr);
        EXPECT_THAT(first.Take(), testing::ElementsAre("subscribed chat_en"));
        Step();
        EXPECT_EQ(webSockets->Count(R"("type":"subscribe")"), sent + time);
    }
    EXPECT_EQ(Attempts(), 1);
}

TEST_F(WebSocketChatClient, WhatIsSaidBeforeTheFreshTicketWaitsForItsProofAndThenGoesOutOnce) {
    // The relay passes on nothing in a keyed id's name before the proof, which a new connection asks anew.
    http->hold = "room_ticket";
    Join(first);
    QStringList peerHeard;
    const auto peer = OpenPeer(peerHeard);
    // True means the message was accepted, not that it has gone out: the peer hears nothing until
    // the ticket arrives.
    EXPECT_TRUE(Client::PublishMessage(Channel, ChatPayloadMap{{"m", "early"}, {"u", "me"}, {"id", "1"}}));
    Step();
    EXPECT_TRUE(peerHeard.isEmpty()) << "held";
    EXPECT_EQ(webSockets->Count(R"("type":"prove")"), 0);

    // The hold is lifted before the release. The three frames leave time for the ticket to arrive,
    // the proof to go out and the held message to reach the peer.
    http->hold.clear();
    http->Release();
    Step(3);
    ASSERT_EQ(peerHeard.size(), 1);
    EXPECT_THAT(peerHeard[0].toStdString(), testing::HasSubstr(R"("message":"early")"));
    EXPECT_EQ(webSockets->Count(R"("type":"prove")"), 1) << "with the proof";
    EXPECT_TRUE(Client::PublishMessage(Channel, ChatPayloadMap{{"m", "later"}, {"u", "me"}, {"id", "2"}}));
    Step();
    // One frame for "early" and one for "later"; a held message sent again would make three.
    EXPECT_EQ(peerHeard.size(), 2) << "and nothing waits after it";
}

TEST_F(WebSocketChatClient, ATicketThatFoundNoServerIsAskedAgainAndWhatWasSaidWaitsForItsProof) {
    // The server is back for the chat before its HTTP: a connection that proved nothing would have what
    // it says in a keyed id's name dropped, while the history shows it as sent.
    http->isDown = true;
    Join(first);
    QStringList peerHeard;
    const auto peer = OpenPeer(peerHeard);
    EXPECT_TRUE(Client::PublishMessage(Channel, ChatPayloadMap{{"m", "early"}, {"u", "me"}, {"id", "1"}}));
    RunFor(0.5);
    EXPECT_TRUE(peerHeard.isEmpty()) << "held";

    http->isDown = false;
    // One whole retry interval covers the next request, at whatever point of the wait the server
    // came back. The held message must then arrive once, with a single proof.
    RunFor(PhotonRuntimeConfigLoader::TicketRetrySeconds);
    ASSERT_EQ(peerHeard.size(), 1);
    EXPECT_EQ(webSockets->Count(R"("type":"prove")"), 1);
}

TEST_F(WebSocketChatClient, MessagesTravelBothWaysThroughTheRelay) {
    Join(first);
    QStringList peerHeard;
    const auto peer = OpenPeer(peerHeard);
    // Drops the notices of joining, so the empty Take further down shows that the sender got no
    // echo.
    first.Take();

    EXPECT_TRUE(Client::PublishMessage(Channel, ChatPayloadMap{{"m", "woof"}, {"u", "me"}, {"id", "1"}}));
    // Blank text, a blank channel and an empty message are refused with false and send nothing,
    // which is why the peer hears just one frame.
    EXPECT_FALSE(Client::PublishMessage(Channel, ChatPayloadMap{{"m", " "}}));
    EXPECT_FALSE(Client::PublishMessage(" ", QString("x")));
    EXPECT_FALSE(Client::PublishMessage(Channel, ChatMessage()));
    Step();
    ASSERT_EQ(peerHeard.size(), 1);
    EXPECT_THAT(peerHeard[0].toStdString(),
                testing::HasSubstr(R"("message":"woof","m":"","playerUid":"me")"));
    EXPECT_TRUE(first.Take().isEmpty()) << "the sender does not hear itself";

    // The short names m and u are read like the long ones. The second frame is for a channel first
    // has not joined, and the third is answered with an error to its sender, so first hears one
    // line.
    peer->SendText(R"({"type":"chat","channel":"chat_en","m":"grr","u":"p2"})");
    peer->SendText(R"({"type":"battle_win","channel":"elsewhere","w":"Rex"})");
    peer->SendText(R"({"type":"nonsense"})");
    Step();
    EXPECT_THAT(first.Take(), testing::ElementsAre("chat_en p2 grr"));
    EXPECT_THAT(
        peerHeard.join(" ").toStdString(),
        testing::HasSubstr(R"({"type":"error","channel":"","message":"Unknown frame type: nonsense"})"));
}

TEST_F(WebSocketChatClient, AServerErrorAndABadFrameReachTheirOwnWays) {
    Join(first);
    first.Take();
    // Over the channel's limit of length: the relay answers with an error frame.
    Client::Subscribe(QString(100, 'x'), &first, Url, nullptr);
    // Drops the "subscribed" notice given at once, before the relay has judged the name. The
    // refusal comes later, as a debug notice.
    first.Take();
    Step(2);
    EXPECT_THAT(first.Take(), testing::ElementsAre("debug 1 Channel name too long"));
}

TEST_F(WebSocketChatClient, LeavingTheLastChannelClosesWithoutADisconnectedNotice) {
    Join(first);
    Client::Subscribe("other", &second, Url, nullptr);
    // second never joined this channel, so its leaving must not take away the subscription of
    // first.
    Client::Unsubscribe(Channel, &second);
    EXPECT_TRUE(Client::IsSubscribed(Channel)) << "another listener still wants it";
    first.Take();
    second.Take();

    // This also gives up "other", yet the connection stays open because first still wants its
    // channel.
    Client::UnregisterListener(&second);
    Step();
    EXPECT_EQ(webSockets->Count(R"("type":"unsubscribe")"), 0) << "unregistering sends nothing";
    EXPECT_TRUE(Client::CanChat());

    // With the last wanted channel gone, chatting ends within the call, while the relay loses its
    // peer in the frames after.
    Client::Unsubscribe(Channel, &first);
    EXPECT_FALSE(Client::CanChat());
    Step(2);
    EXPECT_TRUE(first.Take().isEmpty());
    EXPECT_EQ(webSockets->OpenCount(), 0);
    EXPECT_EQ(webSockets->relay.PeerCount(), 0);
    // Ten seconds outlast the five-second retry wait, so a retry left scheduled would show as a
    // second attempt.
    RunFor(10);
    EXPECT_EQ(Attempts(), 1) << "nothing is wanted";
}

TEST_F(WebSocketChatClient, UnregisteringTheLastListenerClosesTheSocket) {
    Join(first);
    Client::UnregisterListener(&first);
    EXPECT_FALSE(Client::CanChat());
    Step();
    EXPECT_EQ(webSockets->Count(R"("type":"unsubscribe")"), 0);
    EXPECT_EQ(webSockets->relay.PeerCount(), 0);
}

TEST_F(WebSocketChatClient, OnlyAnotherAddressReplacesTheSocketAndNobodyHearsOfIt) {
    Join(first);
    first.Take();
    // This differs from Url just in padding and letter case, so it counts as the same address and
    // the open socket stays.
    Client::Configure("  WS://CHAT.TEST/WS ");
    EXPECT_TRUE(Client::CanChat());

    // The subscriptions move to the new address by themselves: first hears "connected" and
    // "subscribed" again without asking, and no "disconnected" in between.
    Client::EnsureConnected("ws://other.test/ws", nullptr);
    EXPECT_FALSE(Client::CanChat());
    Step();
    EXPECT_THAT(first.Take(), testing::ElementsAre("connected", "subscribed chat_en"));
    EXPECT_EQ(webSockets->attempts.back(), QUrl("ws://other.test/ws"));
    EXPECT_EQ(webSockets->OpenCount(), 1);
}

TEST_F(WebSocketChatClient, AFailedAttemptIsRetriedFiveSecondsAfterItStartedOrAtOnceWhenThatIsPast) {
    webSockets->isDown = true;
    // A failure after 1 second is retried at 5 seconds from the start, so after 4 more. A failure
    // after 30 seconds is already past the 5, so the retry follows at once, at max(30, 5) = 30.
    for (const double failsAfter : {1.0, 30.0}) {
        SCOPED_TRACE(failsAfter);
        webSockets->connectSeconds = failsAfter;
        const int before = Attempts();
        Client::Subscribe(Channel, &first, Url, nullptr);
        const double start = app.time.real;
        const auto failed = RunUntil([&] { return first.Take().contains("disconnected"); });
        ASSERT_TRUE(failed);
        EXPECT_NEAR(*failed, failsAfter, 0.05);
        // The first attempt brings the count to before + 1, so a higher count means the retry.
        const auto retried = RunUntil([&] { return Attempts() > before + 1; });
        ASSERT_TRUE(retried);
        EXPECT_NEAR(app.time.real - start, std::max(failsAfter, 5.0), 0.05);
        // Withdraws the wanted channel, so the next round begins with a subscription of its own.
        Client::UnregisterListener(&first);
    }
}

TEST_F(WebSocketChatClient, AFailureTellsItsErrorBeforeTheDisconnectAndResumingRetriesAtOnce) {
    webSockets->isDown = true;
    Client::Subscribe(Channel, &first, Url, nullptr);
    Step();
    EXPECT_THAT(first.Take(), testing::ElementsAre("debug 1 Connection refused", "disconnected"));
    Step();
    EXPECT_EQ(Attempts(), 1);
    // Pausing alone starts nothing. Resuming skips the rest of the five-second wait.
    app.SetPaused(true);
    EXPECT_EQ(Attempts(), 1);
    app.SetPaused(false);
    EXPECT_EQ(Attempts(), 2);

    webSockets->isDown = false;
    webSockets->CutAll();
    // The limit of ten seconds leaves room for a full retry wait before the connection opens.
    RunUntil([] { return Client::CanChat(); }, 10);
    first.Take();
    webSockets->CutAll();
    Step();
    EXPECT_THAT(first.Take(), testing::ElementsAre("disconnected")) << "a server that closes is no error";
    // Without a connection a message is refused, unlike one that waits for the proof on an open
    // connection.
    EXPECT_FALSE(Client::PublishMessage(Channel, QString("x")));
}

TEST_F(WebSocketChatClient, AReplacedSocketsFailureLeavesTheNewAttemptUnderWay) {
    webSockets->isDown = true;
    Client::Subscribe(Channel, &first, "ws://old.test/ws", nullptr);
    // The old socket's failure waits in the queue for the next frame's drain; a new address comes first.
    emit app.BetweenFrames();
    // Keeps the new attempt pending beyond the end of the test, so the count can rise only if the
    // client starts another one.
    webSockets->connectSeconds = 100;
    Client::EnsureConnected(Url, nullptr);
    ASSERT_EQ(Attempts(), 1);
    Step();
    // The old socket's error is still told, but no "disconnected" follows, since the client has
    // moved on to another attempt.
    EXPECT_THAT(first.Take(), testing::ElementsAre("debug 1 Connection refused"));
    // If the old failure had marked the client as idle, this call would start a second attempt at
    // Url.
    Client::EnsureConnected(Url, nullptr);
    Step();
    EXPECT_EQ(Attempts(), 1) << "the attempt at the new address goes on";
}

TEST_F(WebSocketChatClient, ABadAddressIsReportedWithoutFloodingTheLog) {
    Client::Subscribe(Channel, &first, "ftp://chat.test/ws", nullptr);
    // A second's worth of frames must add no warning to the first one, whereas the explicit call
    // below is reported again.
    RunFor(1);
    EXPECT_EQ(TakeWarnings("[WebSocket Chat] Invalid URL: ftp://chat.test/ws"), 1);
    Client::EnsureConnected("ftp://chat.test/ws", nullptr);
    EXPECT_EQ(TakeWarnings("[WebSocket Chat] Invalid URL: "), 1);
    EXPECT_TRUE(webSockets->attempts.empty());
}

TEST_F(WebSocketChatClient, ItOutlivesASceneLoadAndDrainsEveryFrameThere) {
    LoadScene("GameObject {}", "First");
    Join(first);
    first.Take();
    LoadScene("GameObject {}", "Second");
    QStringList peerHeard;
    const auto peer = OpenPeer(peerHeard);
    // The frame names no sender, so the recorder sees the fallback "websocket".
    peer->SendText(R"({"type":"chat","channel":"chat_en","m":"still here"})");
    Step();
    EXPECT_THAT(first.Take(), testing::ElementsAre("chat_en websocket still here"));
    EXPECT_EQ(Attempts(), 1);
}

}  // namespace
}  // namespace kestrun
