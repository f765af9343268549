/*
 * Checks a chat connection that the whole game shares, with listeners that come and go on named
 * channels. A channel is asked for once however many listeners want it, and is left when the last
 * of them goes. After a refusal or a lost connection, a periodic check asks again for what is
 * still wanted. The tests write down what each listener is told, and compare that with the
 * requests that reached the fake service in `realtime`.
 */
#include "community/chat/shared_photon_chat_client.h"

#include "core/player/match_player_data.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "engine/game_object.h"
#include "game_test.h"
#include "services/realtime/realtime_settings.h"

namespace kestrun {
namespace {

using testing::Contains, testing::ElementsAre, testing::IsEmpty;
using Client = SharedPhotonChatClient;

/// Notes what it is told, but the state changes.
class NotingListener : public ISharedPhotonChatListener {
public:
    // The shared client outlives a listener, so the listener has to take itself off its list
    // before it is gone.
    ~NotingListener() override { Client::UnregisterListener(this); }

    // Hands over the lines and leaves none behind, so each check sees just what came since the one
    // before.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    void OnSharedPhotonChatConnected() override { Note("connected"); }
    void OnSharedPhotonChatDisconnected() override { Note("disconnected"); }
    // Kept apart from the lines, so that the exact lists in the tests don't depend on how many
    // states a connection passes through.
    void OnSharedPhotonChatStateChange(int state) override { states.push_back(state); }
    void OnSharedPhotonChatSubscribed(const QStringList& channels, const QList<bool>& results) override {
        QStringList parts;
        // A result missing from the list counts as accepted, so a shorter `results` can't run out
        // of range.
        for (qsizetype i = 0; i < channels.size(); ++i)
            parts << channels[i] + (results.value(i, true) ? "" : " refused");
        Note("subscribed " + parts.join(", "));
    }
    void OnSharedPhotonChatUnsubscribed(const QStringList& channels) override {
        Note("unsubscribed " + channels.join(", "));
    }
    void OnSharedPhotonChatMessages(const QString& channelName, const QStringList& senders,
                                    const QList<ChatMessage>& messages) override {
        // Sender i belongs to message i, so there must be at least as many messages as senders.
        for (qsizetype i = 0; i < senders.size(); ++i)
            Note(channelName + " " + senders[i] + ": " + messages.at(i).Text());
    }
    void OnSharedPhotonChatDebugReturn(int level, const QString& message) override {
        Note(QString("debug %1 %2").arg(level).arg(message));
    }

    void Note(const QString& line) { lines.push_back(line.toStdString()); }

    std::vector<std::string> lines;
    std::vector<int> states;
};

class SharedChat : public GameTest {
protected:
    /// Until the service has confirmed the channel.
    void SubscribeAndWait(const QString& channel, NotingListener& listener) {
        // A failed assertion here ends this helper but not the test that called it.
        Client::Subscribe(channel, &listener, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Client::IsSubscribed(channel); }, 10));
    }

    // Counts connection attempts since the last call, because taking the lines removes them. The
    // "connected" lines are taken off first and not counted.
    int Connections() {
        TakeLines("[Photon] Shared Photon Chat connected");
        return TakeLines("[Photon] Connecting shared Photon Chat");
    }

    std::string Uid() { return MatchPlayerData::PlayerUid().toStdString(); }

    // Destroyed before the base fixture, so both unregister while the game around them is still
    // there.
    NotingListener first;
    NotingListener second;
};

