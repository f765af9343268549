/*
 * Checks ChatClient from both sides: against the realtime service that TestGame runs, and against
 * a scripted one that says whatever a test has queued, including messages that break the protocol.
 * ChatDiary is the client's listener and writes its callbacks down as lines of text, so one
 * comparison covers their content and their order. A test calls the client, lets the game step so
 * that the client is served, and then takes the lines. Calls answer at once with whether the
 * request was accepted; what came of it shows in the diary after a step.
 */
#include "services/chat/chat_client.h"

#include <gmock/gmock.h>

#include "support/test_game.h"

namespace kestrun {
namespace {

using testing::ElementsAre, testing::IsEmpty;

// A map is told by its size alone, so the expected lines do not depend on the order of its keys.
QString Describe(const chat::Content& content) {
    if (const auto* text = std::get_if<chat::Text>(&content)) return QString::fromStdString(text->text);
    if (const auto* map = std::get_if<chat::Map>(&content)) return QString("map of %1").arg(map->size());
    return "nothing";
}

/// A client that notes what it is told, served between frames.
class ChatDiary : public ChatClientListener {
public:
    // The client receives this diary as its listener before lines has been constructed, so nothing
    // may be told from within the client's constructor. The user id is set here because connecting
    // without one is refused.
    ChatDiary(RealtimeNetwork& network, const QString& user) : client(network, *this) {
        client.authUserId = user;
        client.ServeBetweenFrames();
    }

    bool Connect() { return client.ConnectUsingSettings({"chat-app", "1.0", "eu"}); }
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    void OnConnected() override { Note("connected"); }
    void OnDisconnected() override { Note("disconnected"); }
    void OnChatStateChange(int state) override { Note(QString("state %1").arg(state)); }
    void OnSubscribed(const QStringList& channels, const QList<bool>& results) override {
        QStringList parts;
        // value(i) yields false past the end of the list, so a channel that came without a result
        // reads as refused.
        for (qsizetype i = 0; i < channels.size(); ++i)
            parts << channels[i] + (results.value(i) ? "" : " refused");
        Note("subscribed " + parts.join(", "));
    }
    void OnUnsubscribed(const QStringList& channels) override { Note("unsubscribed " + channels.join(", ")); }
    void OnGetMessages(const QString& channelName, const QStringList& senders,
                       const std::vector<chat::Content>& messages) override {
        // at(i) throws when there are fewer messages than senders. The client therefore has to
        // reject such lists before they get here, which the protocol test below checks.
        for (qsizetype i = 0; i < senders.size(); ++i)
            Note(channelName + " " + senders[i] + ": " + Describe(messages.at(i)));
    }
    void OnPrivateMessage(const QString&, const chat::Content&, const QString&) override { Note("private"); }
    void OnStatusUpdate(const QString&, int, bool, const chat::Content&) override { Note("status"); }
    void OnUserSubscribed(const QString&, const QString&) override { Note("user subscribed"); }
    void OnUserUnsubscribed(const QString&, const QString&) override { Note("user unsubscribed"); }
    void DebugReturn(int level, const QString& message) override {
        Note(QString("debug %1 %2").arg(level).arg(message));
    }

    void Note(const QString& line) { lines.push_back(line.toStdString()); }

    ChatClient client;
    std::vector<std::string> lines;
};

class ChatClientTest : public testing::Test {
protected:
    /// Connected, subscribed to "global", with nothing left to tell.
    void Join(ChatDiary& diary) {
        // The steps matter: the first completes the connection that Subscribe needs, the second
        // brings the service's answer. A failed assertion leaves this helper but not the test that
        // called it.
        ASSERT_TRUE(diary.Connect());
        game.Step();
        ASSERT_TRUE(diary.client.Subscribe({"global"}, 0));
        game.Step();
        ASSERT_THAT(diary.Take(), testing::Contains("subscribed global"));
    }

