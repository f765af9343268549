/*
 * Checks the rules of rooms without a network: tests deliver encoded messages to a `RoomService`
 * through a `FakeHost` and then take out what it sent to each peer. All of it runs on one thread,
 * so the answers are there when `Say` returns, and what has been read once is not seen again. Room
 * time is the fixture's `now` in milliseconds, which moves only when a test adds to it, while
 * tickets go by `records.clock()` in seconds. A second service for voice shares nothing with the
 * first but `RoomRecords`, from which it must tell who may enter.
 */
#include "server/rooms/room_service.h"

#include <gmock/gmock.h>

#include <cstdio>
#include <deque>
#include <random>

#include "support/fake_host.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

using namespace rooms;
using testing::ElementsAre, testing::Field, testing::VariantWith;

// Peers meet only within one audience, so a test changes a region or version to get a peer that
// does not see these rooms.
const Audience Game{"kestrun", "eu", "1.0"};

/// The room's name, or the failure.
using Outcome = std::variant<std::string, Failure>;

class RoomRules : public testing::Test {
protected:
    PeerId Connect(const Audience& audience = Game) {
        // Numbers are given out in order, so a test can set `host.origins[nextPeer]` before it
        // connects that peer.
        const PeerId peer = nextPeer++;
        host.Connect(service, peer);
        Say(peer, Hello{audience, 5});
        // Drops the answer to the hello, so tests start with nothing unread.
        Heard(peer);
        return peer;
    }

    void Say(PeerId peer, const ClientMessage& message) {
        host.Deliver(service, peer, wire::Encode(message));
    }

    std::vector<ServerMessage> Heard(PeerId peer) { return host.TakeSent<ServerMessage>(peer); }

    // Messages of other types are taken out and lost as well, so one call must get all that a test
    // wants to see of that moment.
    template <class Message>
    std::vector<Message> HeardOf(PeerId peer) {
        std::vector<Message> found;
        for (const ServerMessage& message : Heard(peer)) {
            if (const auto* wanted = std::get_if<Message>(&message)) found.push_back(*wanted);
        }
        return found;
    }

    Outcome Enter(PeerId peer, const rooms::Enter& enter) {
        Say(peer, enter);
        // Skips what comes before the answer, such as the players already there, and loses what
        // comes after it. A test that wants to see those uses `Say` and `Heard`.
        for (const ServerMessage& message : Heard(peer)) {
            if (const auto* entered = std::get_if<Entered>(&message)) return entered->roomName;
            if (const auto* failed = std::get_if<EntryFailed>(&message)) return failed->failure;
        }
        // A peer that was dropped instead of answered ends up here, and the value returned below
        // is only a filler.
        ADD_FAILURE() << "No answer";
        return Failure::BadOptions;
    }

    std::string EnterRandom(PeerId peer, const Properties& filter, std::uint8_t size = 2) {
        // What it looks for is what it makes.
        const RoomOptions options{.maxPlayers = size, .properties = filter};
        // Throws when the entry failed, which ends the test.
        return std::get<std::string>(Enter(peer, {Entry::JoinRandomOrCreate, "", "", options, filter}));
    }

    /// Peers that have made or joined the room of this name, the first one its master.
    std::vector<PeerId> Gather(int count, const std::string& name = "yard") {
        std::vector<PeerId> peers;
        for (int i = 0; i < count; ++i) {
            peers.push_back(Connect());
            // Everybody enters in turn, so the peer at index i is actor i + 1.
            Enter(peers.back(), {i == 0 ? Entry::Create : Entry::Join, "", name});
        }
        // Only once all are in, since each entry is also told to those who came before.
        for (const PeerId peer : peers) Heard(peer);
        return peers;
    }

    bool IsDropped(PeerId peer) const { return std::ranges::find(host.dropped, peer) != host.dropped.end(); }

    /// Properties of a battle room: the game's players with their ids, and a start time once it has begun.
    std::vector<PeerId> GatherForBattle(const std::string& name, const std::string& matchType = "quick") {
        std::vector<PeerId> peers;
        for (int i = 0; i < 2; ++i) {
            peers.push_back(Connect());
            Enter(peers.back(), {i == 0 ? Entry::Create : Entry::Join,
                                 "",
                                 name,
                                 {.maxPlayers = 2, .properties = {{"matchType", matchType}}}});
            // The proof goes to the server alone, while the `uid` property is what the other
            // players see. Battles are recorded under the id as proven only when the two agree.
            Say(peers.back(), Prove{records.tickets.Issue(Uid(i), records.clock())});
            Say(peers.back(), PlayerProperties{{{"uid", Uid(i)}}});
        }
        for (const PeerId peer : peers) Heard(peer);
        return peers;
    }
    // 32 equal letters: `a` for 0, `b` for 1 and so on.
    static std::string Uid(int i) { return std::string(32, static_cast<char>('a' + i)); }

    FakeHost host;
    // Starts at 1000, so a battle's start time of 500 has passed and one of 9000 is still to come.
    Clock now = 1000;
    // Shared by the service and the tests, which issue tickets and claim battles here directly.
    RoomRecords records;
    // Holds on to the host, the clock and the records, so it is declared after them and destroyed
    // before them.
    RoomService service{host, [this] { return now; }, &records};
    PeerId nextPeer = 1;
};

TEST_F(RoomRules, ARandomJoinTakesTheOldestRoomThatFitsAndMakesOneWhenNoneDoes) {
    const Audience otherVersion{"kestrun", "eu", "1.1"};
    // The rows build on each other, so their order matters. Size counts as well as the filter: the
    // sixth row passes over c, which has its mode and a free place but is for three, and the
    // seventh passes over b, older than c but for two.
    const struct {
        Properties filter;
        std::uint8_t size;
        Audience audience;
        const char* room;  // Or a new one.
    } cases[] = {
        {{{"mode", 1}}, 2, Game, nullptr},                // a
        {{{"mode", 2}}, 2, Game, nullptr},                // b
        {{{"mode", 1}}, 3, Game, nullptr},                // c
        {{{"mode", 1}}, 2, otherVersion, nullptr},        // d, heard of by nobody else
        {{{"mode", std::uint8_t(1)}}, 2, Game, "a"},      // of any width
        {{{"mode", 1}}, 2, Game, nullptr},                // e, since a is full
        {{}, 3, Game, "c"},                               // no filter
        {{{"mode", std::string("1")}}, 3, Game, nullptr}  // f, not of another type
    };
    std::vector<std::string> made;
    for (const auto& entry : cases) {
        const std::string room = EnterRandom(Connect(entry.audience), entry.filter, entry.size);
        if (entry.room) {
            // The letter is an index into the rooms made so far: `c` is 2, the third of them.
            EXPECT_EQ(room, made.at(*entry.room - 'a'));
        } else {
            EXPECT_EQ(std::ranges::count(made, room), 0);
            made.push_back(room);
        }
    }
    // Eight entries, of which two joined a room that was there.
    EXPECT_EQ(service.RoomCount(), 6);
}