TEST_F(SharedChat, TwoListenersShareOneSubscriptionUntilTheLastOneLeaves) {
    // The spaces are trimmed off the channel name: the listener hears of "yard", and the later
    // calls without spaces mean the same channel.
    SubscribeAndWait(" yard ", first);
    EXPECT_TRUE(Client::CanChat());
    EXPECT_THAT(first.Take(), ElementsAre("connected", "subscribed yard"));
    // This count goes up with each request that names the channel: 1 for the subscription, 2 after
    // the publish and 3 after the leave.
    EXPECT_EQ(realtime->Count("yard"), 1);

    Client::Subscribe("yard", &second, nullptr);
    // The channel is already confirmed, so the second listener is told within the call itself and
    // nothing goes to the service.
    EXPECT_THAT(second.Take(), ElementsAre("subscribed yard")) << "At once";
    Step();
    EXPECT_EQ(realtime->Count("yard"), 1) << "Asked for once";

    ASSERT_TRUE(Client::PublishMessage("yard", ChatPayloadMap{{"m", "woof"}}));
    Step();
    const std::string line = "yard " + Uid() + ": {m=woof}";
    // The publisher gets its own message back from the service, once for each listener.
    EXPECT_THAT(first.Take(), ElementsAre(line));
    EXPECT_THAT(second.Take(), ElementsAre(line));

    Client::Unsubscribe("yard", &first);
    Step();
    EXPECT_TRUE(Client::IsSubscribed("yard"));
    EXPECT_EQ(realtime->Count("yard"), 2) << "Only the publish";
    Client::Unsubscribe("yard", &second);
    // Holds as soon as the last listener has left, before the service has confirmed it.
    EXPECT_FALSE(Client::IsSubscribed("yard"));
    Step();
    EXPECT_EQ(realtime->Count("yard"), 3);
    EXPECT_THAT(first.Take(), IsEmpty());
    EXPECT_THAT(second.Take(), IsEmpty()) << "Left before the answer came";
    EXPECT_EQ(Connections(), 1);
}

TEST_F(SharedChat, AChannelGivenUpBeforeItsAnswerIsLeftWhenTheAnswerComes) {
    SubscribeAndWait("yard", first);
    // Two switches a frame, the first given up before the service answers: more in all than the
    // channels that a connection may hold.
    QString previous = "yard";
    // Each turn takes the new channel before it drops the old one. The first turn drops "yard" for
    // the second listener, which never had it, and must leave the first listener's subscription
    // alone.
    for (int i = 0; i < 40; ++i) {
        const QString channel = QString("chat_%1").arg(i);
        Client::Subscribe(channel, &second, nullptr);
        Client::Unsubscribe(previous, &second);
        previous = channel;
        if (i % 2 == 1) Step();
    }
    ASSERT_TRUE(RunUntil([] { return Client::IsSubscribed("chat_39"); }, 2));
    Step(2);
    for (int i = 0; i < 39; ++i) EXPECT_FALSE(Client::IsSubscribed(QString("chat_%1").arg(i))) << i;
    EXPECT_TRUE(Client::IsSubscribed("yard")) << "the first listener's";
    // Channel 4 is taken and given up between two frames, before any answer. It still has to be
    // left once the answer comes, or it would go on filling a place on the connection.
    EXPECT_EQ(realtime->Count("chat_4"), 2) << "asked for, then left";
}

TEST_F(SharedChat, ARefusedSubscriptionIsAskedForAgainAtTheNextCheck) {
    // Holds a control character, which the service refuses. The hex escape ends before the "y", as
    // that is no hex digit.
    const QString refused = "bad\x01yard";
    Client::Subscribe(refused, &first, nullptr);
    // "connected" comes first, so the wait goes on until a later line, the answer to the
    // subscription, has arrived.
    ASSERT_TRUE(RunUntil([&] { return !first.lines.empty() && first.lines.back() != "connected"; }, 10));
    EXPECT_THAT(first.Take(), ElementsAre("connected", "subscribed bad\x01yard refused"));
    EXPECT_FALSE(Client::IsSubscribed(refused));
    EXPECT_EQ(realtime->Count("bad\x01yard"), 1);
    // Long enough for one periodic check, which repeats the refused request on the connection that
    // is still open.
    RunFor(Client::EnsureInstance().reconnectCheckSeconds + 0.1);
    EXPECT_EQ(realtime->Count("bad\x01yard"), 2);
    EXPECT_EQ(Connections(), 1);
}

TEST_F(SharedChat, WithoutAnAppIdNothingConnectsAndEachCheckSaysSo) {
    bool isLoaded = false;
    // Waits until the configuration has been loaded, so that loading can't put the app id back
    // after it is blanked. An id of spaces counts as missing.
    PhotonRuntimeConfigLoader::RunAfterConfig(nullptr, [&] { isLoaded = true; });
    ASSERT_TRUE(RunUntil([&] { return isLoaded; }, 10));
    RealtimeSettings::Current().appIdChat = " ";

    Client::EnsureConnected(nullptr);
    EXPECT_EQ(TakeLines("[Photon] Shared Photon Chat AppId missing"), 1);
    // The first check comes with the first frame.
    RunFor(Client::EnsureInstance().reconnectCheckSeconds * 2 + 0.1);
    // The run covers checks at 0, 1 and 2 intervals, and the extra 0.1 s makes sure of the last
    // one.
    EXPECT_EQ(TakeLines("[Photon] Shared Photon Chat AppId missing"), 3);
    EXPECT_FALSE(Client::CanChat());
    EXPECT_EQ(Connections(), 0);
}

