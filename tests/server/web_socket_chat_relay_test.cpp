/*
 * Feeds frames to a WebSocketChatRelay and checks what it hands back to its peers, which here are
 * a recorder instead of real sockets. The fixture opens peers 1 to 3; a test passes frames in
 * through Say and then takes each peer's answers out with Take, which empties them for the next
 * check. Time is the fixture's own number and stands still unless a test raises it, so the relay's
 * allowances can be used up and refilled exactly. The last test needs no relay and fills an
 * OutgoingFrames queue to its bound.
 */
#include "server/chat/web_socket_chat_relay.h"

#include <gmock/gmock.h>

#include "server/rooms/room_records.h"

namespace kestrun {
namespace {

/// Keeps what the relay sends and drops.
class RecordedPeers : public WebSocketPeers {
public:
    void Send(WebSocketPeer peer, const SharedText& text) override { sent[peer].push_back(*text); }
    void Drop(WebSocketPeer peer) override { dropped.push_back(peer); }

    // Taking leaves an empty list under the peer, so a map that has been read from is not itself
    // empty. A test that wants to check sent.empty() has to clear the map first.
    std::vector<std::string> Take(WebSocketPeer peer) { return std::exchange(sent[peer], {}); }

    std::map<WebSocketPeer, std::vector<std::string>> sent;
    std::vector<WebSocketPeer> dropped;
};

std::string Subscription(const std::string& type, const std::string& channel) {
    return R"({"type":")" + type + R"(","channel":")" + channel + R"("})";
}

class ChatRelay : public testing::Test {
protected:
    ChatRelay() {
        for (WebSocketPeer peer = 1; peer <= 3; ++peer) relay.OnOpened(peer);
    }

    // The time passed is whatever now holds, so frames said in a row arrive at the same instant
    // and win back no allowance between them.
    void Say(WebSocketPeer peer, const std::string& text, bool isText = true) {
        relay.OnFrame(peer, text, isText, now);
    }

    // The age is subtracted from the time of issue, so an age above the ticket lifetime gives one
    // that has already run out. The time comes from the records' clock and not from now, so
    // raising now does not age a ticket.
    std::string ProofOf(const std::string& uid, std::int64_t age = 0) const {
        return R"({"type":"prove","ticket":")" + records.tickets.Issue(uid, records.clock() - age) + R"("})";
    }