TEST_F(RoomRules, ARandomJoinPassesOverClosedAndHiddenRooms) {
    // The first value opens the room and the second shows it, so the first case is closed but
    // shown and the second open but hidden.
    for (const SetAccess access : {SetAccess{false, true}, SetAccess{true, false}}) {
        const std::string room = access.isOpen ? "hidden" : "closed";
        const PeerId owner = Connect();
        Enter(owner, {Entry::Create, "", room, {.maxPlayers = 2}});
        Say(owner, access);
        // The search is for two players, as is the room, so nothing but its access keeps them
        // apart.
        EXPECT_NE(EnterRandom(Connect(), {}), room);
        // Merely hidden, it is still reached by name.
        EXPECT_EQ(Enter(Connect(), {Entry::Join, "", room}),
                  access.isOpen ? Outcome{room} : Failure::RoomClosed);
    }
}

TEST_F(RoomRules, EntryByNameFailsWithItsReason) {
    // Makes the `yard` that the first and third rows run into.
    Gather(2);
    const Audience otherRegion{"kestrun", "us", "1.0"};
    // Each row breaks one rule. The large property is as long as the whole table may be, so its
    // key alone takes it over the limit.
    const struct {
        Entry how;
        std::string name;
        RoomOptions options;
        Audience audience;
        Failure failure;
    } cases[] = {
        {Entry::Create, "yard", {}, Game, Failure::NameTaken},
        {Entry::Join, "park", {}, Game, Failure::NoSuchRoom},
        {Entry::Join, "yard", {}, otherRegion, Failure::NoSuchRoom},
        {Entry::Create, "", {}, Game, Failure::BadOptions},
        {Entry::Create, std::string(MaxNameBytes + 1, 'n'), {}, Game, Failure::BadOptions},
        {Entry::Create, "park", {.maxPlayers = 0}, Game, Failure::BadOptions},
        {Entry::Create, "park", {.maxPlayers = MaxPlayersPerRoom + 1}, Game, Failure::BadOptions},
        {Entry::Create,
         "park",
         {.properties = {{"big", std::string(MaxPropertiesBytes, 'x')}}},
         Game,
         Failure::BadOptions},
        {Entry::JoinRandomOrCreate, "", {.maxPlayers = 0}, Game, Failure::BadOptions},
    };
    // A failed entry leaves no room behind, or the later rows for `park` would find the name
    // taken.
    for (const auto& entry : cases) {
        EXPECT_EQ(Enter(Connect(entry.audience), {entry.how, "", entry.name, entry.options}),
                  Outcome{entry.failure})
            << entry.name;
    }
    // For one player, so its maker already fills it.
    Enter(Connect(), {Entry::Create, "", "kennel", {.maxPlayers = 1}});
    EXPECT_EQ(Enter(Connect(), {Entry::Join, "", "kennel"}), Outcome{Failure::RoomFull});
    // The same name elsewhere is another room.
    EXPECT_EQ(Enter(Connect(otherRegion), {Entry::Create, "", "yard"}), Outcome{"yard"});
}

TEST_F(RoomRules, AnEntrantHearsOfEveryPlayerItselfLastThenOfTheRoom) {
    const std::vector<PeerId> peers = Gather(2);
    Say(peers[1], PlayerProperties{{{"ready", true}}});
    const PeerId late = Connect();
    // `Say` and not `Enter`, which would throw away the messages before the answer.
    Say(late, rooms::Enter{Entry::Join, "Late", "yard"});
    const std::vector<ServerMessage> heard = Heard(late);
    // Three players, the entrant among them, and then the entry itself.
    ASSERT_EQ(heard.size(), 4);
    EXPECT_EQ(std::get<PlayerEntered>(heard[0]).player.actor, 1);
    // An entrant is told the properties as they stand now, not each write that led to them.
    EXPECT_EQ(std::get<PlayerEntered>(heard[1]).player.properties, (Properties{{"ready", true}}));
    EXPECT_EQ(std::get<PlayerEntered>(heard[2]).player.nickName, "Late");
    EXPECT_EQ(std::get<Entered>(heard[3]).actor, 3);
    EXPECT_FALSE(std::get<Entered>(heard[3]).wasCreated);
    for (const PeerId peer : peers) EXPECT_EQ(HeardOf<PlayerEntered>(peer).at(0).player.actor, 3);
}

TEST_F(RoomRules, OfTwoWritesThatExpectTheSameValueTheFirstWinsAndTheSecondIsNotAnswered) {
    const std::vector<PeerId> peers = Gather(3);
    // The second table holds what the writer expects to find. A key that is missing does not equal
    // 1, so nothing is written or sent.
    Say(peers[1], RoomProperties{{{"turn", 2}}, {{"turn", 1}}});  // Absent yet.
    Say(peers[1], RoomProperties{{{"turn", 1}}});
    // One message each, from the write without an expectation. It reaches its writer too.
    for (const PeerId peer : peers) EXPECT_EQ(HeardOf<RoomProperties>(peer).size(), 1);

    Say(peers[2], RoomProperties{{{"turn", 2}, {"by", 3}}, {{"turn", 1}}});
    // Expects 1 as well, but the write before has made it 2. The loser gets no answer and sees the
    // winner's write instead.
    Say(peers[0], RoomProperties{{{"turn", 2}, {"by", 1}}, {{"turn", 1}}});
    for (const PeerId peer : peers) {
        const std::vector<RoomProperties> writes = HeardOf<RoomProperties>(peer);
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(writes[0].changes, (Properties{{"turn", 2}, {"by", 3}}));
    }
    const PeerId late = Connect();
    Enter(late, {Entry::Join, "", "yard"});
    // Passes only when both values are the winner's, which shows what the server itself holds and
    // that a latecomer may write too.
    Say(late, RoomProperties{{{"seen", true}}, {{"turn", 2}, {"by", 3}}});
    EXPECT_EQ(HeardOf<RoomProperties>(late).size(), 1);
}

TEST_F(RoomRules, TheServerNamesTheSenderWhateverTheSenderClaims) {
    const std::vector<PeerId> peers = Gather(3);
    // Actor 3 claims to be actor 1, here and in the next message.
    Say(peers[2], rooms::Event{.code = 4, .content = {0.5F, true}, .actor = 1});
    Say(peers[2], PlayerProperties{{{"ready", true}}, 1});
    // The sender hears its own properties back but not its own event.
    EXPECT_THAT(Heard(peers[2]),
                ElementsAre(VariantWith<PlayerProperties>(Field(&PlayerProperties::actor, 3))));
    for (const PeerId peer : {peers[0], peers[1]}) {
        const std::vector<ServerMessage> heard = Heard(peer);
        ASSERT_EQ(heard.size(), 2);
        EXPECT_EQ(std::get<rooms::Event>(heard[0]).actor, 3);
        EXPECT_EQ(std::get<PlayerProperties>(heard[1]).actor, 3);
    }

    // What a newcomer learns shows whose properties were written.
    const PeerId late = Connect();
    Say(late, rooms::Enter{Entry::Join, "", "yard"});
    const std::vector<PlayerEntered> players = HeardOf<PlayerEntered>(late);
    ASSERT_EQ(players.size(), 4);
    // The actor whose name was used has kept its empty table.
    EXPECT_EQ(players[0].player.properties, Properties());
    EXPECT_EQ(players[2].player.properties, (Properties{{"ready", true}}));
    // The false number is overwritten and not punished.
    EXPECT_FALSE(IsDropped(peers[2]));
}

