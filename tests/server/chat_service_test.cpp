/*
 * Drives a ChatService through a fake host with encoded client messages, and checks what each peer
 * is sent, who loses its connection and how many channels stand. A peer connects, says hello,
 * subscribes and only then publishes; the fixture's helpers take it through those steps. Reading a
 * peer's messages also removes them, so what a check sees depends on what was read before it. Time
 * is a plain number that the tests move by hand, which makes the rate limits repeatable.
 */
#include "server/chat/chat_service.h"

#include <gmock/gmock.h>

#include <cstdio>

#include "support/fake_host.h"

// In chat's own namespace, whose names then come before those that other tests bring in.
namespace kestrun::chat {
namespace {

using testing::ElementsAre;

const Audience Lobby{"kestrun-chat", "eu", "1.0"};

// GoogleTest builds a new fixture for each test, so the clock, the peer numbers, the records and
// the channels start afresh every time.
class ChatRules : public testing::Test {
protected:
    // Takes the Welcome out of the peer's messages as it checks it. Were there no answer, at(0)
    // would throw, and so would std::get if the first answer were anything else.
    PeerId Connect(const std::string& user, const Audience& audience = Lobby) {
        const PeerId peer = nextPeer++;
        host.Connect(service, peer);
        Say(peer, Hello{audience, user});
        EXPECT_EQ(std::get<Welcome>(Heard(peer).at(0)).userId, user);
        return peer;
    }

    void Say(PeerId peer, const ClientMessage& message) {
        host.Deliver(service, peer, wire::Encode(message));
    }

    // Empties the peer's queue: a second call returns only what has been sent since the first.
    std::vector<ServerMessage> Heard(PeerId peer) { return host.TakeSent<ServerMessage>(peer); }

    /// "sender: text" for each message heard on a channel.
    std::vector<std::string> Messages(PeerId peer) {
        // Other kinds of message are skipped, though they are taken from the queue too. Only the
        // first entry of a batch is read, and it must be a Text: std::get throws on a Map, so
        // tests that publish maps use Heard or HeardPublishes.
        std::vector<std::string> lines;
        for (const ServerMessage& message : Heard(peer)) {
            if (const auto* batch = std::get_if<ChannelMessages>(&message))
                lines.push_back(batch->senders.at(0) + ": " + std::get<Text>(batch->messages.at(0)).text);
        }
        return lines;
    }

    PeerId Subscriber(const std::string& user, const std::string& channel) {
        const PeerId peer = Connect(user);
        Say(peer, Subscribe{{channel}, 0});
        // Throws away the answer to the subscription, so that the first thing a test reads is the
        // traffic it caused itself.
        Heard(peer);
        return peer;
    }

    bool IsDropped(PeerId peer) const { return std::ranges::find(host.dropped, peer) != host.dropped.end(); }

    // The ticket is stamped with the records' own clock, not with the `now` that the service is
    // given.
    void ProveAs(PeerId peer, const std::string& uid) {
        Say(peer, Prove{records.tickets.Issue(uid, records.clock())});
    }

    // Counts publishes whatever their content, maps included, and empties the queue as Heard does.
    std::size_t HeardPublishes(PeerId peer) {
        return std::ranges::count_if(Heard(peer), [](const ServerMessage& message) {
            return std::holds_alternative<ChannelMessages>(message);
        });
    }