TEST_F(SharedChat, AfterTheServerGoesChannelsCountAsSubscribedOnlyOnceConfirmedAgain) {
    SubscribeAndWait("yard", first);
    first.Take();
    // Drops the connection from the service's side. The listener isn't registered again below, so
    // the channel must come back from the client's own record of what is wanted.
    realtime->CutAll();
    Step();
    EXPECT_THAT(first.Take(), ElementsAre("disconnected"));
    EXPECT_FALSE(Client::IsSubscribed("yard"));
    EXPECT_FALSE(Client::CanChat());

    const auto back = RunUntil([] { return Client::IsSubscribed("yard"); }, 10);
    ASSERT_TRUE(back);
    // `back` holds the seconds that the wait took: the connection must be restored by the next
    // periodic check, give or take a frame.
    EXPECT_LE(*back, Client::EnsureInstance().reconnectCheckSeconds + 0.1);
    EXPECT_THAT(first.Take(), ElementsAre("connected", "subscribed yard"));
    EXPECT_THAT(first.states, Contains(ChatClient::Disconnected));
    // One attempt at the start and one after the cut.
    EXPECT_EQ(Connections(), 2);
}

TEST_F(SharedChat, ATicketThatFoundNoServerIsAskedAgainAndWhatWasSaidWaitsForItsProof) {
    // Puts the uid among the bound ones, for which the service drops messages until a ticket has
    // proved who sends them.
    http->roomRecords.boundIds.Add(Uid());
    SubscribeAndWait("yard", first);
    // A restarted server has forgotten every ticket, and its HTTP is back after its chat.
    http->roomRecords.tickets = RoomTickets();
    http->isDown = true;
    realtime->CutAll();
    Step();
    ASSERT_TRUE(RunUntil([] { return Client::IsSubscribed("yard"); }, 10));
    first.Take();
    // True although the message can't go out yet: it has been accepted and is held until the proof
    // is there.
    EXPECT_TRUE(Client::PublishMessage("yard", QString("woof")));
    RunFor(0.5);
    EXPECT_THAT(first.Take(), IsEmpty()) << "held, as the service would drop it";

    http->isDown = false;
    // By then the ticket has been asked for again over the restored HTTP, and the held message
    // goes out without another publish.
    RunFor(PhotonRuntimeConfigLoader::TicketRetrySeconds);
    EXPECT_THAT(first.Take(), ElementsAre("yard " + Uid() + ": woof"));
}

TEST_F(SharedChat, APublishOnAChannelNobodyWantedFailsButAsksForIt) {
    SubscribeAndWait("yard", first);
    // The failed publish still subscribes to the trimmed channel name, which is why the wait below
    // succeeds without a call to `Subscribe`.
    EXPECT_FALSE(Client::PublishMessage("  chat_vi ", QString("xin chao")));
    EXPECT_FALSE(Client::PublishMessage("chat_vi", ChatMessage())) << "No message";
    EXPECT_FALSE(Client::PublishMessage(" ", QString("x"))) << "No channel";
    ASSERT_TRUE(RunUntil([] { return Client::IsSubscribed("chat_vi"); }, 1));
    EXPECT_TRUE(Client::PublishMessage("chat_vi", QString("xin chao")));
    // The listener joins after the publish but before the frame that delivers it, so it hears of
    // the subscription first and then gets the message.
    Client::Subscribe("chat_vi", &second, nullptr);
    Step();
    EXPECT_THAT(second.Take(), ElementsAre("subscribed chat_vi", "chat_vi " + Uid() + ": xin chao"));
}

TEST_F(SharedChat, TheConfigurationWaitEndsThoughItsRunnerGoesFirst) {
    GameObject& runner = app.scenes.Create("Runner");
    auto& behaviour = runner.Add<Behaviour>();
    // The wait for the configuration is tied to this behaviour, which is destroyed before it can
    // finish. If the client went on believing that a wait was under way, the later subscription
    // would never connect.
    Client::EnsureConnected(&behaviour);
    app.scenes.Destroy(&runner);
    Step();
    Client::Subscribe("yard", &first, nullptr);
    EXPECT_TRUE(RunUntil([] { return Client::IsSubscribed("yard"); }, 10));
}

}  // namespace
}  // namespace kestrun