    // The game owns the network that both clients use, so it is declared first and destroyed last.
    TestGame game;
    ChatDiary ann{*game.realtime, "ann-uid"};
    ChatDiary bob{*game.realtime, "bob-uid"};
};

TEST_F(ChatClientTest, ConnectsTellingEachStateOnlyFromTheServicePump) {
    EXPECT_EQ(ann.client.CurrentState(), ChatClient::State::Uninitialized);
    ASSERT_TRUE(ann.Connect());
    EXPECT_FALSE(ann.Connect()) << "Already under way";
    EXPECT_THAT(ann.lines, IsEmpty()) << "Nothing is told inside the call";
    game.Step();
    // One step is enough to go through the whole connection, and each state is still told
    // separately and in order.
    EXPECT_THAT(ann.Take(), ElementsAre("state 1", "state 2", "state 3", "connected"));
    EXPECT_TRUE(ann.client.CanChat());
    EXPECT_TRUE(ann.client.SetOnlineStatus(ChatClient::OnlineStatus));

    ann.client.Disconnect();
    EXPECT_FALSE(ann.client.CanChat());
    game.Step();
    // State 4 is told when the client itself asks to leave. A connection that is cut goes straight
    // to state 11, as a later test shows.
    EXPECT_THAT(ann.Take(), ElementsAre("state 4", "state 11", "disconnected"));
    EXPECT_TRUE(ann.Connect()) << "Again, once disconnected";
}

TEST_F(ChatClientTest, RefusesToConnectWithoutAnAppIdOrAUser) {
    EXPECT_FALSE(ann.client.ConnectUsingSettings({" ", "1.0", "eu"}));
    ann.client.authUserId = "";
    EXPECT_FALSE(ann.Connect());
    // One byte over the bound, as this letter takes a single byte in UTF-8.
    ann.client.authUserId = QString(chat::MaxUserIdBytes + 1, 'u');
    EXPECT_FALSE(ann.Connect());
    game.Step();
    EXPECT_THAT(ann.lines, IsEmpty());
    // A refused call leaves no trace: no state is told, and the client is as it was before the
    // first attempt.
    EXPECT_EQ(ann.client.CurrentState(), ChatClient::State::Uninitialized);
}

TEST_F(ChatClientTest, SubscribersHearWhatIsPublishedUnderTheSendersOwnId) {
    Join(ann);
    Join(bob);
    EXPECT_FALSE(ann.client.PublishMessage("chat_vi", chat::Text{"woof"})) << "Not subscribed";
    ASSERT_TRUE(ann.client.PublishMessage("global", chat::Map{{"m", "woof"}, {"n", "Ann"}}));
    game.Step();
    // The sender hears its own message too, and under its user id, not under the "Ann" that it
    // wrote into the map.
    EXPECT_THAT(ann.Take(), ElementsAre("global ann-uid: map of 2"));
    EXPECT_THAT(bob.Take(), ElementsAre("global ann-uid: map of 2"));

    // The right to publish ends with the call, while the confirmation waits for the step. Ann's
    // message is published after it and no longer reaches bob, though both are handled in the same
    // step.
    ASSERT_TRUE(bob.client.Unsubscribe({"global"}));
    EXPECT_FALSE(bob.client.PublishMessage("global", chat::Text{"gone"})) << "At once";
    ASSERT_TRUE(ann.client.PublishMessage("global", chat::Text{"anyone?"}));
    game.Step();
    EXPECT_THAT(bob.Take(), ElementsAre("unsubscribed global"));
    EXPECT_THAT(ann.Take(), ElementsAre("global ann-uid: anyone?"));
}

TEST_F(ChatClientTest, AnIdWithAKeyIsHeardOnceTheClientHasProvedItAndOnEachConnectionAfter) {
    RoomRecords& records = game.http->roomRecords;
    records.boundIds.Add("ann-uid");
    Join(ann);
    Join(bob);
    // True means that the client sent it. The service keeps it from bob because the id has a key
    // and this connection has not proved it, and the caller is not told.
    ASSERT_TRUE(ann.client.PublishMessage("global", chat::Text{"unproven"}));
    game.Step();
    EXPECT_THAT(bob.Take(), IsEmpty());

    // The ticket is given while already connected, and the proof must reach the service ahead of
    // the message published right after it, since both go out before the same step.
    ann.client.SetTicket(records.tickets.Issue("ann-uid", records.clock()));
    ASSERT_TRUE(ann.client.PublishMessage("global", chat::Text{"proven"}));
    game.Step();
    EXPECT_THAT(bob.Take(), ElementsAre("global ann-uid: proven"));

    ann.client.Disconnect();
    game.Step();
    // No ticket is set again here; the client has kept the one it had and proves the id on the new
    // connection by itself.
    Join(ann);
    ASSERT_TRUE(ann.client.PublishMessage("global", chat::Text{"back"}));
    game.Step();
    EXPECT_THAT(bob.Take(), ElementsAre("global ann-uid: back")) << "the same ticket, proved again";
}

TEST_F(ChatClientTest, KeepsWithinTheServicesBoundsAndSoKeepsItsConnection) {
    Join(ann);
    // A refused channel is told as refused, and costs nothing.
    ASSERT_TRUE(ann.client.Subscribe({"bad\x01name"}, 0));
    game.Step();
    EXPECT_THAT(ann.Take(), ElementsAre("subscribed bad\x01name refused"));

    EXPECT_FALSE(ann.client.Subscribe({QString(chat::MaxChannelNameBytes + 1, 'c')}, 0));
    EXPECT_FALSE(ann.client.Subscribe({""}, 0));
    QStringList channels;
    // Starts at 1 because "global" already holds a place, which makes exactly enough names to
    // reach the limit. The call would be refused if the bad name above still held a place.
    for (std::size_t i = 1; i < chat::MaxChannelsPerConnection; ++i) channels << QString("c%1").arg(i);
    EXPECT_TRUE(ann.client.Subscribe(channels, 0));
    EXPECT_FALSE(ann.client.Subscribe({"one more"}, 0)) << "Asked for counts as held";

    EXPECT_FALSE(ann.client.PublishMessage("global", chat::Nothing{}));
    // The letters alone come to MaxContentBytes, and that is already too much.
    EXPECT_FALSE(ann.client.PublishMessage("global", chat::Text{std::string(chat::MaxContentBytes, 'x')}));
    // No time passes in the loop, so nothing is won back and the count must equal the burst. It is
    // the client that ends the loop by refusing, before the service sees too many messages.
    int accepted = 0;
    while (ann.client.PublishMessage("global", chat::Text{"spam"})) ++accepted;
    EXPECT_EQ(accepted, static_cast<int>(chat::ClientPublishBurst));
    game.RunFor(1);
    EXPECT_TRUE(ann.client.PublishMessage("global", chat::Text{"later"}));
    game.Step();
    EXPECT_TRUE(ann.client.CanChat());
    // The service answers a broken bound by disconnecting. The line is counted because the diary
    // is also full of the messages heard back.
    EXPECT_EQ(std::ranges::count(ann.Take(), "debug 1 Disconnected: BrokeRules"), 0);
}

TEST_F(ChatClientTest, ALostConnectionIsNoErrorAndLeavesNoChannel) {
    Join(ann);
    game.realtime->CutAll();
    game.Step();
    // Neither state 4 nor a debug line: the client did not ask for this, and it is not reported as
    // an error.
    EXPECT_THAT(ann.Take(), ElementsAre("state 11", "disconnected"));
    EXPECT_FALSE(ann.client.PublishMessage("global", chat::Text{"x"}));

    // A service that cannot be reached ends the attempt.
    game.realtime->isDown = true;
    // Connect still accepts the attempt, and the failure is told in the next step, without state 2
    // ever being reached.
    ASSERT_TRUE(ann.Connect());
    game.Step();
    EXPECT_THAT(ann.Take(), ElementsAre("state 1", "state 11", "disconnected"));
}

/// A chat service that says only what a test gives it to say, whatever it is asked.
class ScriptedNetwork : public RealtimeNetwork {
public:
    // Time is borrowed from the game's own network, so running the game also runs the client's
    // timeouts.
    explicit ScriptedNetwork(const RealtimeNetwork& clock) : clock(clock) {}