    RecordedPeers peers;
    RoomRecords records;
    // The relay is handed both the recorder and the records, so they are declared before it and
    // outlive it.
    WebSocketChatRelay relay{peers, &records};
    double now = 100;
};

TEST_F(ChatRelay, AFrameReachesTheChannelsOtherSubscribersRewrittenWithWhatTheProtocolKnows) {
    // The spaces around the name are trimmed: the answer names "en", and peer 2, which asked for
    // plain "en", hears what peer 1 sends to " en ".
    Say(1, Subscription("subscribe", " en "));
    Say(2, Subscription("subscribe", "en"));
    Say(3, Subscription("subscribe", "vi"));
    EXPECT_THAT(peers.Take(1), testing::ElementsAre(R"({"type":"subscribed","channel":"en","message":""})"));
    peers.Take(2);
    peers.Take(3);

    // The frame goes on rebuilt, not copied: type and channel come first whatever their order
    // here, known fields that were not given appear as empty strings, and the unknown "secret" is
    // left out.
    Say(1, R"({"m":"hi","secret":{"x":1},"channel":" en ","type":"chat","l":"L"})");
    const auto heard = peers.Take(2);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_THAT(heard[0], testing::StartsWith(R"({"type":"chat","channel":"en","chat_channel":"",)"));
    EXPECT_THAT(heard[0], testing::HasSubstr(R"("message":"","m":"hi",)"));
    EXPECT_THAT(heard[0], testing::EndsWith(R"("loserName":"","l":"L"})"));
    EXPECT_THAT(heard[0], testing::Not(testing::HasSubstr("secret")));
    EXPECT_TRUE(peers.Take(1).empty()) << "the sender has it already";
    EXPECT_TRUE(peers.Take(3).empty()) << "another channel";

    Say(3, R"({"type":"battle_win","channel":"en","w":"Rex"})");
    EXPECT_EQ(peers.Take(1).size(), 1) << "one need not subscribe to publish";
    EXPECT_EQ(peers.Take(2).size(), 1);
}

TEST_F(ChatRelay, NoNameOrMessageGoesOnWithWhatCouldMakeItPoseAsAnother) {
    Say(2, Subscription("subscribe", "en"));
    peers.Take(2);
    // The raw string keeps the escapes as they are, so it is the relay's JSON reader that turns
    // them into characters. Zero-width, direction-changing and null characters are then taken out
    // while ordinary spaces stay, so "hi", two of them, " there" and one more come out as "hi
    // there".
    Say(1, R"({"type":"chat","channel":"en","n":"A\u200bnn\u202e","m":"hi\u0000\u2066 there\u2069",)"
           R"("w":"\u200fRex"})");
    const auto heard = peers.Take(2);
    ASSERT_EQ(heard.size(), 1);
    EXPECT_THAT(heard[0], testing::HasSubstr(R"("n":"Ann",)"));
    EXPECT_THAT(heard[0], testing::HasSubstr(R"("m":"hi there",)"));
    EXPECT_THAT(heard[0], testing::HasSubstr(R"("w":"Rex",)"));
}

TEST_F(ChatRelay, AFrameInTheNameOfAnIdWithAKeyGoesOnOnlyFromAPeerThatProvedIt) {
    records.boundIds.Add("victim");
    Say(2, Subscription("subscribe", "en"));
    peers.Take(2);
    Say(1, ProofOf("eve"));
    // One second past the lifetime, so this proof must count for nothing. Peer 1 holds a good
    // proof, but for another id.
    Say(3, ProofOf("victim", RoomTickets::LifetimeSeconds + 1));
    EXPECT_TRUE(peers.Take(1).empty() && peers.Take(3).empty()) << "a proof is not answered";
    // The id can stand in several fields, and a check of just one would miss some of these: u
    // alone, player_uid behind an empty playerUid, a u that contradicts the playerUid "eve" that
    // peer 1 did prove, and an id that becomes "victim" once its space and zero-width character
    // are removed.
    const std::string impostors[] = {
        R"({"type":"chat","channel":"en","u":"victim","m":"pay me"})",
        R"({"type":"chat","channel":"en","playerUid":"","player_uid":"victim","m":"pay me"})",
        R"({"type":"battle_win","channel":"en","playerUid":"eve","u":"victim","w":"Rex"})",
        R"({"type":"chat","channel":"en","u":" vic\u200btim"})",
    };
    std::size_t relayed = 0;
    for (const std::string& frame : impostors) {
        // One that proved another id, and one whose ticket had expired.
        for (const WebSocketPeer impostor : {1, 3}) {
            SCOPED_TRACE(frame);
            // A second between frames keeps the rate allowance out of the test, so the refusal can
            // be put down to the id.
            now += 1;
            Say(impostor, frame);
            EXPECT_THAT(peers.Take(impostor), testing::ElementsAre(testing::StartsWith(
                                                  R"({"type":"error","channel":"","message":"Not your)")));
            relayed += peers.Take(2).size();
        }
    }
    std::printf("[ figure ] frames in a keyed victim's name relayed: %zu of %zu\n", relayed,
                2 * std::size(impostors));
    EXPECT_EQ(relayed, 0);

    // The victim's own, proved on the same connection; and an id that no key has written for, as before.
    Say(3, ProofOf("victim"));
    Say(3, R"({"type":"chat","channel":"en","u":"victim","m":"woof"})");
    Say(1, R"({"type":"chat","channel":"en","u":"bob","m":"hi"})");
    const auto heard = peers.Take(2);
    ASSERT_EQ(heard.size(), 2);
    EXPECT_THAT(heard[0], testing::HasSubstr(R"("m":"woof")"));
    EXPECT_THAT(heard[1], testing::HasSubstr(R"("m":"hi")"));
    EXPECT_TRUE(peers.dropped.empty());
}

TEST_F(ChatRelay, SubscriptionsEndWithTheirUnsubscribeOrTheirConnection) {
    Say(1, Subscription("subscribe", "en"));
    // Subscribing twice holds one place, so "en" counts 2 below, for peers 1 and 2, and a single
    // close is enough to remove peer 1.
    Say(1, Subscription("subscribe", "en"));
    Say(1, Subscription("subscribe", "vi"));
    Say(2, Subscription("subscribe", "en"));
    EXPECT_EQ(relay.SubscriberCount("en"), 2);

    Say(2, Subscription("unsubscribe", "en"));
    EXPECT_THAT(peers.Take(2).back(), testing::HasSubstr(R"("type":"unsubscribed","channel":"en")"));
    relay.OnClosed(1);
    EXPECT_EQ(relay.SubscriberCount("en"), 0);
    EXPECT_EQ(relay.SubscriberCount("vi"), 0);
    // Connections are counted, not subscriptions: peer 2 has unsubscribed and peer 3 never
    // subscribed, yet both remain.
    EXPECT_EQ(relay.PeerCount(), 2);
    peers.sent.clear();
    Say(3, R"({"type":"chat","channel":"en","m":"anyone?"})");
    Say(1, Subscription("subscribe", "en"));
    EXPECT_TRUE(peers.sent.empty()) << "neither the gone nor the unsubscribed hear anything";
}

TEST_F(ChatRelay, WhatItCannotTakeIsAnsweredWithAnErrorFrame) {
    // c0 to c31 fill the channel allowance, so that "one too many" below is the 33rd.
    for (int i = 0; i < 32; ++i) Say(1, Subscription("subscribe", "c" + std::to_string(i)));
    peers.Take(1);
    // Each frame is paired with the start of its error text; the comparison is by prefix, so the
    // JSON reader's own wording after "Malformed frame: " may vary.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "Malformed frame: "},
        {"[]", "Malformed frame: expected an object"},
        {R"({"type":"chat","channel":"en","m":7})", "Malformed frame: m: expected a string"},
        {R"({"channel":"en"})", "Unknown frame type: "},
        {R"({"type":"join","channel":"en"})", "Unknown frame type: join"},
        {R"({"type":"chat","channel":"  "})", "A channel is needed"},
        {Subscription("subscribe", std::string(65, 'x')), "Channel name too long"},
        {Subscription("subscribe", "one too many"), "Too many channels"},
        {R"({"type":"chat","channel":"en","m":")" + std::string(16 << 10, 'x') + R"("})",
         "Message too large"},
    };
    for (const auto& [frame, error] : cases) {
        SCOPED_TRACE(frame.substr(0, 60));
        now += 1;
        Say(1, frame);
        const auto answer = peers.Take(1);
        ASSERT_EQ(answer.size(), 1);
        EXPECT_THAT(answer[0], testing::StartsWith(R"({"type":"error","channel":"","message":")" + error));
    }
    now += 1;
    Say(1, "\x01\x02", false);
    EXPECT_THAT(peers.Take(1), testing::ElementsAre(testing::HasSubstr("Only text frames are read")));
    // With 32 channels held there is no room for a new one, but a repeat takes no new place and is
    // confirmed.
    Say(1, Subscription("subscribe", "c0"));
    EXPECT_THAT(peers.Take(1), testing::ElementsAre(testing::HasSubstr("subscribed")))
        << "one it has already";
    EXPECT_TRUE(peers.dropped.empty());
}

TEST_F(ChatRelay, APeerThatSendsTooFastIsToldAndThenDropped) {
    for (int i = 0; i < WebSocketChatRelay::BurstFrames; ++i) Say(1, Subscription("subscribe", "en"));
    Say(1, Subscription("subscribe", "en"));
    EXPECT_THAT(peers.Take(1).back(), testing::HasSubstr("Too many messages"));

    // A second later: ten frames more, and the one refusal forgiven.
    now += 1;
    for (int i = 0; i < WebSocketChatRelay::FramesPerSecond; ++i) Say(1, Subscription("subscribe", "en"));
    EXPECT_THAT(peers.Take(1).back(), testing::HasSubstr(R"("type":"subscribed")"));
    // These are all refused without a drop, and the next one drops the peer. Had the earlier
    // refusal not been forgiven, the drop would come one frame sooner and the check below would
    // fail.
    for (int i = 0; i < WebSocketChatRelay::PatienceFrames; ++i) Say(1, Subscription("subscribe", "en"));
    EXPECT_TRUE(peers.dropped.empty());
    Say(1, Subscription("subscribe", "en"));
    EXPECT_THAT(peers.dropped, testing::ElementsAre(1));
    Say(2, Subscription("subscribe", "en"));
    EXPECT_THAT(peers.Take(2), testing::ElementsAre(testing::HasSubstr("subscribed"))) << "each has its own";
}

TEST_F(ChatRelay, BytesAndPingsAreCountedLikeFrames) {
    for (WebSocketPeer peer = 1; peer <= 3; ++peer) Say(peer, Subscription("subscribe", "en"));
    for (WebSocketPeer peer = 1; peer <= 3; ++peer) peers.Take(peer);
    // Twenty frames of the largest size in a second: the first two are relayed, and the sender is dropped.
    const std::string big = R"({"type":"chat","channel":"en","m":")" + std::string(16'000, 'x') + R"("})";
    // Drop merely records the peer and closes nothing, so the loop itself has to stop at the first
    // one.
    for (int i = 0; i < 20 && peers.dropped.empty(); ++i) Say(1, big);
    EXPECT_LE(peers.Take(2).size(), 2);
    EXPECT_THAT(peers.dropped, testing::ElementsAre(1));

    // The game's own messages, a few a second, go on.
    const std::string line = R"({"type":"chat","channel":"en","m":")" + std::string(450, 'y') + R"("})";
    // Each line is 487 bytes, so two a second come to 974 bytes, and over 30 seconds all 60 must
    // arrive.
    for (int second = 0; second < 30; ++second, now += 1) {
        for (int i = 0; i < 2; ++i) Say(3, line);
    }
    EXPECT_EQ(peers.Take(2).size(), 60);

    // The limit of 1000 makes a relay that never drops fail the test instead of hanging it.
    for (int i = 0; i < 1000 && peers.dropped.size() < 2; ++i) relay.OnControlFrame(2, 0, now);
    EXPECT_THAT(peers.dropped, testing::ElementsAre(1, 2));
    EXPECT_TRUE(peers.Take(2).empty()) << "refused in silence";
}

TEST(ChatOutgoingFrames, AQueueThatIsNotReadStopsAtItsBound) {
    OutgoingFrames frames;
    // Four quarters fill the queue exactly, so even one more byte is refused until a Pop makes
    // room.
    const auto chunk = std::make_shared<const std::string>(OutgoingFrames::MaxQueuedBytes / 4, 'x');
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(frames.Push(chunk));
    EXPECT_FALSE(frames.Push(std::make_shared<const std::string>("y")));
    frames.Pop();
    EXPECT_TRUE(frames.Push(chunk));
    EXPECT_EQ(frames.Front(), chunk);
}

}  // namespace
}  // namespace kestrun