TEST_F(RoomRules, AWriteThatWouldOverfillATableIsIgnoredAndCostsNothing) {
    const std::vector<PeerId> peers = Gather(2);
    // One half fits into a table with its key, but two halves and two keys do not.
    const std::string half(MaxPropertiesBytes / 2, 'x');
    for (const auto& [key, echoes] : {std::pair("a", 1), std::pair("b", 0)}) {
        Say(peers[0], PlayerProperties{{{key, half}}});
        Say(peers[0], RoomProperties{{{key, half}}});
        // Player and room have a table each, so the first key brings two messages and the second
        // none. Unlike a single write too big for any table, one that merely no longer fits does
        // not cost the connection.
        EXPECT_EQ(Heard(peers[1]).size(), 2 * echoes) << key;
    }
    EXPECT_FALSE(IsDropped(peers[0]));
}

TEST_F(RoomRules, AClientThatBreaksTheProtocolIsDroppedAndNobodyElseNotices) {
    const std::string tooBig(MaxPropertiesBytes, 'x');
    // The bytes are delivered as they are, so they can be such as no client's encoder would make.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"garbage", "\xff\x01garbage"},
        {"nothing", ""},
        {"a second hello", wire::Encode(ClientMessage{Hello{Game}})},
        {"entry from a room", wire::Encode(ClientMessage{rooms::Enter{Entry::Create, "", "park"}})},
        {"an unknown entry", wire::Encode(ClientMessage{rooms::Enter{static_cast<Entry>(3), "", "park"}})},
        {"a scene load from another than the master", wire::Encode(ClientMessage{LoadScene{"Game"}})},
        {"too many player properties", wire::Encode(ClientMessage{PlayerProperties{{{"big", tooBig}}}})},
        {"too many room properties", wire::Encode(ClientMessage{RoomProperties{{{"big", tooBig}}}})},
    };
    for (const auto& entry : cases) {
        // Each case gets a room of its own, named after it, and the middle peer, actor 2, breaks
        // the rule.
        const std::vector<PeerId> peers = Gather(3, entry.what);
        host.Deliver(service, peers[1], entry.bytes);
        EXPECT_TRUE(IsDropped(peers[1])) << entry.what;
        Say(peers[2], rooms::Event{.code = 1, .content = {}});
        // The others hear just that the player left, as if it had gone by itself, and then the
        // next event.
        EXPECT_THAT(Heard(peers[0]), ElementsAre(VariantWith<PlayerLeft>(Field(&PlayerLeft::actor, 2)),
                                                 VariantWith<rooms::Event>(Field(&rooms::Event::actor, 3))))
            << entry.what;
        EXPECT_FALSE(IsDropped(peers[0]) || IsDropped(peers[2])) << entry.what;
    }

    // Messages that make sense only in a room, from a peer that has said hello but entered none.
    const struct {
        const char* what;
        ClientMessage message;
    } outside[] = {
        {"room properties", RoomProperties{{{"a", 1}}}},
        {"player properties", PlayerProperties{{{"a", 1}}}},
        {"access", SetAccess{}},
        {"scene load", LoadScene{"Game"}},
    };
    for (const auto& entry : outside) {
        const PeerId peer = Connect();
        Say(peer, entry.message);
        EXPECT_TRUE(IsDropped(peer)) << entry.what;
    }
    // A message under a number that never connected must be ignored and not looked up blindly.
    EXPECT_NO_THROW(service.OnMessage(999, "unannounced"));
    // Connected by hand, since `Connect` would say the hello that has to be missing here.
    const PeerId early = nextPeer++;
    host.Connect(service, early);
    Say(early, AskTime{});
    EXPECT_TRUE(IsDropped(early));
    EXPECT_EQ(host.refused, 0);
}

TEST_F(RoomRules, WhenTheMasterLeavesTheEarliestOfTheOthersIsMaster) {
    const std::vector<PeerId> peers = Gather(3);
    Say(peers[0], LoadScene{"Game"});
    // A scene load is obeyed from the master alone, so it serves below as the test for who that
    // is.
    EXPECT_EQ(HeardOf<LoadScene>(peers[1]).size(), 1);

    Say(peers[0], Leave{});
    // The one who leaves is told so as well.
    for (const PeerId peer : peers) EXPECT_EQ(HeardOf<PlayerLeft>(peer).at(0).actor, 1);
    Say(peers[1], LoadScene{"Game"});
    EXPECT_EQ(HeardOf<LoadScene>(peers[2]).size(), 1);
    // From anybody but the master the load would have cost the connection.
    EXPECT_FALSE(IsDropped(peers[1]));

    // A lost connection passes the room on just as leaving does.
    host.Disconnect(service, peers[1], DisconnectCause::Timeout);
    EXPECT_EQ(HeardOf<PlayerLeft>(peers[2]).at(0).actor, 2);
    Say(peers[2], LoadScene{"Game"});
    EXPECT_FALSE(IsDropped(peers[2]));

    // The one who left may enter again, and the room goes with its last player.
    EXPECT_EQ(Enter(peers[0], {Entry::Join, "", "yard"}), Outcome{"yard"});
    Say(peers[2], Leave{});
    Say(peers[0], Leave{});
    // The room is destroyed with its last player, so its name leads nowhere afterwards.
    EXPECT_EQ(service.RoomCount(), 0);
    EXPECT_EQ(Enter(peers[0], {Entry::Join, "", "yard"}), Outcome{Failure::NoSuchRoom});
}