    // In milliseconds. The service's clock reads it through a lambda at each call, so adding to it
    // is all a test does to let time pass.
    std::uint32_t now = 1000;
    FakeHost host;
    RoomRecords records;
    // Declared after the host and the records, which its constructor takes: members are built in
    // order and destroyed in reverse, so both outlive the service.
    ChatService service{host, [this] { return now; }, &records};
    PeerId nextPeer = 1;
};

TEST_F(ChatRules, APublishReachesEverySubscriberOfTheChannelInItsAudienceNamedByTheServer) {
    const PeerId ann = Subscriber("ann", "global");
    const PeerId bob = Subscriber("bob", "global");
    const PeerId elsewhere = Subscriber("cat", "chat_vi");
    // Differs from Lobby in one field alone, which is enough to make its "global" a separate
    // channel.
    const PeerId otherGame = Connect("dan", {"other", "eu", "1.0"});
    Say(otherGame, Subscribe{{"global"}, 0});

    Say(ann, Publish{"global", Text{"woof"}});
    EXPECT_THAT(Messages(ann), ElementsAre("ann: woof"));
    EXPECT_THAT(Messages(bob), ElementsAre("ann: woof"));
    EXPECT_THAT(Messages(elsewhere), ElementsAre());
    EXPECT_THAT(Messages(otherGame), ElementsAre());

    // After leaving, nothing more; and the channel goes with its last subscriber.
    Say(bob, Unsubscribe{{"global"}});
    EXPECT_THAT(std::get<Unsubscribed>(Heard(bob).at(0)).channels, ElementsAre("global"));
    const Map map{{"m", "hi"}, {"n", "Ann"}};
    Say(ann, Publish{"global", map});
    EXPECT_THAT(Heard(bob), ElementsAre());
    EXPECT_EQ(std::get<Map>(std::get<ChannelMessages>(Heard(ann).at(0)).messages.at(0)), map);
    // Lobby's "global" with ann left in it, Lobby's "chat_vi", and the other audience's "global".
    // Bob has already left, so ann's disconnect takes the first away and leaves two.
    EXPECT_EQ(service.ChannelCount(), 3);
    host.Disconnect(service, ann, DisconnectCause::Timeout);
    EXPECT_EQ(service.ChannelCount(), 2);
    EXPECT_TRUE(host.dropped == std::vector<PeerId>{ann});
}

TEST_F(ChatRules, NoNameOrMessageGoesOnWithWhatCouldMakeItPoseAsAnother) {
    const PeerId ann = Subscriber("ann", "global");
    // The length is given because the literal holds a NUL, where the string would otherwise end:
    // "hi", the NUL and the space are 4 bytes, x is 1, and the two direction marks are 3 each in
    // UTF-8, 11 in all. The NUL and the marks go, the space stays.
    Say(ann, Publish{"global", Map{{"n", "A\u200Bnn\u202E"}, {"m", std::string("hi\0 \u2066x\u2069", 11)}}});
    EXPECT_EQ(std::get<Map>(std::get<ChannelMessages>(Heard(ann).at(0)).messages.at(0)),
              (Map{{"n", "Ann"}, {"m", "hi x"}}));
    Say(ann, Publish{"global", Text{"\u202Ewoof"}});
    EXPECT_THAT(Messages(ann), ElementsAre("ann: woof"));
}

TEST_F(ChatRules, APublishInTheNameOfAnIdWithAKeyGoesOnOnlyFromAPeerThatProvedIt) {
    // Only an id added here needs proof; ann, eve and bob are not, and can publish without it.
    records.boundIds.Add("victim");
    const PeerId listener = Subscriber("ann", "global");
    // An empty `proves` sends no proof at all. Eve's proof is good for eve only, so it does not
    // help under a victim's hello or a victim's name in the map. The last case holds only if the
    // name is compared after its invisible character has been removed.
    const struct {
        const char* who;
        std::string hello;
        std::string proves;
        Content content;
    } impostors[] = {
        {"proving nothing", "victim", "", Text{"pay me"}},
        {"proving another id", "victim", "eve", Text{"pay me"}},
        {"naming the victim in its map", "eve", "eve", Map{{"u", "victim"}, {"m", "pay me"}}},
        {"hiding the victim's name", "eve", "", Map{{"m", "pay me"}, {"u", "vic\u200Btim"}}},
    };
    std::size_t relayed = 0;
    for (const auto& impostor : impostors) {
        const PeerId peer = Subscriber(impostor.hello, "global");
        if (!impostor.proves.empty()) ProveAs(peer, impostor.proves);
        Say(peer, Publish{"global", impostor.content});
        // Reading empties the listener's queue, so each count belongs to this impostor alone.
        const std::size_t heard = HeardPublishes(listener);
        relayed += heard;
        EXPECT_EQ(heard, 0) << impostor.who;
        // An unproved publish is withheld, but it does not cost the connection.
        EXPECT_FALSE(IsDropped(peer)) << impostor.who;
    }
    std::printf("[ figure ] publishes in a keyed victim's name relayed: %zu of %zu\n", relayed,
                std::size(impostors));

    // The victim's own, once it has proved its id, which it may do after its first publish; and an id that
    // no key has written for, as open as ever.
    const PeerId victim = Subscriber("victim", "global");
    Say(victim, Publish{"global", Text{"too soon"}});
    ProveAs(victim, "victim");
    Say(victim, Publish{"global", Text{"woof"}});
    Say(Subscriber("bob", "global"), Publish{"global", Text{"hi"}});
    EXPECT_THAT(Messages(listener), ElementsAre("victim: woof", "bob: hi"));
}

TEST_F(ChatRules, ASubscriptionIsAnsweredPerChannelAndAnUnprintableNameIsRefused) {
    const PeerId ann = Connect("ann");
    // A name with a control character is refused by itself, while its neighbours go through. The
    // repeated name is answered twice, in the order asked, yet makes one channel.
    Say(ann, Subscribe{{"global", "bad\x01name", "global"}, 25});
    const auto answer = std::get<Subscribed>(Heard(ann).at(0));
    EXPECT_THAT(answer.channels, ElementsAre("global", "bad\x01name", "global"));
    EXPECT_THAT(answer.results, ElementsAre(true, false, true));
    EXPECT_EQ(service.ChannelCount(), 1);
    EXPECT_FALSE(IsDropped(ann));
}

TEST_F(ChatRules, WhoBreaksTheRulesLosesItsConnectionAndNobodyElseAnything) {
    const std::string longName(MaxChannelNameBytes + 1, 'c');
    // The names are all different (c0, c1, c2 and so on), so each one counts towards the limit.
    const auto many = [](std::size_t count) {
        std::vector<std::string> channels;
        for (std::size_t i = 0; i < count; ++i) channels.push_back("c" + std::to_string(i));
        return channels;
    };
    const struct {
        const char* what;
        std::function<void(PeerId)> abuse;
        // False where the abuse has to be the peer's first message: after a hello, the blank user
        // would be tested as a second hello instead.
        bool saysHello = true;
    } cases[] = {
        {"garbage", [&](PeerId peer) { host.Deliver(service, peer, "\x07garbage"); }},
        {"a message before hello",
         [&](PeerId peer) {
             Say(peer, Subscribe{{"global"}, 0});
         },
         false},
        {"a blank user",
         [&](PeerId peer) {
             Say(peer, Hello{Lobby, ""});
         },
         false},
        {"a second hello",
         [&](PeerId peer) {
             Say(peer, Hello{Lobby, "eve"});
         }},
        {"a long channel name",
         [&](PeerId peer) {
             Say(peer, Subscribe{{longName}, 0});
         }},
        {"no channel", [&](PeerId peer) { Say(peer, Unsubscribe{{}}); }},
        {"too many channels at once",
         [&](PeerId peer) {
             Say(peer, Subscribe{many(MaxChannelsPerConnection + 1), 0});
         }},
        {"too many channels in all",
         [&](PeerId peer) {
             Say(peer, Subscribe{many(MaxChannelsPerConnection), 0});
             // The full allowance is accepted first, and "global" is not among those names, so
             // this one channel is what goes over.
             Say(peer, Subscribe{{"global"}, 0});
         }},
        {"a publish to a channel not subscribed",
         [&](PeerId peer) {
             Say(peer, Publish{"chat_vi", Text{"x"}});
         }},
        {"a publish of nothing",
         [&](PeerId peer) {
             Say(peer, Subscribe{{"global"}, 0});
             Say(peer, Publish{"global", Nothing{}});
         }},
        {"a message too long",
         [&](PeerId peer) {
             Say(peer, Subscribe{{"global"}, 0});
             Say(peer, Publish{"global", Text{std::string(MaxContentBytes, 'x')}});
         }},
        {"a flood",
         [&](PeerId peer) {
             Say(peer, Subscribe{{"global"}, 0});
             // One publish more than the burst, with the clock standing still so that nothing is
             // regained between them.
             for (int i = 0; i <= MaxPublishBurst; ++i) Say(peer, Publish{"global", Text{"spam"}});
         }},
    };
    const PeerId ann = Subscriber("ann", "global");
    for (const auto& entry : cases) {
        const PeerId peer = nextPeer++;
        host.Connect(service, peer);
        if (entry.saysHello) Say(peer, Hello{Lobby, "eve"});
        entry.abuse(peer);
        EXPECT_TRUE(IsDropped(peer)) << entry.what;
        // The abuser's channels are gone with it; everyone else's stand.
        EXPECT_EQ(service.ChannelCount(), 1) << entry.what;
        // Clears what the abuser got relayed before it was cut off, such as the flood's first
        // messages, so that only ann's own publish is compared below.
        Heard(ann);
        Say(ann, Publish{"global", Text{entry.what}});
        EXPECT_THAT(Messages(ann), ElementsAre(std::string("ann: ") + entry.what));
        now += 1000;
    }
    EXPECT_FALSE(IsDropped(ann));
    EXPECT_EQ(host.refused, 0);
}

TEST_F(ChatRules, APublisherWithinTheRateIsNeverCutOff) {
    const PeerId ann = Subscriber("ann", "global");
    // Uses up the whole burst first, so each steady publish afterwards has only the time since the
    // last one to draw on.
    for (int i = 0; i < MaxPublishBurst; ++i) Say(ann, Publish{"global", Text{"burst"}});
    for (int i = 0; i < 40; ++i) {
        now += static_cast<std::uint32_t>(1000 / MaxPublishesPerSecond);
        Say(ann, Publish{"global", Text{"steady"}});
    }
    EXPECT_EQ(Messages(ann).size(), MaxPublishBurst + 40);
    EXPECT_FALSE(IsDropped(ann));
}

TEST_F(ChatRules,
       ManyPublishersWithinTheirRatesAreRelayedNoFasterThanTheServiceAllowsAndAFriendStillGetsThrough) {
    const struct {
        int publishers;
        int talkerHearsAtLeast;
    } cases[] = {
        // Some sixty at their full rates: a player who talks is heard in full.
        {60, 10},
        // Hundreds: no more than the service's rate in all, of which a talker has a fair part.
        {300, 2},
    };
    for (const auto& crowd : cases) {
        SCOPED_TRACE(crowd.publishers);
        std::vector<PeerId> players;
        for (int i = 0; i < crowd.publishers; ++i)
            players.push_back(Subscriber("p" + std::to_string(i), "global"));
        const PeerId talker = Subscriber("pal", "global");
        // A hundred steps of 100 ms make ten seconds, the 10 in the bounds below.
        for (int tenth = 0; tenth < 100; ++tenth, now += 100) {
            for (const PeerId player : players) {
                const int perTenth = static_cast<int>(chat::MaxPublishesPerSecond) / 2;
                // perTenth is what a player sends in each run of five steps, half a second. Were
                // it 2, steps 0, 1, 5 and 6 of every ten would publish. Integer division rounds
                // down, so no player exceeds its own rate.
                if (tenth % 5 < perTenth) Say(player, Publish{"global", Text{"woof"}});
            }
            // Ten messages in all, at steps 5, 15 and so on to 95. Each comes after every player's
            // publish of the same step, so the talker is last in line.
            if (tenth % 10 == 5) Say(talker, Publish{"global", Text{"hi"}});
        }
        const std::vector<std::string> heard = Messages(talker);
        EXPECT_LE(heard.size(), ChatService::RelayBurst + 10 * ChatService::RelaysPerSecond);
        EXPECT_GE(heard.size(), ChatService::SharedPart * 10 * ChatService::RelaysPerSecond);
        const auto fromTalker = std::ranges::count(heard, "pal: hi");
        std::printf("A player among %d publishers at their full rates: %d of 10 messages relayed\n",
                    crowd.publishers, static_cast<int>(fromTalker));
        EXPECT_GE(fromTalker, crowd.talkerHearsAtLeast);
        // Publishes beyond the service's total rate are not relayed, but their senders keep their
        // connections.
        EXPECT_TRUE(host.dropped.empty());
        for (const PeerId peer : players) host.Disconnect(service, peer, DisconnectCause::ClosedByClient);
        host.Disconnect(service, talker, DisconnectCause::ClosedByClient);
        // Disconnected peers are listed in `dropped` as well, so it is cleared before the next
        // crowd expects it empty.
        host.dropped.clear();
        // A quiet minute between the crowds, so that the second is not measured against what the
        // first has spent.
        now += 60'000;
    }
}

}  // namespace
}  // namespace kestrun::chat