    // Each connection reads from the same queue, so messages may be queued before connecting, and
    // what one connection leaves unread goes to the next.
    std::unique_ptr<Host> Connect(RealtimeService /*service*/) override {
        return std::make_unique<Line>(toSay);
    }
    std::uint32_t Now() const override { return clock.Now(); }

    void Say(const chat::ServerMessage& message) { toSay.push_back(wire::Encode(message)); }

    std::deque<std::string> toSay;

private:
    class Line : public Host {
    public:
        explicit Line(std::deque<std::string>& toSay) : toSay(toSay) {}
        void Poll(HostListener& listener) override {
            // The connection is reported once, in the first poll, and ahead of any message, as the
            // client expects to be connected before it is spoken to.
            if (!std::exchange(isOpen, true)) listener.OnConnected(0);
            while (!toSay.empty()) {
                // Moved out before the call, so the bytes stay valid while the listener reads them
                // and no message is told twice.
                const std::string bytes = std::move(toSay.front());
                toSay.pop_front();
                listener.OnMessage(0, bytes);
            }
        }
        bool Send(PeerId /*peer*/, std::string_view /*bytes*/, Delivery /*delivery*/) override {
            // What the client sends is accepted and thrown away. Its hello therefore stays
            // unanswered unless a test has queued a Welcome.
            return true;
        }
        void Drop(PeerId /*peer*/) override {}