TEST_F(RoomRules, GuessingRoomNumbersFromOneAddressSoonFindsNothingWhileOthersStillJoin) {
    const PeerId friendly = Connect();
    // For a number of six digits the server draws another, so the room's real name is the one in
    // the answer.
    const std::string room = std::get<std::string>(
        Enter(friendly, {Entry::Create, "", "123456", {.maxPlayers = 2, .isVisible = false}}));
    // 300 peers of one address, each guessing in turn.
    std::vector<PeerId> guessers;
    for (int i = 0; i < 300; ++i) {
        // Set before `Connect`, which uses this number for the new peer.
        host.origins[nextPeer] = 7;
        guessers.push_back(Connect());
    }
    const auto guess = [&](int number) {
        // Guesses go round the 300 peers, ten from each, so that a limit on single peers alone
        // would not stop them.
        return Enter(guessers[number % 300], {Entry::Join, "", std::to_string(number)});
    };
    for (int number = 200000; number < 203000; ++number)
        EXPECT_EQ(guess(number), Outcome{Failure::NoSuchRoom});
    // The room exists, but with the address's budget spent the answer is the same as for one that
    // does not. A guesser therefore cannot tell a miss from a refusal to look.
    EXPECT_EQ(guess(std::stoi(room)), Outcome{Failure::NoSuchRoom});
    // Guessing is slowed down and not taken for a breach of the protocol.
    EXPECT_TRUE(host.dropped.empty());

    // Making rooms tells nothing either: the server draws a room's number, and a create costs nothing.
    const Outcome made = Enter(guessers[2], {Entry::Create, "", room});
    ASSERT_TRUE(std::holds_alternative<std::string>(made));
    // Asking to make the hidden room's number gives another number and no hint that it was taken.
    EXPECT_NE(std::get<std::string>(made), room);
    EXPECT_EQ(std::get<std::string>(made).size(), 6);
    EXPECT_NE(std::get<std::string>(made)[0], '0');

    // The budget comes back slowly, a try in so many seconds; another address was never short of one.
    now += static_cast<Clock>(1000 / RoomService::ProbesOfAnAddressPerSecond) + 1;
    // Just one try has come back by now, and this guess spends it, so the next one is not looked
    // up although it names the real room.
    EXPECT_EQ(guess(654321), Outcome{Failure::NoSuchRoom});
    EXPECT_EQ(guess(std::stoi(room)), Outcome{Failure::NoSuchRoom});
    // Connected without an origin of their own, these peers are not on the guessers' address, and
    // five typing errors leave them enough budget.
    for (int typo = 0; typo < 5; ++typo) Enter(Connect(), {Entry::Join, "", "12345" + std::to_string(typo)});
    EXPECT_EQ(Enter(Connect(), {Entry::Join, "", room}), Outcome{room});
}

TEST_F(RoomRules, AGrieferAmongACarriersPlayersSpendsOnlyItsOwnShareOfTheAddresssGuesses) {
    // Players of one address who proved their ids: one guesses as fast as it may for a minute, and the
    // others, now and then mistyping, still join their friends' rooms.
    const auto proved = [&](int number) {
        host.origins[nextPeer] = 11;
        const PeerId peer = Connect();
        // A proven id is what gives a player a share of its own within the address.
        Say(peer, Prove{records.tickets.Issue(NumberedUid(number), records.clock())});
        return peer;
    };
    const PeerId griefer = proved(0);
    int joined = 0;
    // Sixty rounds of one second each, so the budgets refill at their normal pace.
    for (int second = 0; second < 60; ++second, now += 1000) {
        // The griefer goes first in each round, which leaves the guest behind it the worst moment.
        for (int guess = 0; guess < 20; ++guess)
            Enter(griefer, {Entry::Join, "", std::to_string(200000 + second * 20 + guess)});
        // A new guest each time, with the ids 1 to 60, so that none lives on the share of an
        // earlier one.
        const PeerId owner = Connect(), guest = proved(1 + second);
        const std::string room =
            std::get<std::string>(Enter(owner, {Entry::Create, "", "123456", {.maxPlayers = 2}}));
        // One mistyped number before the right one, so the guest needs two tries.
        Enter(guest, {Entry::Join, "", "99999" + std::to_string(second % 10)});
        joined += Enter(guest, {Entry::Join, "", room}) == Outcome{room};
    }
    EXPECT_EQ(joined, 60);
}

TEST_F(RoomRules, OneAddressGuessingAsFastAsItMayLooksAtFewRoomsAndManyAddressesFindFewWithinTheirLife) {
    // Some three million entries: minutes under a sanitizer, which the rules of entry do not need.
    if (IsSanitized) GTEST_SKIP() << "too long under a sanitizer";
    // Each attacker has many players of its own, each with an id that it proved, and takes them in turn.
    const auto players = [&](std::uint32_t origin, int count) {
        // All of one origin, so they share the address's budget however many they are.
        std::vector<PeerId> peers;
        for (int i = 0; i < count; ++i) {
            host.origins[nextPeer] = origin;
            peers.push_back(Connect());
            // The ids of two origins do not overlap while each has fewer than 1000 players: origin
            // 9 gets 9000 to 9299.
            Say(peers.back(), Prove{records.tickets.Issue(NumberedUid(static_cast<int>(origin) * 1000 + i),
                                                          records.clock())});
        }
        return peers;
    };
    // One address tries a full room's number without pause for 150 s, by joins and by creates. A join is
    // told that the room is full only when its budget let it look, and a create that the name is taken.
    const std::string full = std::get<std::string>(
        Enter(Connect(), {Entry::Create, "", "123456", {.maxPlayers = 1, .isVisible = false}}));
    // Taking 300 players in turn at 10 ms each, every one tries only once in three seconds, so the
    // limit of the address has to do the work.
    const std::vector<PeerId> guessers = players(9, 300);
    int looks = 0, looksAfterBurst = 0;
    // 15,000 steps with a join and a create each make 30,000 tries, of which at most 1000 may
    // look.
    for (Clock elapsed = 0; elapsed < 150'000; elapsed += 10, now += 10) {
        const PeerId guesser = guessers[elapsed / 10 % guessers.size()];
        const bool joinLooked = Enter(guesser, {Entry::Join, "", full}) == Outcome{Failure::RoomFull};
        const Outcome made = Enter(guesser, {Entry::Create, "", full});
        const bool createLooked = made == Outcome{Failure::NameTaken};
        // The create did not look and made a room under another number. The guesser has to leave
        // it, since entering from within a room costs the connection.
        if (std::holds_alternative<std::string>(made)) {
            Say(guesser, Leave{});
            Heard(guesser);
        }
        looks += joinLooked + createLooked;
        // Counted from 10 s on, when the burst is used up. The remaining 140 s show the steady
        // rate.
        looksAfterBurst += (joinLooked + createLooked) * (elapsed >= 10'000);
    }
    std::printf("One address guessing for 150 s: %d looks, %.2f a second after the first 10 s\n", looks,
                looksAfterBurst / 140.0);
    EXPECT_LE(looks, 1000);
    EXPECT_LE(looksAfterBurst / 140.0, 5);
    // Some looks must still get through, or the bounds above would hold for an address that is
    // shut out entirely.
    EXPECT_GT(looksAfterBurst, 0);

    // 100 addresses guess random numbers as fast as they may while friend rooms come and go, each for
    // the 20 s of its life.
    std::mt19937 random(7);
    // The generator's fixed seed keeps the guesses the same from run to run, though the server
    // draws the rooms' numbers itself.
    std::uniform_int_distribution<int> number(100000, 999998);
    std::vector<std::vector<PeerId>> attackers;
    // 100 addresses with 20 players each.
    for (std::uint32_t origin = 1000; origin < 1100; ++origin) attackers.push_back(players(origin, 20));
    struct Waiting {
        PeerId owner;
        std::string name;
        Clock until;
        bool isFound = false;
    };
    // All rooms live equally long and are added as they are made, so the one at the front is the
    // first to go.
    std::deque<Waiting> waiting;
    int rooms = 0, found = 0;
    for (Clock elapsed = 0; elapsed < 60'000; elapsed += 10, now += 10) {
        // One room every 50 ms for 40 s makes up to 800. They stop then, so that even the last one
        // is hunted for its whole 20 s.
        if (elapsed % 50 == 0 && elapsed < 40'000) {
            const PeerId owner = Connect();
            const Outcome made = Enter(
                owner,
                {Entry::Create, "", std::to_string(number(random)), {.maxPlayers = 2, .isVisible = false}});
            if (!std::holds_alternative<std::string>(made)) continue;
            waiting.push_back({owner, std::get<std::string>(made), now + 20'000});
            ++rooms;
        }
        // Each by a join and by a create: either tells of a room when it is full, taken or entered.
        for (const std::vector<PeerId>& address : attackers) {
            // Each of the 20 players takes its turn after 200 ms.
            const PeerId attacker = address[elapsed / 10 % address.size()];
            for (const Entry how : {Entry::Join, Entry::Create}) {
                const std::string guess = std::to_string(number(random));
                const Outcome outcome = Enter(attacker, {how, "", guess, {.maxPlayers = 2}});
                // Since the server draws the number of a room that is made, only a refusal tells there.
                const bool tells = how == Entry::Join ? outcome != Outcome{Failure::NoSuchRoom}
                                                      : outcome == Outcome{Failure::NameTaken};
                const auto room = std::ranges::find(waiting, guess, &Waiting::name);
                // Marks the room and asks whether it was marked before, so one that is found twice
                // counts once.
                if (tells && room != waiting.end() && !std::exchange(room->isFound, true)) ++found;
                // Whether the attacker joined a room or made one, it must be out again before its
                // next entry.
                if (std::holds_alternative<std::string>(outcome)) {
                    Say(attacker, Leave{});
                    Heard(attacker);
                }
            }
        }
        // Reads the difference as a signed number: -10 for a room with 10 ms left, which stays,
        // and 0 for one whose time is up.
        while (!waiting.empty() && static_cast<std::int32_t>(now - waiting.front().until) >= 0) {
            Say(waiting.front().owner, Leave{});
            waiting.pop_front();
        }
    }
    std::printf("100 addresses guessing: %d of %d waiting rooms found within their life (%.2f %%)\n", found,
                rooms, 100.0 * found / rooms);
    // A whole division: with 800 rooms fewer than 8 may be found.
    EXPECT_LT(found, rooms / 100);
}

TEST_F(RoomRules, AMasterWhoseFullQuickRoomNeverStartsIsMatchedWithNobodyForAWhile) {
    const Properties quick{{"matchType", std::string("quick")}};
    // The first round is the control: it differs only in that the master starts the battle, and
    // there the master must not be shunned.
    for (const bool starts : {true, false}) {
        SCOPED_TRACE(starts ? "starts" : "never starts");
        const PeerId firstMaster = Connect(), guest = Connect();
        // Another id in each round, so that nothing held against one carries over to the other.
        Say(firstMaster, Prove{records.tickets.Issue(NumberedUid(starts ? 1 : 2), records.clock())});
        const std::string room = EnterRandom(firstMaster, quick);
        // Makes sure that the room is full, since a master who waits alone has failed nobody.
        ASSERT_EQ(EnterRandom(guest, quick), room);
        // Writing a start time is enough, even one that is still ahead.
        if (starts)
            Say(firstMaster, RoomProperties{{{"battleStartTime", static_cast<std::int32_t>(now + 5000)}}});
        // The guest gives up on its own bound; and the master makes a new room.
        now += RoomService::QuickStartBoundMilliseconds;
        Say(guest, Leave{});
        // It comes back on a new connection, under the id that it proves.
        Say(firstMaster, Leave{});
        // A new connection with the same proven id, so a memory kept by peer number would miss it.
        const PeerId master = Connect();
        Say(master, Prove{records.tickets.Issue(NumberedUid(starts ? 1 : 2), records.clock())});
        const std::string again = EnterRandom(master, quick);
        const PeerId searcher = Connect();
        // With a start the searcher finds the master's room. Without one it must land elsewhere,
        // although that room is older and fits.
        EXPECT_EQ(EnterRandom(searcher, quick) == again, starts);
        // Frees the place, or removes the room that the searcher made, before the next search.
        Say(searcher, Leave{});
        now += RoomService::ShunMilliseconds;
        const PeerId later = Connect();
        EXPECT_EQ(EnterRandom(later, quick), again) << "and matched again after a while";
        // Leaves no open room that a search in the next round could find.
        for (const PeerId peer : {master, later}) Say(peer, Leave{});
    }
}

TEST_F(RoomRules, OnePlayerWaitsInOneQuickRoomAtATimeAndOneWhoLeavesFullOnesEarlyIsMatchedWithNobody) {
    const Properties quick{{"matchType", std::string("quick")}};
    // Each call makes a new connection, so one player number can stand behind several.
    const auto proven = [&](int player) {
        const PeerId peer = Connect();
        Say(peer, Prove{records.tickets.Issue(NumberedUid(player), records.clock())});
        return peer;
    };
    // One id on two connections makes two rooms, not one battle with itself; strangers find only the newer.
    const PeerId first = proven(1), second = proven(1);
    const std::string older = EnterRandom(first, quick), newer = EnterRandom(second, quick);
    // The first room was open and fitted, but it belongs to the same id.
    EXPECT_NE(newer, older);
    const PeerId stranger = Connect();
    // The older room would have come first by age, but of one id's rooms only the newest can be
    // found.
    EXPECT_EQ(EnterRandom(stranger, quick), newer);
    // While a guest waits there for the start, none of the id's rooms is found, not even a newer one.
    const PeerId third = proven(1), another = Connect(), late = Connect();
    const std::string next = EnterRandom(third, quick);
    const std::string elsewhere = EnterRandom(another, quick);
    // Neither room of the id may be given out, so this peer has made its own.
    EXPECT_TRUE(elsewhere != older && elsewhere != next);
    Say(second, RoomProperties{{{"battleStartTime", static_cast<std::int32_t>(now + 5000)}}});
    // With the start written, the id's newest room can be found again. It is also older than the
    // one made in between, so it comes first.
    EXPECT_EQ(EnterRandom(late, quick), next) << "once it has started";
    // All leave, so the second half starts without open rooms.
    for (const PeerId peer : {first, second, third, stranger, another, late}) Say(peer, Leave{});

    // Leaving full rooms before their start: now and then may be a player whose network failed, but not
    // as often as a griefer does.
    const PeerId leaver = proven(2);
    // A new master each time, so whatever adds up is held against the leaver alone.
    for (int time = 0; time < RoomService::EarlyLeavesOfAGriefer; ++time) {
        const PeerId master = Connect();
        const std::string room = EnterRandom(master, quick);
        // Also shows that the leaver is still matched right up to the last of these leaves.
        ASSERT_EQ(EnterRandom(leaver, quick), room);
        // Two seconds after filling the room, with no start written, so the leave counts as early.
        now += 2000;
        Say(leaver, Leave{});
        Say(master, Leave{});
    }
    const std::string own = EnterRandom(leaver, quick);
    const PeerId searcher = Connect();
    // The room is open and the oldest that fits, so only the count against its owner hides it.
    EXPECT_NE(EnterRandom(searcher, quick), own) << "nobody is matched with it";
    Say(searcher, Leave{});
    now += RoomService::ShunMilliseconds;
    EXPECT_EQ(EnterRandom(Connect(), quick), own) << "until a while has passed";
}

TEST_F(RoomRules, OnlyTheMasterDecidesTheRoomsAccessAndStartAndTheWinnerIsWrittenOnce) {
    const std::vector<PeerId> peers = GatherForBattle("yard");
    const PeerId master = peers[0], other = peers[1];
    // Tells whether a write took effect: the server sends one that it accepts to both players and
    // says nothing about one that it ignores.
    const auto echoes = [&](PeerId writer, const RoomProperties& write) {
        Say(writer, write);
        // Reads both players, which also empties them for the next write.
        const std::size_t heard = HeardOf<RoomProperties>(master).size();
        EXPECT_EQ(HeardOf<RoomProperties>(other).size(), heard);
        return heard == 1;
    };
    Say(master, SetAccess{false, false});
    Say(other, SetAccess{true, true});
    // The guest's attempt to open the room again has changed nothing.
    EXPECT_EQ(Enter(Connect(), {Entry::Join, "", "yard"}), Outcome{Failure::RoomClosed});

    // One forbidden key sinks the whole write. The 0 beside it is not written either.
    EXPECT_FALSE(echoes(other, {{{"battleStartTime", 9000}, {"battleWinnerActor", 0}}}));
    // The 0 means that there is no winner yet, and the writes below build on it.
    EXPECT_TRUE(echoes(master, {{{"battleStartTime", 6000}, {"battleWinnerActor", 0}}}));
    EXPECT_FALSE(echoes(other, {{{"battleStartTime", 9000}}}));
    // A winner against 0 only, of an actor that has been in the room.
    EXPECT_FALSE(echoes(other, {{{"battleWinnerActor", 2}}}));
    // The expectation holds, but 0 is no winner.
    EXPECT_FALSE(echoes(other, {{{"battleWinnerActor", 0}}, {{"battleWinnerActor", 0}}}));
    // Only actors 1 and 2 have been in the room, since the peer refused above never got in.
    EXPECT_FALSE(echoes(other, {{{"battleWinnerActor", 3}}, {{"battleWinnerActor", 0}}}));
    // The width of the number does not matter, just as in a search.
    EXPECT_TRUE(echoes(other, {{{"battleWinnerActor", std::int16_t(2)}}, {{"battleWinnerActor", 0}}}));
    // Once written, the winner stands. Not even the master can change it or clear it by starting
    // anew.
    for (const PeerId writer : peers) {
        EXPECT_FALSE(echoes(writer, {{{"battleWinnerActor", 1}}}));
        EXPECT_FALSE(echoes(writer, {{{"battleStartTime", 1}, {"battleWinnerActor", 0}}}));
    }
    // Keys other than the guarded ones stay open to everybody.
    EXPECT_TRUE(echoes(other, {{{"other", 1}}}));
    // All these refusals are silent and cost nobody the connection.
    EXPECT_TRUE(host.dropped.empty());
}

TEST_F(RoomRules, ABattleIsOnRecordOnceWhenItsWinnerIsAgreedOnAfterItsStartOutsideFriendRooms) {
    // The clock stands at 1000, so a start at 500 has happened and one at 9000 has not. A winner
    // agreed on before the start leaves no record.
    const struct {
        const char* room;
        const char* matchType;
        Clock startTime;
        bool isRecorded;
    } cases[] = {
        {"quick", "quick", 500, true},
        {"friend", "friend", 500, false},
        {"early", "quick", 9000, false},
    };
    for (const auto& entry : cases) {
        const std::vector<PeerId> peers = GatherForBattle(entry.room, entry.matchType);
        Say(peers[0], RoomProperties{{{"battleStartTime", static_cast<std::int32_t>(entry.startTime)},
                                      {"battleWinnerActor", 0}}});
        // The loser's client, which left: the winner is written by the one who stayed.
        Say(peers[0], Leave{});
        // Actor 2 is `Uid(1)`, so the record names `Uid(1)` as the winner and `Uid(0)`, who has
        // left, as the loser.
        Say(peers[1], RoomProperties{{{"battleWinnerActor", 2}}, {{"battleWinnerActor", 0}}});
        EXPECT_EQ(records.ClaimBattle(Uid(1), Uid(0)), entry.isRecorded) << entry.room;
        // The claim above used the record up.
        EXPECT_FALSE(records.ClaimBattle(Uid(1), Uid(0))) << entry.room;
        // The winner comes first in a claim, so the loser cannot claim the same battle the other
        // way round.
        EXPECT_FALSE(records.ClaimBattle(Uid(0), Uid(1))) << entry.room;
    }
}

TEST_F(RoomRules, ABattleCountsOnlyAgainstAPlayerWhoWasInTheRoomAtItsStart) {
    enum class Guest { Stays, LeavesBeforeTheStart, ChangesItsIdAfterTheStart, IsReplacedAfterTheStart };
    // The `loser` is the id that the battle must be recorded against. Empty means that there is no
    // record, because the master was alone at the start.
    const struct {
        const char* room;
        Guest guest;
        std::string loser;
    } cases[] = {
        {"stays", Guest::Stays, Uid(1)},
        {"gave up on the master", Guest::LeavesBeforeTheStart, ""},
        {"renamed", Guest::ChangesItsIdAfterTheStart, Uid(1)},
        {"replaced", Guest::IsReplacedAfterTheStart, Uid(1)},
    };
    for (const auto& entry : cases) {
        const std::vector<PeerId> peers = GatherForBattle(entry.room);
        if (entry.guest == Guest::LeavesBeforeTheStart) Say(peers[1], Leave{});
        // The write of the start fixes who is playing. What the guest does before it counts, and
        // what it does after it does not.
        Say(peers[0], RoomProperties{{{"battleStartTime", 500}, {"battleWinnerActor", 0}}});
        if (entry.guest == Guest::ChangesItsIdAfterTheStart)
            Say(peers[1], PlayerProperties{{{"uid", Uid(2)}}});
        // The room is for two, so the newcomer fits in only after the guest has left. It must not
        // inherit the defeat.
        if (entry.guest == Guest::IsReplacedAfterTheStart) {
            Say(peers[1], Leave{});
            const PeerId newcomer = Connect();
            Enter(newcomer, {Entry::Join, "", entry.room});
            Say(newcomer, PlayerProperties{{{"uid", Uid(2)}}});
        }
        Say(peers[0], RoomProperties{{{"battleWinnerActor", 1}}, {{"battleWinnerActor", 0}}});
        // Tries both possible losers, so that a record against the wrong one shows. The claim that
        // succeeds also leaves nothing over for the next case.
        for (const std::string& loser : {Uid(1), Uid(2)})
            EXPECT_EQ(records.ClaimBattle(Uid(0), loser), loser == entry.loser) << entry.room << loser;
    }
}

TEST_F(RoomRules, AnIdCountsAsProvenOnlyWithAFreshTicketOfItsOwn) {
    // Hides the fixture's `now` on purpose: tickets count seconds by the records' clock and not
    // the room's milliseconds.
    const std::int64_t now = records.clock();
    // All rows claim `Uid(1)` later on, so they differ only in the ticket. The last comes from a
    // `RoomTickets` of its own and not from the one that the service checks with.
    const struct {
        const char* room;
        std::string ticket;
        bool isProven;
    } cases[] = {
        {"fresh", records.tickets.Issue(Uid(1), now), true},
        {"none", "", false},
        {"another's", records.tickets.Issue(Uid(2), now), false},
        {"expired", records.tickets.Issue(Uid(1), now - RoomTickets::LifetimeSeconds - 1), false},
        {"forged", Uid(1) + "." + std::to_string(now + 60) + "." + std::string(64, '0'), false},
        {"another server's", RoomTickets().Issue(Uid(1), now), false},
    };
    for (const auto& entry : cases) {
        const std::vector<PeerId> peers = GatherForBattle(entry.room);
        // The guest's proof, in place of its own.
        const PeerId guest = Connect();
        // Makes room for the guest, since `GatherForBattle` has already proved its second player's
        // id.
        Say(peers[1], Leave{});
        Say(guest, Prove{entry.ticket});
        Enter(guest, {Entry::Join, "", entry.room});
        // Says the same id in each case, proven or not.
        Say(guest, PlayerProperties{{{"uid", Uid(1)}}});
        Say(peers[0], RoomProperties{{{"battleStartTime", 500}, {"battleWinnerActor", 0}}});
        Say(peers[0], RoomProperties{{{"battleWinnerActor", 1}}, {{"battleWinnerActor", 0}}});
        EXPECT_EQ(records.ClaimBattle(Uid(0), Uid(1)), entry.isProven) << entry.room;
        // Without a proof the battle is still recorded, but under a separate name, so it cannot be
        // claimed against the real owner of the id.
        EXPECT_EQ(records.ClaimBattle(Uid(0), RoomRecords::Unproven(Uid(1))), !entry.isProven) << entry.room;
        // A bad ticket leaves the id unproven and is no breach.
        EXPECT_FALSE(IsDropped(guest));
    }
}

// Adds a voice service on a host of its own. Its peers are numbered apart from the game's, so peer
// 1 here and peer 1 there are different connections, which only the address and the proven id can
// link.
class VoiceRooms : public RoomRules {
protected:
    /// As the game connects, proving `uid` unless it is empty.
    PeerId ConnectVoice(std::uint32_t origin, const std::string& uid = {}) {
        const PeerId peer = nextVoicePeer++;
        // Before the connect, so that the service knows the address from the start.
        voiceHost.origins[peer] = origin;
        voiceHost.Connect(voice, peer);
        voiceHost.Deliver(voice, peer, wire::Encode(ClientMessage{Hello{VoiceGame}}));
        if (!uid.empty())
            voiceHost.Deliver(
                voice, peer, wire::Encode(ClientMessage{Prove{records.tickets.Issue(uid, records.clock())}}));
        // Drops the answers to the hello and the proof.
        voiceHost.TakeSent<ServerMessage>(peer);
        return peer;
    }
    // Works like `Enter`, but takes a missing answer for `BadOptions` without reporting it. None
    // of the voice tests expects that value, so a comparison for equality still fails.
    Outcome EnterVoice(PeerId peer, const rooms::Enter& enter) {
        voiceHost.Deliver(voice, peer, wire::Encode(ClientMessage{enter}));
        for (const ServerMessage& message : voiceHost.TakeSent<ServerMessage>(peer)) {
            if (const auto* entered = std::get_if<Entered>(&message)) return entered->roomName;
            if (const auto* failed = std::get_if<EntryFailed>(&message)) return failed->failure;
        }
        return Failure::BadOptions;
    }

    // The voice rooms have their own name but the game's region and version.
    const Audience VoiceGame{"kestrun voice", Game.region, Game.version};
    FakeHost voiceHost;
    // Its clock stands still at 1000 whatever `now` does.
    RoomService voice{voiceHost, [] { return Clock{1000}; }, &records, RoomService::Kind::Voice};
    PeerId nextVoicePeer = 1;
};

TEST_F(VoiceRooms, OnlyTheGameRoomsPlayersEnterItsVoiceRoomAndHearIt) {
    // Two players of one household, and one from elsewhere.
    host.origins = {{1, 10}, {2, 10}};
    // Peers 1 and 2 of the game's host, whose address was set just above.
    const std::vector<PeerId> players = GatherForBattle("yard");
    // The third has the first player's id once more, as after a second connection.
    const PeerId first = ConnectVoice(10, Uid(0)), second = ConnectVoice(10, Uid(1)),
                 stranger = ConnectVoice(30, Uid(2)), third = ConnectVoice(10, Uid(0));
    // The name is free, but the stranger is in no game room called `yard`. It gets the answer for
    // a room that does not exist.
    EXPECT_EQ(EnterVoice(stranger, {Entry::Create, "", "yard_voice_"}), Outcome{Failure::NoSuchRoom});
    EXPECT_EQ(EnterVoice(first, {Entry::Create, "", "yard_voice_", {.isVisible = false}}),
              Outcome{"yard_voice_"});
    EXPECT_EQ(EnterVoice(stranger, {Entry::Join, "", "yard_voice_"}), Outcome{Failure::NoSuchRoom});
    EXPECT_EQ(EnterVoice(second, {Entry::Join, "", "yard_voice_"}), Outcome{"yard_voice_"});
    // The third may enter by its id, so it is told the true reason. A stranger would not learn
    // that the room is there.
    EXPECT_EQ(EnterVoice(third, {Entry::Join, "", "yard_voice_"}), Outcome{Failure::RoomFull});
    // None of these may let the stranger in: the game room's plain name, a voice name without a
    // game room, and a search.
    for (const auto& other :
         {rooms::Enter{Entry::Create, "", "yard"}, rooms::Enter{Entry::Create, "", "654321_voice_"},
          rooms::Enter{Entry::JoinRandomOrCreate, "", ""}}) {
        EXPECT_NE(EnterVoice(stranger, other), Outcome{other.roomName}) << other.roomName;
    }

    voiceHost.Deliver(voice, first, wire::Encode(ClientMessage{rooms::Event{.code = 1, .content = {1}}}));
    EXPECT_EQ(voiceHost.TakeSent<ServerMessage>(second).size(), 1);
    EXPECT_TRUE(voiceHost.TakeSent<ServerMessage>(stranger).empty());

    // With the game room gone, so is the way into its voice room.
    for (const PeerId player : players) Say(player, Leave{});
    // The second has to be outside before it can ask to enter again.
    voiceHost.Deliver(voice, second, wire::Encode(ClientMessage{Leave{}}));
    // The first is still in the voice room, so it exists. What is gone is the game room that gave
    // the right to enter.
    EXPECT_EQ(EnterVoice(second, {Entry::Join, "", "yard_voice_"}), Outcome{Failure::NoSuchRoom});
}

TEST_F(VoiceRooms, BattlesOfOneAddressAllGetVoiceWhileItsStrangersFindNoVoiceRoom) {
    // A carrier's players, a battle after another, each pair entering as the game does: the second one
    // is told the voice room exists, and joins it.
    int withVoice = 0;
    for (int battle = 0; battle < 100; ++battle) {
        // The next two peers are known beforehand, so their address can be set before
        // `GatherForBattle` connects them.
        const PeerId first = nextPeer, second = nextPeer + 1;
        host.origins[first] = host.origins[second] = 10;
        const std::string room = "battle" + std::to_string(battle);
        GatherForBattle(room);
        const std::string voiceRoom = room + "_voice_";
        const PeerId one = ConnectVoice(10, Uid(0)), other = ConnectVoice(10, Uid(1));
        const bool isMade =
            EnterVoice(one, {Entry::Create, "", voiceRoom, {.isVisible = false}}) == Outcome{voiceRoom};
        // Being told that the name is taken is an answer that only a player of the game room gets.
        const bool isTaken = EnterVoice(other, {Entry::Create, "", voiceRoom}) == Outcome{Failure::NameTaken};
        withVoice +=
            isMade && isTaken && EnterVoice(other, {Entry::Join, "", voiceRoom}) == Outcome{voiceRoom};
        // Both sides are cleared after each battle, since the same two ids play in the next one.
        for (const PeerId player : {first, second}) Say(player, Leave{});
        for (const PeerId player : {one, other})
            voiceHost.Disconnect(voice, player, DisconnectCause::ClosedByClient);
    }
    // Three entries for each battle make 300 from one address, more than a guesser is allowed, so
    // those with a right to enter must not be charged.
    EXPECT_EQ(withVoice, 100);
    now += 60'000;

    // One of the same address spends the address's probes on voice rooms of no game room of its own; the
    // address's players still get their voice.
    host.origins[nextPeer] = host.origins[nextPeer + 1] = 10;
    GatherForBattle("yard");
    // The griefer proves nothing, so it has only the address in common with the two players.
    const PeerId one = ConnectVoice(10, Uid(0)), other = ConnectVoice(10, Uid(1)), griefer = ConnectVoice(10);
    EXPECT_EQ(EnterVoice(one, {Entry::Create, "", "yard_voice_", {.isVisible = false}}),
              Outcome{"yard_voice_"});
    for (int probe = 0; probe < 200; ++probe) {
        // Each probe looks just like a miss, before the budget is spent and after.
        EXPECT_EQ(EnterVoice(griefer, {Entry::Join, "", "nothing" + std::to_string(probe) + "_voice_"}),
                  Outcome{Failure::NoSuchRoom});
    }
    // The players' right to enter is checked apart from the budget that the griefer has emptied.
    EXPECT_EQ(EnterVoice(other, {Entry::Join, "", "yard_voice_"}), Outcome{"yard_voice_"});
}

TEST_F(VoiceRooms, APeerBehindAPlayersAddressEntersOnlyWithTheIdThatThePlayerProved) {
    // Both players behind one carrier's address, as is any intruder.
    host.origins = {{1, 10}, {2, 10}};
    GatherForBattle("yard");
    // Each of them shares the players' address but lacks a valid proof of an id in the game room.
    const struct {
        const char* who;
        std::string ticket;
    } intruders[] = {
        {"proving nothing", ""},
        {"proving another id", records.tickets.Issue(Uid(5), records.clock())},
        {"with a ticket gone stale",
         records.tickets.Issue(Uid(0), records.clock() - RoomTickets::LifetimeSeconds - 1)},
        {"with a forged ticket", Uid(0) + ".99999999999.0000"},
    };
    const auto intrude = [&](const rooms::Enter& enter) {
        int admitted = 0;
        for (const auto& intruder : intruders) {
            // Connects without a proof, since `ConnectVoice` would issue a valid ticket. The
            // intruder's own goes out by hand.
            const PeerId peer = ConnectVoice(10);
            if (!intruder.ticket.empty())
                voiceHost.Deliver(voice, peer, wire::Encode(ClientMessage{Prove{intruder.ticket}}));
            const bool isIn = EnterVoice(peer, enter) == Outcome{enter.roomName};
            // Counts for the printed figure, while the check on the next line decides the test.
            admitted += isIn;
            EXPECT_FALSE(isIn) << intruder.who;
            // Every try has its own connection, so none profits from the one before.
            voiceHost.Disconnect(voice, peer, DisconnectCause::ClosedByClient);
        }
        return admitted;
    };
    // Tried before the voice room exists, by create and by join, so the figure is out of 8.
    std::printf("[ figure ] intruders behind a player's address let into its voice room: %d of %zu\n",
                intrude({Entry::Create, "", "yard_voice_", {.isVisible = false}}) +
                    intrude({Entry::Join, "", "yard_voice_"}),
                2 * std::size(intruders));
    const PeerId player = ConnectVoice(10, Uid(0));
    EXPECT_EQ(EnterVoice(player, {Entry::Create, "", "yard_voice_", {.isVisible = false}}),
              Outcome{"yard_voice_"});
    // Tried again with a player inside and a place free, when only the missing proof can keep them
    // out.
    std::printf("[ figure ] with the room made, intruders let in: %d of %zu\n",
                intrude({Entry::Join, "", "yard_voice_"}), std::size(intruders));
    // The second player still gets in, so the tries have neither filled the room nor closed it.
    EXPECT_EQ(EnterVoice(ConnectVoice(10, Uid(1)), {Entry::Join, "", "yard_voice_"}), Outcome{"yard_voice_"});

    // Old games, which prove nothing anywhere, still find each other's voice by their address.
    host.origins[nextPeer] = host.origins[nextPeer + 1] = 20;
    // Neither of the two proves an id, so the service has only their address to go by.
    const PeerId oldMaster = Connect(), oldGuest = Connect();
    Enter(oldMaster, {Entry::Create, "", "porch", {.maxPlayers = 2}});
    Enter(oldGuest, {Entry::Join, "", "porch"});
    // Without a proof on either side, the shared address is enough.
    EXPECT_EQ(EnterVoice(ConnectVoice(20), {Entry::Create, "", "porch_voice_"}), Outcome{"porch_voice_"});
    EXPECT_EQ(EnterVoice(ConnectVoice(20), {Entry::Join, "", "porch_voice_"}), Outcome{"porch_voice_"});
    EXPECT_EQ(EnterVoice(ConnectVoice(20), {Entry::Join, "", "porch_voice_"}), Outcome{Failure::RoomFull});
    // A proven id is judged by itself and does not fall back on the address. `Uid(0)` plays in
    // `yard`, which is at address 10 and not at 20.
    EXPECT_EQ(EnterVoice(ConnectVoice(20, Uid(0)), {Entry::Join, "", "porch_voice_"}),
              Outcome{Failure::NoSuchRoom})
        << "an id that is in no game room of the address";
}

}  // namespace
}  // namespace kestrun