    private:
        std::deque<std::string>& toSay;
        bool isOpen = false;
    };

    const RealtimeNetwork& clock;
};

class ScriptedChatService : public testing::Test {
protected:
    TestGame game;
    ScriptedNetwork network{*game.realtime};
    ChatDiary diary{network, "ann-uid"};
};

TEST_F(ScriptedChatService, AServiceThatNeverAnswersTheHelloIsGivenUpAfterFiveSeconds) {
    ASSERT_TRUE(diary.Connect());
    game.Step();
    EXPECT_THAT(diary.Take(), ElementsAre("state 1", "state 2"));
    // Stops a tenth of a second before the limit and then steps over it: with five seconds, 4.9
    // and then 5.1.
    game.RunFor(SilenceLimit.count() / 1000.0 - 0.1);
    EXPECT_THAT(diary.Take(), IsEmpty());
    game.RunFor(0.2);
    EXPECT_THAT(diary.Take(), ElementsAre("state 11", "disconnected"));
}

TEST_F(ScriptedChatService, TellsEveryNoticeAndEndsTheConnectionOnWhatBreaksTheProtocol) {
    // Queued before connecting, so the whole script is delivered in one step. Welcome comes first
    // because it is what completes the connection.
    network.Say(chat::Welcome{"ann-uid"});
    network.Say(chat::PrivateMessage{"bob", chat::Text{"psst"}, "global"});
    network.Say(chat::StatusUpdate{"bob", 2, false, chat::Nothing{}});
    network.Say(chat::UserSubscribed{"global", "bob"});
    network.Say(chat::UserUnsubscribed{"global", "bob"});
    ASSERT_TRUE(diary.Connect());
    game.Step();
    EXPECT_THAT(diary.Take(), ElementsAre("state 1", "state 2", "state 3", "connected", "private", "status",
                                          "user subscribed", "user unsubscribed"));

    // The first cannot be decoded. The other two can, but their lists disagree in length: two
    // senders with one message, and one channel with two results.
    const std::vector<std::string> breaches = {
        "\x7f garbage",
        wire::Encode(chat::ServerMessage{chat::ChannelMessages{"global", {"bob", "cat"}, {chat::Text{"x"}}}}),
        wire::Encode(chat::ServerMessage{chat::Subscribed{{"global"}, {true, true}}}),
    };
    for (const std::string& bytes : breaches) {
        // The first breach uses the connection from above. Each breach ends its connection, so the
        // following ones need a new one and another Welcome.
        if (!diary.client.CanChat()) {
            network.Say(chat::Welcome{"ann-uid"});
            ASSERT_TRUE(diary.Connect());
            game.Step();
            diary.Take();
        }
        // Put in the queue directly, since Say would encode it and these are already bytes.
        network.toSay.push_back(bytes);
        game.Step();
        EXPECT_THAT(diary.Take(), ElementsAre("debug 1 The chat service broke the protocol",
                                              "debug 1 Disconnected: BrokeRules", "state 11", "disconnected"))
            << testing::PrintToString(bytes);
    }
}

}  // namespace
}  // namespace kestrun
