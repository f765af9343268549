/*
 * Tests the server's HTTP API by calling Handle directly with a method, a path, a body and a time.
 * Time moves only when a test moves it: now goes in with each request, while steady is read by the
 * server through a callback. The fixture and the server share one RoomRecords, so a test can
 * record a battle and then send the result that claims it. Most tests use an in-memory database;
 * the ServerStore tests that reopen a database keep it as a file in a temporary folder.
 */
#include "server/api/api.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "game_test.h"
#include "server/chat/default_banned_words.h"
#include "server/errors.h"
#include "server/rooms/room_tickets.h"
#include "server/store/battle_journal.h"
#include "server/store/bound_ids.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

namespace json = boost::json;

/// Speaks plain JSON rather than the shared records, so that a renamed field shows.
class ServerApi : public testing::Test {
protected:
    // The target may carry a query string. now is read at the moment of the call, so a test lets
    // time pass by changing it between two requests.
    HttpReply Call(const std::string& method, const std::string& target, const std::string& body = {}) {
        return server.Handle({method, std::string(ApiPath) + "/" + target, body}, now);
    }
    json::value Get(const std::string& target) { return Parse(Call("GET", target)); }
    json::value Post(const std::string& target, const json::object& body) {
        return Parse(Call("POST", target, serialize(body)));
    }
    // Expects status 200, so Get and Post suit requests that are accepted. A test of a refusal
    // uses Call and looks at the status itself.
    static json::value Parse(const HttpReply& reply) {
        EXPECT_EQ(reply.status, 200) << reply.body;
        return json::parse(reply.body);
    }

    /// The named fields, side by side.
    static std::string Pick(const json::value& record, const QString& fields) {
        // Strings come without quotes and other values as JSON. An empty string still gets its
        // separator unless nothing precedes it, so the expected texts may hold double or trailing
        // spaces: 0 and two empty names give "0" and two spaces. A field that the record lacks
        // makes at() throw and so fails the test.
        std::string text;
        for (const QString& field : fields.split(' ')) {
            const json::value& value = record.at(field.toStdString());
            text += (text.empty() ? "" : " ") +
                    (value.is_string() ? value.get_string().c_str() : serialize(value));
        }
        return text;
    }

    /// Each a battle's time after the last, as a game sends it.
    /// A bot battle's result, after a match paid for and a bot handed out.
    json::value Delta(const std::string& uid, int delta, const std::string& name = {}) {
        // Without this the server would find no bot battle for the result and leave the score as
        // it is. Both clocks then move by one battle, so that the pace does not refuse the result
        // either. The score of 9999 in the body must have no effect; only the delta counts.
        PlayBot(uid);
        now += ScorePace::SecondsPerBattle;
        steady += ScorePace::SecondsPerBattle;
        return Post("submit_score.php", {{"player_uid", uid},
                                         {"player_name", name},
                                         {"score", 9999},
                                         {"score_delta", delta},
                                         {"score_update_mode", "delta"}});
    }
    // Enters directly in the server's records what a player otherwise gets by spending energy and
    // asking for a bot. The payment comes first, because a bot handed out without one counts for
    // nothing.
    void PlayBot(const std::string& uid) {
        server.botBattles.Pay(uid);
        server.botBattles.Hand(uid, "bot_001");
    }
    // Sends only the winner's report: 15 points for the winner and 12 off the loser. It records no
    // battle, so a test that wants the result to count calls RecordBattle before it. The
    // opponent_score of 9999 must be ignored.
    json::value Win(const std::string& winner, const std::string& loser) {
        now += ScorePace::SecondsPerBattle;
        steady += ScorePace::SecondsPerBattle;
        return Post("submit_score.php", {{"player_uid", winner},
                                         {"score_delta", 15},
                                         {"score_update_mode", "match_result"},
                                         {"opponent_player_uid", loser},
                                         {"opponent_player_name", "Loser"},
                                         {"opponent_score", 9999},
                                         {"opponent_score_delta", -12}});
    }
    std::string Profile(const std::string& uid, const QString& fields) {
        return Pick(Get("player_profile.php?player_uid=" + uid).at("profile"), fields);
    }
    // Acts for Ann only. Post expects status 200, so even a spend that is answered with "error" in
    // its status field comes as a normal reply.
    std::string Energy(const char* action, int amount, const QString& fields) {
        return Pick(Post("energy_v2.php", {{"action", action}, {"player_uid", ann}, {"amount", amount}}),
                    fields);
    }
    // Speaks as Ann and moves no clock. An empty id or language is sent as an empty string, which
    // the chat test relies on.
    json::value Say(const std::string& id, const std::string& language, const std::string& text) {
        return Post("chat_messages_v3.php", {{"message_id", id},
                                             {"player_uid", ann},
                                             {"player_name", "Ann"},
                                             {"chat_channel", language},
                                             {"message", text}});
    }

    ServerApi() {
        // The lambda reads the member at each call, so a later change of steady reaches the
        // server.
        server.steadySeconds = [this] { return steady; };
    }

    // Declared before the server, which receives its address: the records are built first and
    // destroyed last.
    RoomRecords rooms;
    Api server{{}, ":memory:", &rooms};
    // A whole number of days, so each test starts at midnight UTC: 20,000 days are 1,728,000,000
    // seconds, or 2024-10-04. Steps of SecondsPerDay therefore land on the edge of a day.
    UnixTime now = 20'000 * SecondsPerDay;
    /// The pace's clock, which a change of the system's time does not move.
    ScorePace::Seconds steady = 1000;
    const std::string ann = NumberedUid(1);
    const std::string bob = NumberedUid(2);
};

TEST_F(ServerApi, OnlyABattleChangesAScoreAndByNoMoreThanItCan) {
    EXPECT_EQ(Pick(Delta(ann, 15), "status band score score_synced"), "ok 0 15 1");
    // A gain counts for at most 20 points and a loss for at most 60. Ann goes from 15 to 15 + 4 *
    // 20 = 95, which stays her highest score, and then down to 35.
    for (int i = 0; i < 4; ++i) Delta(ann, INT_MAX);
    EXPECT_EQ(Delta(ann, INT_MIN).at("score"), 15 + 80 - 60);

    // Without the delta mode neither endpoint takes the score or the delta that is sent, and the
    // reply tells the unchanged 35.
    for (const char* endpoint : {"submit_score.php", "submit_player_stats.php"}) {
        EXPECT_EQ(Post(endpoint, {{"player_uid", ann}, {"score", 7}, {"score_delta", 7}}).at("score"), 35);
    }
    // The stats endpoint moves no score even in delta mode.
    Post("submit_player_stats.php",
         {{"player_uid", ann}, {"score_delta", 7}, {"score_update_mode", "delta"}});
    EXPECT_EQ(Profile(ann, "score highest_score"), "35 95");
    // 35 - 50 would be negative; a score stops at 0.
    EXPECT_EQ(Delta(ann, -50).at("score"), 0);
}

// Follows three ids through claimed battles. Each recorded battle pays for one result, sent by its
// winner, and that one result moves both sides.
TEST_F(ServerApi, AMatchResultMovesTheLoserOnceForABattleThatTheRoomsSawTheSenderWin) {
    Delta(bob, 20, "Bob");
    const auto bobs = [this] { return Profile(bob, "player_name score"); };
    // Without a battle the winner's own points stay too.
    EXPECT_EQ(Pick(Win(ann, bob), "status score message opponent_score_change"),
              "ok 0 score unchanged: no such battle 0");
    EXPECT_EQ(bobs(), "Bob 20");

    // The winner's id comes first. These are two separate battles, one won by each side, so each
    // may send one result.
    rooms.RecordBattle(ann, bob);
    rooms.RecordBattle(bob, ann);
    // Ann gets her 15 and Bob falls from 20 to 8. The empty message between the two numbers means
    // that nothing was cut.
    EXPECT_EQ(Pick(Win(ann, bob), "status score message opponent_score_change"), "ok 15  -12");
    EXPECT_EQ(bobs(), "Bob 8");
    // Once only; and the other battle was won by the other.
    EXPECT_EQ(Win(ann, bob).at("score"), 15);
    EXPECT_EQ(bobs(), "Bob 8");
    // Bob claims the battle that he won: 8 + 15 = 23 for him, and 15 - 12 = 3 for Ann.
    EXPECT_EQ(Win(bob, ann).at("score"), 23);
    EXPECT_EQ(Profile(ann, "score"), "3");

    // A stranger is introduced by the battle, and a winner never raises the loser nor lowers itself.
    const std::string carl = NumberedUid(3);
    rooms.RecordBattle(ann, carl);
    now += ScorePace::SecondsPerBattle;
    // Both deltas have the wrong sign. The result is accepted but leaves Ann at 3, and Carl, whom
    // the server did not know, is entered by name with 0 points instead of 50.
    const json::value raised = Post("submit_score.php", {{"player_uid", ann},
                                                         {"score_delta", -30},
                                                         {"score_update_mode", "match_result"},
                                                         {"opponent_player_uid", carl},
                                                         {"opponent_player_name", "Carl"},
                                                         {"opponent_score_delta", 50}});
    EXPECT_EQ(raised.at("score"), 3);
    EXPECT_EQ(Profile(carl, "player_name score"), "Carl 0");
    // The winner's result shows the loser's change: the reply says how far it moved, and why no further.
    rooms.RecordBattle(bob, ann);
    // Ann has 3 points left, so of the 12 asked for only 3 can go, and the message gives the
    // reason.
    EXPECT_EQ(Pick(Win(bob, ann), "opponent_score_change message"), "-3 opponent: not below 0");
}

TEST_F(ServerApi, AResultAgainstABadOpponentMovesNobody) {
    // A battle of Ann against herself is on record, so her own id is refused for being the
    // opponent and not for want of a battle.
    rooms.RecordBattle(ann, ann);
    // In turn the sender herself, a bot, no id at all and an id of 33 characters. The message has
    // to blame the opponent's id in each case, which a missing battle would not do.
    for (const std::string& opponent : {ann, std::string("bot_031"), std::string(), std::string(33, 'a')}) {
        now += ScorePace::SecondsPerBattle;
        const json::object body{{"player_uid", ann},
                                {"score_delta", 15},
                                {"score_update_mode", "match_result"},
                                {"opponent_player_uid", opponent},
                                {"opponent_score_delta", -15}};
        const json::value reply = Post("submit_score.php", body);
        EXPECT_EQ(Pick(reply, "status score"), "ok 0") << opponent;
        EXPECT_THAT(Pick(reply, "message"), testing::StartsWith("score unchanged: opponent_player_uid"));
    }
    EXPECT_EQ(Get("player_profile.php?player_uid=bot_031").at("profile").at("score"), 3900);
}

// Walks an id from unbound to bound. The first request with a player_key binds the id; from then
// on a write without that key, or with another, is refused before it changes a row, while an id
// without a key stays writable as before.
TEST_F(ServerApi, AnIdBelongsToTheFirstKeyThatWritesForItAndAnUnboundOneStaysOpen) {
    const std::string key(32, 'k');
    Delta(ann, 20, "Ann");
    EXPECT_EQ(Pick(Post("submit_player_stats.php",
                        {{"player_uid", ann}, {"player_name", "Ann"}, {"player_key", key}}),
                   "status score"),
              "ok 20")
        << "an id that no key had written for is bound by the first";

    // Whatever another sends in Ann's name, without her key or with another, changes nothing of hers.
    const json::object writes[] = {
        {{"player_uid", ann}, {"score_delta", 0}, {"score_update_mode", "delta"}},
        {{"player_uid", ann}, {"player_name", "Cheat"}, {"pvp_matches", INT_MAX}},
        {{"player_uid", ann}, {"action", "spend"}, {"amount", 5}},
        {{"message_id", "m1"},
         {"player_uid", ann},
         {"player_name", "Ann"},
         {"chat_channel", "en"},
         {"message", "hi"}},
        {{"player_uid", ann}, {"player_name", "Cheat"}, {"platform", "Linux"}},
    };
    // Runs parallel to writes: body i goes to endpoint i, so a new body needs its endpoint at the
    // same place.
    const char* endpoints[] = {"submit_score.php", "submit_player_stats.php", "energy_v2.php",
                               "chat_messages_v3.php", "submit_photon_status.php"};
    // SQLite's total_changes() counts the rows that the connection has inserted, updated or
    // deleted since it opened. An equal count before and after shows that no write took place,
    // which comparing a few fields could not.
    const auto changes = [this] { return server.database.SelectOne<int>("SELECT total_changes()"); };
    const auto before = changes();
    // The empty string stands for a request without a key; the other is a key of the same length
    // that is not Ann's.
    for (const std::string& wrong : {std::string(), std::string(32, 'x')}) {
        for (std::size_t i = 0; i < std::size(writes); ++i) {
            json::object body = writes[i];
            if (!wrong.empty()) body["player_key"] = wrong;
            // Moves time on between the attempts.
            now += ScorePace::SecondsPerBattle;
            const HttpReply reply = Call("POST", endpoints[i], serialize(body));
            EXPECT_EQ(reply.status, 403) << endpoints[i];
            EXPECT_EQ(Pick(json::parse(reply.body), "status message"),
                      "error player_key: the id belongs to another key")
                << endpoints[i];
            // When a wrong key was sent the reply is searched for that key, otherwise for the key
            // that the id is bound to.
            EXPECT_EQ(reply.body.find(wrong.empty() ? key : wrong), std::string::npos)
                << "no key is repeated";
        }
    }
    EXPECT_EQ(changes(), before);
    EXPECT_EQ(Profile(ann, "player_name score pvp_matches chat_messages"), "Ann 20 0 0");

    // With her key she writes as ever; Bob, whose game knows no keys, too.
    PlayBot(ann);
    EXPECT_EQ(Pick(Post("submit_score.php", {{"player_uid", ann},
                                             {"player_key", key},
                                             {"score_delta", 5},
                                             {"score_update_mode", "delta"}}),
                   "status score"),
              "ok 25");
    EXPECT_EQ(Pick(Delta(bob, 20, "Bob"), "status score"), "ok 20");
    EXPECT_EQ(Pick(Delta(bob, 20, "Robert"), "status score"), "ok 40");
    EXPECT_EQ(Profile(bob, "player_name"), "Robert");
    // Only Ann's id has a key; Bob's writes have not bound his.
    EXPECT_EQ(server.database.SelectOne<int>("SELECT count(*) FROM player_keys"), 1);
    // A search for the key as it was sent finds no row.
    EXPECT_EQ(server.database.SelectOne<int>("SELECT count(*) FROM player_keys WHERE key_hash = ?", key), 0)
        << "kept as a hash";
}

// Links the HTTP side with the rooms: a ticket obtained with the key proves an id to the rooms,
// and a battle recorded under RoomRecords::Unproven marks a player who showed none. For a bound id
// such a battle does not count; for an unbound one it does.
TEST_F(ServerApi, ABattleUnderAKeyedIdCountsOnlyWhereItsPeerProvedItWithATicket) {
    const std::string key(32, 'k');
    Delta(ann, 20, "Ann");
    Post("submit_player_stats.php", {{"player_uid", ann}, {"player_name", "Ann"}, {"player_key", key}});
    EXPECT_EQ(Call("POST", "room_ticket.php", serialize(json::object{{"player_uid", ann}})).status, 403);
    const json::value ticket =
        Post("room_ticket.php", {{"player_uid", ann}, {"player_key", key}}).at("ticket");
    // Check gives back the id that the ticket was made for, and nothing once the lifetime has
    // passed by a second.
    EXPECT_EQ(rooms.tickets.Check(std::string(ticket.as_string()), now), ann);
    EXPECT_EQ(rooms.tickets.Check(std::string(ticket.as_string()), now + RoomTickets::LifetimeSeconds + 1),
              std::nullopt);
    // Bob has no key: anybody may prove his id, as anybody may write for it.
    EXPECT_EQ(Pick(Post("room_ticket.php", {{"player_uid", bob}}), "status"), "ok");

    // Battles that someone played under Ann's id, without her ticket, cost her nothing.
    for (int i = 0; i < 3; ++i) rooms.RecordBattle(bob, RoomRecords::Unproven(ann));
    // Ann's id is bound and her side is unproven in all three battles, so Bob's claim finds none
    // that counts.
    EXPECT_EQ(Pick(Win(bob, ann), "score message"), "0 score unchanged: no such battle");
    // The reverse case: Ann proved her side and Bob did not, but his id has no key. The battle
    // counts, and Ann falls from 20 to 8.
    rooms.RecordBattle(RoomRecords::Unproven(bob), ann);
    EXPECT_EQ(Pick(Win(bob, ann), "score message"), "15 ");
    EXPECT_EQ(Profile(ann, "score"), "8");
    // As a winner too, Ann needs her proof: her key on the result does not make up for a battle
    // played without her ticket.
    rooms.RecordBattle(RoomRecords::Unproven(ann), RoomRecords::Unproven(bob));
    EXPECT_EQ(Pick(Post("submit_score.php", {{"player_uid", ann},
                                             {"player_key", key},
                                             {"score_delta", 15},
                                             {"score_update_mode", "match_result"},
                                             {"opponent_player_uid", bob},
                                             {"opponent_score_delta", -12}}),
                   "score message"),
              "8 score unchanged: no such battle");
}

TEST_F(ServerApi, NoPlayersPointsMoveFasterThanBattlesArePlayed) {
    // Unlike the fixture's Delta this moves no clock, so all results sent through it arrive at the
    // same instant unless the test moves steady.
    const auto delta = [this](const std::string& uid, int points) {
        return Post("submit_score.php",
                    {{"player_uid", uid}, {"score_delta", points}, {"score_update_mode", "delta"}});
    };
    // A burst for results sent late, then one a battle; zeros and refusals spend nothing.
    for (int i = 0; i < 50; ++i) delta(ann, 0);
    // Each round has its own paid bot battle, so only the pace can hold the points back. Three
    // results of 20 get through, which gives 60.
    for (int i = 0; i < 200; ++i) {
        PlayBot(ann);
        delta(ann, 20);
    }
    EXPECT_EQ(Profile(ann, "score"), "60");
    PlayBot(ann);
    EXPECT_EQ(Pick(delta(ann, 20), "status message"), "ok score: faster than battles");
    // One battle's time makes room for exactly one more result: 60 + 20 = 80.
    steady += ScorePace::SecondsPerBattle;
    PlayBot(ann);
    EXPECT_EQ(delta(ann, 20).at("score"), 80);

    // The system's clock set back an hour moves nothing of the pace.
    now -= 3600;
    for (int i = 0; i < 5; ++i) {
        steady += ScorePace::SecondsPerBattle;
        PlayBot(ann);
        EXPECT_EQ(Pick(delta(ann, -10), "message"), "") << i;
    }
    EXPECT_EQ(Profile(ann, "score"), "30");

    // A loser's points too, however many battles the rooms saw.
    for (int i = 0; i < 10; ++i) {
        PlayBot(bob);
        delta(bob, 20);
        rooms.RecordBattle(ann, bob);
    }
    // A long rest restores a full burst and no more. Of the ten results three count: Bob loses 3 *
    // 20 = 60, and Ann gains 3 * 10 = 30 on top of her 30.
    steady += 100 * ScorePace::SecondsPerBattle;
    for (int i = 0; i < 10; ++i) {
        Post("submit_score.php", {{"player_uid", ann},
                                  {"score_delta", 10},
                                  {"score_update_mode", "match_result"},
                                  {"opponent_player_uid", bob},
                                  {"opponent_score_delta", -20}});
    }
    EXPECT_EQ(Profile(bob, "score"), "0");
    EXPECT_EQ(Profile(ann, "score"), "60");
}

// Takes the whole path over HTTP, without PlayBot: spend energy, ask for a bot, send the player's
// result, report the bot's score. The result and the report are each good for one use, and neither
// uses up the other.
TEST_F(ServerApi, ABotBattleCountsOnceForEachBotHandedOutForAMatchPaidInEnergy) {
    // Moves the steady clock by a battle, so a refusal below comes from the missing bot battle and
    // not from the pace.
    const auto delta = [this](int points) {
        steady += ScorePace::SecondsPerBattle;
        return Pick(Post("submit_score.php",
                         {{"player_uid", ann}, {"score_delta", points}, {"score_update_mode", "delta"}}),
                    "score message");
    };
    // Returns only the HTTP status, because refusals are expected here and Post would fail on
    // them.
    const auto botScore = [this](const std::string& bot, int score, const std::string& player) {
        return Call("POST", "submit_bot_score.php",
                    serialize(json::object{{"bot_uid", bot}, {"score", score}, {"player_uid", player}}))
            .status;
    };
    const auto bot = [this] {
        return Pick(Get("bot_opponent.php?player_score=0&player_uid=" + ann).at("bot"), "bot_uid");
    };
    // Made-up wins, and a bot handed out without a match paid for, move nothing.
    EXPECT_EQ(delta(20), "0 score unchanged: no such bot battle");
    // bot() does get a bot, but no match was paid for, so the report about it finds nothing.
    EXPECT_EQ(botScore(bot(), 0, ann), 404);
    EXPECT_EQ(delta(20), "0 score unchanged: no such bot battle");

    // A match paid for: one result for the player, within what a win can give, and one for that bot.
    EXPECT_EQ(Energy("spend", 5, "status"), "ok");
    const std::string botUid = bot();
    // Anybody may ask in Ann's name, near another score: that is her bot still, and hers to report.
    EXPECT_EQ(Pick(Get("bot_opponent.php?player_score=3000&player_uid=" + ann).at("bot"), "bot_uid"), botUid);
    // The 500 is cut to 20, and the single result of this match is thereby spent; the next one
    // finds no battle.
    EXPECT_EQ(delta(500), "20 score: at most a battle's points");
    EXPECT_EQ(delta(20), "20 score unchanged: no such bot battle");
    EXPECT_EQ(botScore("bot_999", 0, ann), 404);
    EXPECT_EQ(botScore(botUid, 0, bob), 404) << "the bot is Ann's to report";
    // Despite its name botAfter is read before the accepted report. That report asks for 0, so the
    // bot may stay or fall but not rise.
    const std::string botAfter = Profile(botUid, "score");
    EXPECT_EQ(botScore(botUid, 0, ann), 200);
    EXPECT_EQ(botScore(botUid, 0, ann), 404);
    EXPECT_LE(std::stoi(Profile(botUid, "score")), std::stoi(botAfter));
    // An empty player id is a bad request, whereas an unknown pairing of bot and player is not
    // found.
    EXPECT_EQ(botScore(botUid, 0, ""), 400);
}

// Tests the pace table alone, filled to its limit, where a new id has to push an old one out.
TEST(ScorePaceTable, AFullTableForgetsWhoRestedLongestAndRefusesNobodyNew) {
    ScorePace pace;
    for (std::size_t i = 0; i < ScorePace::MaxPlayers; ++i) pace.Spend(NumberedUid(static_cast<int>(i)), 1);
    // An id that the table already holds is spent for again, which must not make it grow.
    pace.Spend(NumberedUid(0), 1);
    EXPECT_EQ(pace.Size(), ScorePace::MaxPlayers);
    // The loop used the numbers from 0 up, so -1 gives an id that the table has not seen.
    const std::string newcomer = NumberedUid(-1);
    EXPECT_TRUE(pace.Allows(newcomer, 1));
    pace.Spend(newcomer, 1);
    EXPECT_EQ(pace.Size(), ScorePace::MaxPlayers);
    // Together with the spend above this uses up the burst exactly. Had the newcomer been pushed
    // out again, Allows would treat it as unknown and say yes.
    for (int i = 0; i < ScorePace::BattlesInABurst - 1; ++i) pace.Spend(newcomer, 1);
    EXPECT_FALSE(pace.Allows(newcomer, 1)) << "the newcomer's pace is kept";
}

TEST_F(ServerApi, AProfileKeepsTheHighestCounters) {
    Post("submit_player_stats.php",
         {{"player_uid", ann}, {"avatar_id", "avatar_03"}, {"pvp_matches", 5}, {"friend_matches", 2}});
    // A counter only rises: -1 leaves the 5 matches as they are, and "3", sent as a string, lifts
    // 2 to 3. The avatar has no order and is simply replaced.
    Post("submit_player_stats.php",
         {{"player_uid", ann}, {"avatar_id", "avatar_04"}, {"pvp_matches", -1}, {"friend_matches", "3"}});
    EXPECT_EQ(Post("submit_photon_status.php", {{"player_uid", ann}, {"platform", "Linux"}}).at("status"),
              "ok");
    // One second short of three days counts as two, since the age is given in whole days.
    now += 3 * SecondsPerDay - 1;
    EXPECT_EQ(Profile(ann, "avatar_id pvp_matches friend_matches account_age_days"), "avatar_04 5 3 2");
}

TEST_F(ServerApi, AProfileHasEveryFieldAndNoHighestBelowTheScore) {
    Delta(ann, 12, "Ann");
    const json::object profile = Get("player_profile.php?player_uid=" + ann).at("profile").as_object();
    std::vector<std::string> fields;
    for (const auto& field : profile) fields.emplace_back(field.key());
    // ElementsAre compares the order too, and a Boost.JSON object keeps the order of insertion, so
    // a field that is added, renamed or moved fails here.
    EXPECT_THAT(fields, testing::ElementsAre("player_uid", "player_name", "avatar_id", "score",
                                             "highest_score", "leaderboard_rank", "pvp_matches",
                                             "friend_matches", "account_age_days", "chat_messages", "band"));

    // The best of all is a bot, which no battle has taken higher than where it started.
    const json::value best = Get("leaderboard.php?limit=1").at("top").at(0);
    ASSERT_EQ(best.at("is_bot"), 1);
    // The profile is compared with score twice, because the highest score has to equal the present
    // one.
    EXPECT_EQ(Profile(Pick(best, "player_uid"), "player_name score highest_score leaderboard_rank"),
              Pick(best, "player_name score score rank"));
}

// Compares two ways of ranking: the row that a player gets as "me" must equal that player's row in
// the full list.
TEST_F(ServerApi, OwnRanksAgreeWithTheListAfterAnyChanges) {
    // The fixed seed makes the 2000 changes the same in every run. They are spread over 60 ids and
    // include gains above 20, losses and results at the floor of 0.
    Random random(7);
    for (int i = 0; i < 2000; ++i) Delta(NumberedUid(random.RangeInt(1, 60)), random.RangeInt(-25, 30));

    const json::array top = Get("leaderboard.php?limit=200").at("top").as_array();
    // All 60 players have to be in the list, or the counts below would miss some who are ahead.
    ASSERT_EQ(std::ranges::count_if(top, [](const auto& row) { return row.at("is_bot") == 0; }), 60);
    for (const json::value& row : top) {
        // A rank is one more than the number of rows with a higher score, so equal scores share
        // it: scores of 50, 40, 40 and 30 give 1, 2, 2 and 4.
        const auto ahead = std::ranges::count_if(top, [&](const auto& other) {
            return other.at("score").as_int64() > row.at("score").as_int64();
        });
        EXPECT_EQ(row.at("rank"), ahead + 1);
        if (row.at("is_bot") == 1) continue;
        const json::value reply = Get("leaderboard.php?limit=0&player_uid=" + Pick(row, "player_uid"));
        EXPECT_EQ(reply.at("me"), row);
        // A limit of 0 still returns the first row.
        EXPECT_EQ(reply.at("top"), json::array{top[0]});
    }
    EXPECT_TRUE(Get("leaderboard.php?player_uid=" + NumberedUid(99)).at("me").is_null());
}

// The name check only advises. A name that it calls taken is still stored when a result brings it,
// so two players may end up with the same one.
TEST_F(ServerApi, EveryPlayersLatestNameArrivesAndTheCheckTellsWhoHoldsOne) {
    // The quote would end an SQL string if the name were pasted into a statement. It has to be
    // stored and compared as plain text.
    const std::string name = "Rex'); DROP TABLE players; --";
    const auto check = [this](const std::string& uid, const std::string& wanted) {
        return Pick(Post("check_player_name.php", {{"player_uid", uid}, {"player_name", wanted}}),
                    "status available");
    };
    Delta(ann, 1, name);
    Delta(bob, 1, "Bob");
    // A player's own name counts as available to that player.
    EXPECT_EQ(check(ann, name), "ok 1");
    // The name in use, BRUNO, which no player here has sent, a blank name and one of 300 letters
    // all get the same answer.
    for (const std::string& taken : {name, std::string("BRUNO"), std::string(" "), std::string(300, 'x')})
        EXPECT_EQ(check(bob, taken), "duplicate 0") << taken;

    // Two new players with the same generated name, or one whose check did not get through.
    const std::string carl = NumberedUid(3);
    for (const std::string& uid : {bob, carl}) Delta(uid, 1, "Player#01234");
    EXPECT_EQ(Profile(bob, "player_name"), "Player#01234");
    EXPECT_EQ(Profile(carl, "player_name"), "Player#01234");
    // Takes Ann's name in other letter case, which the store accepts as well.
    Delta(carl, 1, "REX'); drop table players; --");
    EXPECT_EQ(Profile(carl, "player_name"), "REX'); drop table players; --");
    // Carl has given this name up but Bob still holds it, and the comparison ignores letter case.
    EXPECT_EQ(check(carl, "player#01234"), "duplicate 0");

    // Blank and overlong names are not stored.
    for (const std::string& bad : {std::string(" "), std::string(300, 'x')}) Delta(bob, 1, bad);
    // Bob was sent four gains of 1. The two with unusable names kept their point and left the name
    // alone.
    EXPECT_EQ(Profile(bob, "player_name score"), "Player#01234 4");
    Delta(ann, 1, "Ann");
    EXPECT_EQ(check(bob, name), "duplicate 0") << "Carl holds it in other letters";
}

TEST_F(ServerApi, BotsMatchThePlayerAndStayInTheirRank) {
    // The first and last scores lie outside what a player can reach; they must still give a bot,
    // with strengths at the two ends of the scale.
    const struct {
        int score, minStrength, maxStrength;
    } cases[] = {{-5, 10, 10}, {700, 25, 32}, {2000, 50, 70}, {INT_MAX, 90, 100}};
    for (const auto& expected : cases) {
        const json::value bot =
            Get("bot_opponent.php?player_score=" + std::to_string(expected.score)).at("bot");
        EXPECT_THAT(bot.at("strength").as_int64(),
                    testing::AllOf(testing::Ge(expected.minStrength), testing::Le(expected.maxStrength)));
        EXPECT_THAT(Pick(bot, "bot_name avatar_id"), testing::MatchesRegex("[A-Z].+ avatar_(0[1-9]|1[012])"));
    }

    // The best bot of the list serves as the sample, and its movement is read from the top row.
    const auto best = [this] { return Get("leaderboard.php?limit=1").at("top").at(0); };
    const json::value home = best();
    std::vector<std::int64_t> offsets;
    const std::string homeUid(home.at("player_uid").as_string());
    std::vector<std::string> replies;
    // The bot starts at 3900. INT_MAX takes it up by 20, the first two zeros down by 60 each, to
    // 3860 and 3800, and the third zero moves it no further, 100 below its start. The last two
    // scores are within reach and are met exactly.
    for (const int score : {INT_MAX, 0, 0, 0, 3810, 3820}) {
        // Each report uses up the bot that was handed out, so every round pays for a match and
        // hands the same bot out again.
        server.botBattles.Pay(ann);
        server.botBattles.Hand(ann, homeUid);
        const json::value reply =
            Post("submit_bot_score.php", {{"bot_uid", homeUid}, {"score", score}, {"player_uid", ann}});
        offsets.push_back(best().at("score").as_int64() - home.at("score").as_int64());
        replies.push_back(Pick(reply, "status score message"));
    }
    EXPECT_THAT(offsets, testing::ElementsAre(20, -40, -100, -100, -90, -80));
    // Where the bot stopped, and why short of the score asked for.
    constexpr auto Short = " bot: at most a battle's points, near its own level";
    EXPECT_EQ(replies.front(), "ok 3920" + std::string(Short));
    // The score asked for was reached, so the message is empty.
    EXPECT_EQ(replies.back(), "ok 3820 ");

    // A player is no bot, even one handed out as one.
    Delta(ann, 1);
    server.botBattles.Pay(bob);
    server.botBattles.Hand(bob, ann);
    EXPECT_EQ(Call("POST", "submit_bot_score.php",
                   R"({"score":9,"bot_uid":")" + ann + R"(","player_uid":")" + bob + "\"}")
                  .status,
              404);
}

// Follows one meter through refills, spends and a clock set back. The maximum is 10, and one unit
// returns every 300 seconds.
TEST_F(ServerApi, EnergyRefillsByTheServersClock) {
    const QString meter = "status energy next_refill_seconds";
    EXPECT_EQ(Energy("status", 0, meter + " max_energy recovery_seconds"), "ok 10 0 10 300");
    EXPECT_EQ(Energy("spend", 5, meter), "ok 5 300");
    // 450 seconds are one whole refill and half of the next: 5 + 1 - 5 = 1, with 150 seconds to
    // go.
    now += 450;
    EXPECT_EQ(Energy("spend", 5, meter), "ok 1 150") << "a spend keeps the running countdown";
    // A spend that the meter cannot cover takes nothing and leaves the countdown alone.
    EXPECT_EQ(Energy("spend", 2, meter), "error 1 150");
    // A clock that goes back must not take energy away. Going forward by 1150 then ends 150
    // seconds after the last spend, just when the next unit is due.
    now -= 1000;
    EXPECT_EQ(Energy("status", 0, "energy"), "1");
    now += 1150;
    EXPECT_EQ(Energy("status", 0, meter), "ok 2 300");
    // Far more than enough to fill the meter. The spend goes from 10 to 9 and starts a new
    // countdown of 300.
    now += 99'999;
    EXPECT_EQ(Energy("spend", 1, meter), "ok 9 300") << "time spent full is not saved up";
}

TEST_F(ServerApi, RewardsHaveACooldownAndDailyQuotas) {
    // Settings are taken up by the running server, and two rewards a day make the quota easy to
    // reach.
    server.settings.energy.rewarded_ads_limit = 2;
    const QString state =
        "message energy rewarded_ads_left rewarded_interstitial_ads_left ad_cooldown_seconds";
    // The amount is cut to 5, and a reward may lift the energy above the maximum of 10.
    EXPECT_EQ(Energy("reward_ad", 1000, state), "rewarded 15 1 5 20");
    now += 19;
    // Both kinds of reward share one cooldown of 20 seconds, of which 1 is left. The refusal uses
    // up no quota.
    EXPECT_EQ(Energy("reward_interstitial_ad", 5, state), "reward_cooldown 15 1 5 1");
    now += 1;
    EXPECT_EQ(Energy("reward_ad", 5, state), "rewarded 20 0 5 20");
    now += 20;
    // The cooldown is over but this kind's quota is spent; the other kind has a quota of its own
    // and still pays.
    EXPECT_EQ(Energy("reward_ad", 5, state), "reward_limit_reached 20 0 5 0");
    EXPECT_EQ(Energy("reward_interstitial_ad", 5, state), "rewarded_interstitial 25 0 4 20");
    // The next day both quotas are full again. The energy above the maximum neither grows nor
    // shrinks.
    now += SecondsPerDay;
    EXPECT_EQ(Energy("status", 0, state), "25 2 5 0");
}

TEST_F(ServerApi, ChatIsKeptPerLanguageOnceAndBounded) {
    Say("first", "th", "สวัสดี");
    // The id is known already, so the second text is dropped while the sender still gets "ok", as
    // for a message that was sent twice.
    EXPECT_EQ(Pick(Say("first", "th", "again"), "status band can_chat"), "ok 0 1");
    // An empty id is not taken for a repeated one, so all 120 messages are stored. The empty
    // language puts them in the global channel.
    for (int i = 1; i <= 120; ++i) Say("", "", std::to_string(i));

    // %74 is the letter t in percent-encoding, so the channel is th.
    const json::array thai = Get("chat_messages_v3.php?limit=30&channel=%74h").at("messages").as_array();
    ASSERT_EQ(thai.size(), 1);
    EXPECT_EQ(Pick(thai[0], "message_id player_name chat_channel message created_at_utc created_at_unix"),
              "first Ann th สวัสดี 2024-10-04T00:00:00Z 1728000000");
    // The limit picks the newest two, and they come oldest first.
    const json::array newest = Get("chat_messages_v3.php?channel=global&limit=2").at("messages").as_array();
    EXPECT_EQ(Pick(newest.at(0), "message") + Pick(newest.at(1), "message"), "119120");
    // The newest 100 global messages and the one in Thai remain. Each channel is trimmed by
    // itself.
    EXPECT_EQ(server.database.SelectOne<int>("SELECT count(*) FROM chat"), 101);
    // The profile counts 1 + 120 messages sent, including those trimmed since, but not the
    // repeated one.
    EXPECT_EQ(Profile(ann, "chat_messages"), "121");
}

TEST_F(ServerApi, NoStoredNameOrMessageHoldsWhatCouldMakeItPoseAsAnother) {
    // Between the letters stand a zero width space and two direction marks; without them the name
    // is Bob.
    const std::string posing = "B\u200Bo\u202Eb\u2066";
    // The length 15 is needed because of the NUL: three bytes up to it, three for U+200F, six for
    // " there" and three for U+2069.
    Post("chat_messages_v3.php", {{"message_id", "1"},
                                  {"player_uid", ann},
                                  {"player_name", posing},
                                  {"chat_channel", "en"},
                                  {"message", std::string("hi\0\u200F there\u2069", 15)}});
    const json::array stored = Get("chat_messages_v3.php?channel=en").at("messages").as_array();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(Pick(stored[0], "player_name message"), "Bob hi there");
    // The text is not empty as sent. It becomes so once the invisible characters are gone, and it
    // is then refused like an empty one.
    EXPECT_EQ(Call("POST", "chat_messages_v3.php",
                   serialize(json::object{{"player_uid", ann}, {"message", "\u200B\u202E"}}))
                  .status,
              400)
        << "nothing left to say";

    Post("submit_player_stats.php", {{"player_uid", bob}, {"player_name", posing}});
    EXPECT_EQ(Pick(Get("leaderboard.php?player_uid=" + bob).at("me"), "player_name"), "Bob");
    // The wanted name is reduced before it is compared, and the reply shows the reduced form.
    EXPECT_EQ(Pick(Post("check_player_name.php", {{"player_uid", ann}, {"player_name", posing}}),
                   "available player_name"),
              "0 Bob")
        << "the same name as the server keeps it";
}

// The field band is 1 for a banned player. Reads still work and show the score from before the
// ban, while points, names, counters and chat stay as they were.
TEST_F(ServerApi, ABannedPlayerIsToldSoAndChangesNothing) {
    Delta(ann, 20);
    Delta(bob, 20);
    // Set after both have points, so the replies have a score to show that must not move.
    server.settings.banned_players = {ann};
    EXPECT_EQ(Pick(Delta(ann, 20), "status band score"), "error 1 20");
    EXPECT_EQ(Pick(Win(ann, bob), "status band score"), "error 1 20");
    // An opponent's win over a banned player still pays the winner, 20 + 15 = 35, but the banned
    // player's 20 stay untouched.
    rooms.RecordBattle(bob, ann);
    EXPECT_EQ(Pick(Win(bob, ann), "status band score"), "ok 0 35");
    EXPECT_EQ(Pick(Say("1", "en", "hi"), "band can_chat"), "1 0");
    EXPECT_EQ(Get("chat_messages_v3.php?channel=en").at("messages"), json::array());
    EXPECT_EQ(Pick(Get("leaderboard.php?player_uid=" + ann).at("me"), "band score"), "1 20");
    EXPECT_EQ(Profile(ann, "band"), "1");

    const json::object renamed{{"player_uid", ann},
                               {"player_name", "Cheat"},
                               {"avatar_id", "avatar_09"},
                               {"pvp_matches", 500},
                               {"online_seconds", 9999}};
    // The two endpoints answer differently: the score is refused with an error, while the stats
    // reply says ok and carries only the ban. Neither stores anything.
    EXPECT_EQ(Pick(Post("submit_score.php", renamed), "status message band"), "error banned 1");
    EXPECT_EQ(Pick(Post("submit_player_stats.php", renamed), "status band"), "ok 1");
    EXPECT_EQ(Profile(ann, "pvp_matches player_name avatar_id"), "0  ");
}

TEST(DefaultBannedWords, OnlyWhatIsNeverPartOfAnOrdinaryWordIsMaskedEverywhere) {
    // The flag tells whether a word may be masked inside longer text as well. "ass" may not, since
    // it is part of words such as "class".
    const std::pair<const char*, bool> cases[] = {
        {"ass", false},      {"anal", false},   {"puta", false},  {"mierda", true}, {"scheiße", true},
        {"乳", false},       {"他妈", false},   {"王八蛋", true}, {"개새끼", true}, {"ขี้", false},
        {"กระดอ", true},     {"13.", false},    {"13点", false},  {"🖕", true},   {" ", false},
        {"vete a la", true}, {"s ＆ m", false},
    };
    for (const auto& [word, maskable] : cases) EXPECT_EQ(IsMaskableEverywhere(word), maskable) << word;
}

TEST_F(ServerApi, TheDefaultWordsSpeakEveryListedLanguageUntilTheOperatorNamesOthers) {
    // A set, so that a word listed for two languages counts once toward the 500.
    std::set<std::string> words;
    const json::value reply = Get("chat_bad_words.php");
    for (const auto& word : reply.at("words").as_array()) words.insert(word.as_string().c_str());
    EXPECT_GT(words.size(), 500);
    for (const char* word : {"asshole", "fuck", "Mierda", "merde", "scheiße", "scheisse", "блядь", "王八蛋"})
        EXPECT_TRUE(words.contains(word)) << word;
    // The list handed to games leaves out what also occurs inside ordinary words.
    EXPECT_FALSE(words.contains("ass"));
}

TEST_F(ServerApi, TheOperatorsExampleReachesTheReplies) {
    EXPECT_EQ(Pick(Get("app_update.php?platform=android&version_code=5"), "status force_update"), "ok false");
    EXPECT_EQ(Pick(Get("chat_transport_config.php"), "status chat_transport"), "ok photon");
    EXPECT_EQ(Get("chat_languages.php").at("languages").as_array().size(), 14);
    EXPECT_EQ(Pick(Get("photon_config.php"), "success enabled"), "true true");

    // Replaces the settings of the running server, and the following requests answer from the new
    // ones.
    server.settings = ServerSettings::Load(KESTRUN_SOURCE_DIR "/docs/server.example.json");
    // Version 4 is below the minimum of 5, so the update is forced.
    EXPECT_EQ(Pick(Get("app_update.php?version_code=4"), "force_update min_version_code store_url"),
              "true 5 https://example.com/kestrun");
    EXPECT_EQ(Get("chat_transport_config.php").at("chat_transport"), "websocket");
    EXPECT_EQ(Pick(Get("chat_bad_words.php"), "status words"), R"(ok ["cat","squirrel"])");
    const json::value languages = Get("chat_languages.php");
    // The two picks are joined without a space: "ok de" from the first and "en" from the second.
    EXPECT_EQ(
        Pick(languages, "status default_extra_key") + Pick(languages.at("fixed_languages").at(1), "key"),
        "ok deen");

    // A supporter's name and score come from the player's own entry, so this one needs a result
    // first. The second supporter in the settings comes out on top, because the list is ordered by
    // amount and not by position.
    Delta(server.settings.supporters.at(1).player_uid, 9, "Patron");
    const json::array top = Get("support_leaderboard.php?limit=1").at("top").as_array();
    ASSERT_EQ(top.size(), 1);
    // The text is the operator's own wording and need not agree with the number, here €20 beside
    // 21.5.
    EXPECT_EQ(Pick(top[0], "rank player_name score support_usd_text"), "1 Patron 9 €20");
    EXPECT_EQ(top[0].at("support_usd"), 21.5);
}

// Ann is listed first but gave less, so Bob leads. She has no entry as a player, and her row still
// has every field: empty name and avatar, a score of 0 and her ban.
TEST_F(ServerApi, SupportersCarryTheirBanAndOnesWhoNeverPlayedHaveNoName) {
    server.settings.supporters = {{ann, 5, ""}, {bob, 20.25, "20 €"}};
    server.settings.banned_players = {ann};
    Delta(bob, 9, "Bob");
    const json::array top = Get("support_leaderboard.php").at("top").as_array();
    ASSERT_EQ(top.size(), 2);
    EXPECT_EQ(Pick(top[0], "rank player_uid player_name score band support_usd_text"),
              "1 " + bob + " Bob 9 0 20 €");
    EXPECT_EQ(top[0].at("support_usd"), 20.25);
    EXPECT_EQ(Pick(top[1], "rank player_name avatar_id score band support_usd_text"), "2   0 1 ");
    EXPECT_EQ(top[1].at("support_usd"), 5.0);
}

TEST_F(ServerApi, BadRequestsGetAMessageAndChangeNothing) {
    // The start of an object, left open: each case completes it with its own fields, and by itself
    // it is the malformed body of one case.
    const std::string me = R"({"player_uid":")" + ann + "\",";
    const struct {
        std::string method, target, body;
        int status;
    } cases[] = {
        {"GET", "nothing.php", "", 404},
        {"GET", "../api/leaderboard.php", "", 404},
        {"GET", "submit_score.php", "", 405},
        {"DELETE", "chat_messages_v3.php", "", 405},
        {"POST", "submit_score.php", "", 400},
        {"POST", "submit_score.php", "[]", 400},
        {"POST", "submit_score.php", me, 400},
        {"POST", "submit_score.php", std::string(9000, '['), 400},
        {"POST", "submit_score.php", me + R"("score_delta":"many"})", 400},
        {"POST", "submit_score.php", me + "\"player_name\":\"\xff\"}", 400},
        {"POST", "submit_score.php", me + R"("avatar_id":")" + std::string(65, 'a') + "\"}", 400},
        {"POST", "submit_player_stats.php", R"({"player_uid":"' OR 1=1 --"})", 400},
        {"POST", "energy_v2.php", me + R"("action":"spend","amount":-5})", 400},
        {"POST", "energy_v2.php", me + R"("action":"reward_ad","amount":0})", 400},
        {"POST", "energy_v2.php", me + R"("action":"fill","amount":5})", 400},
        {"POST", "chat_messages_v3.php", me + R"("message":""})", 400},
        {"POST", "chat_messages_v3.php", me + R"("message":"hi","chat_channel":"dog"})", 400},
        {"POST", "check_player_name.php", "{}", 400},
        {"POST", "submit_photon_status.php", "{}", 400},
        {"GET", "leaderboard.php?limit=1x", "", 400},
        {"GET", "leaderboard.php?player_uid=1", "", 400},
        {"GET", "chat_messages_v3.php?channel=%7", "", 400},
        {"GET", "player_profile.php?player_uid=" + ann, "", 404},
        {"GET", "player_profile.php?player_uid=", "", 400},
        {"GET", "player_profile.php?player_uid=" + std::string(65, 'a'), "", 400},
    };
    // Counted over the whole table of cases, so a single row written by any of them fails the
    // test.
    const auto changes = [this] { return server.database.SelectOne<int>("SELECT total_changes()"); };
    const auto before = changes();
    for (const auto& bad : cases) {
        const HttpReply reply = Call(bad.method, bad.target, bad.body);
        EXPECT_EQ(reply.status, bad.status) << bad.target << bad.body;
        // Every refusal has to be JSON with the status "error" and a message that is not empty.
        EXPECT_THAT(Pick(json::parse(reply.body), "status message"), testing::MatchesRegex("error .+"));
    }
    EXPECT_EQ(changes(), before);
}

// Bound ids live in the database and, for the rooms, in memory. The two must agree after a refused
// request, after an accepted one and after a restart.
TEST(ServerStore, TheRealtimeServicesKnowEachBoundIdFromTheStartOnAndEachNewOneOnceItIsCommitted) {
    QTemporaryDir folder;
    const std::string file = folder.filePath("kestrun.db").toStdString();
    const std::string ann(32, 'a'), bob(32, 'b'), key(32, 'k');
    const auto write = [](Api& server, const std::string& endpoint, const json::object& body) {
        return server.Handle({"POST", std::string(ApiPath) + "/" + endpoint, serialize(body)}, 2'000'000'000)
            .status;
    };
    {
        RoomRecords records;
        Api server({}, file, &records);
        // Refused after the key was taken, so nothing of it is kept.
        EXPECT_EQ(write(server, "energy_v2.php",
                        {{"player_uid", ann}, {"player_key", key}, {"action", "spend"}, {"amount", 0}}),
                  400);
        EXPECT_FALSE(records.boundIds.Contains(ann));
        EXPECT_EQ(write(server, "submit_player_stats.php", {{"player_uid", ann}, {"player_key", key}}), 200);
        EXPECT_EQ(write(server, "submit_player_stats.php", {{"player_uid", bob}}), 200);
        EXPECT_TRUE(records.boundIds.Contains(ann));
        EXPECT_FALSE(records.boundIds.Contains(bob)) << "no key, no bind";
    }
    // A new, empty set of records, so what it knows about Ann can only have come from the file.
    RoomRecords restarted;
    Api server({}, file, &restarted);
    EXPECT_TRUE(restarted.boundIds.Contains(ann));
    EXPECT_FALSE(restarted.boundIds.Contains(bob));
}

TEST(ServerStore, TheBoundIdsKnowEachIdAddedOneByOneOrAtStartAndNoOther) {
    BoundIds bound;
    std::vector<BoundIds::Hash> atStart;
    // The ids 0 to 2999 come in bulk, and the loop below adds 2000 to 11,999 singly, so 1000 of
    // them are added twice.
    for (int i = 0; i < 3000; ++i) atStart.push_back(BoundIds::HashOf(NumberedUid(i)));
    bound.AddAll(atStart);
    // Past a merge of the recent ones into the rest, and again over ids that it knew.
    for (int i = 2000; i < 12'000; ++i) bound.Add(NumberedUid(i));
    // The numbers sit at the edges of both batches, and the absent ones begin right after the last
    // that was added.
    for (const int i : {0, 2999, 3000, 8191, 11'999}) EXPECT_TRUE(bound.Contains(NumberedUid(i))) << i;
    for (const int i : {12'000, 12'001, 50'000}) EXPECT_FALSE(bound.Contains(NumberedUid(i))) << i;
}

TEST(ServerStore, ADatabaseOfTheFirstVersionIsUpgradedInPlaceAndKeepsEverything) {
    // Written by the server of that version: Rex with 15 points, a chat message, energy spent, and two
    // players whose generated names differed in letter case alone, the second of whom lost it.
    QTemporaryDir folder;
    const QString file = folder.filePath("kestrun.db");
    ASSERT_TRUE(QFile::copy(KESTRUN_SOURCE_DIR "/tests/server/data/kestrun-v1.db", file));
    const std::string rex(32, 'a'), first(32, 'b'), second(32, 'c');
    // The first opening upgrades the file and the second finds it upgraded. Both have to give the
    // same answers, so the upgrade must not run its changes twice.
    for (int opening = 0; opening < 2; ++opening) {
        Api server({}, file.toStdString());
        const auto profile = [&](const std::string& uid) {
            const HttpReply reply = server.Handle(
                {"GET", std::string(ApiPath) + "/player_profile.php?player_uid=" + uid, ""}, 2'000'000'000);
            const json::value profile = json::parse(reply.body).at("profile");
            return std::string(profile.at("player_name").as_string()) + " " + serialize(profile.at("score")) +
                   " " + serialize(profile.at("leaderboard_rank"));
        };
        EXPECT_EQ(profile(rex), "Rex 15 30");
        // Both generated-name players have 0 points and share the rank of 32.
        EXPECT_EQ(profile(first), "Player#01234 0 32");
        EXPECT_EQ(server.database.SelectOne<int>("PRAGMA user_version"), 3);
        EXPECT_EQ(server.database.SelectOne<int>("SELECT count(*) FROM chat"), 1);
        EXPECT_EQ(server.database.SelectOne<int>("SELECT energy FROM energy"), 5);

        // Gives the second player back the name that the old version dropped. It differs from the
        // other only in letter case, which is now accepted.
        const std::string stats = R"({"player_uid":")" + second + R"(","player_name":"player#01234"})";
        server.Handle({"POST", std::string(ApiPath) + "/submit_player_stats.php", stats}, 2'000'000'000);
        EXPECT_EQ(profile(second), "player#01234 0 32");
        // No value means that no damage was found.
        EXPECT_EQ(Database::FindDamage(file.toStdString()), std::nullopt);
    }
}

TEST(ServerStore, ADatabaseOfTheSecondVersionIsUpgradedInPlaceAndKeepsEveryPlayer) {
    // Made with that version's schema: Rex with 40 points and 7 battles, Ann with 12, a bot, a chat message
    // and Rex's energy.
    QTemporaryDir folder;
    const QString file = folder.filePath("kestrun.db");
    ASSERT_TRUE(QFile::copy(KESTRUN_SOURCE_DIR "/tests/server/data/kestrun-v2.db", file));
    // QFile::copy takes over the permissions of its source. Where the sources are read-only the
    // copy would be too, and the upgrade could not write to it.
    QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    for (int opening = 0; opening < 2; ++opening) {
        Api server({}, file.toStdString());
        EXPECT_EQ(server.database.SelectOne<int>("PRAGMA user_version"), 3);
        const auto profile = [&](const std::string& uid) {
            const HttpReply reply = server.Handle(
                {"GET", std::string(ApiPath) + "/player_profile.php?player_uid=" + uid, ""}, 2'000'000'000);
            const json::value profile = json::parse(reply.body).at("profile");
            return std::string(profile.at("player_name").as_string()) + " " + serialize(profile.at("score")) +
                   " " + serialize(profile.at("pvp_matches"));
        };
        EXPECT_EQ(profile(std::string(32, 'a')), "Rex 40 7");
        EXPECT_EQ(profile(std::string(32, 'b')), "Ann 12 0");
        // Bots are found among the players by their home score, here the one that starts at 700.
        EXPECT_EQ(server.database.SelectOne<std::string>(
                      "SELECT player_name FROM players WHERE bot_home_score = 700"),
                  "Fido");
        EXPECT_EQ(server.database.SelectOne<int>("SELECT count(*) FROM chat"), 1);
        EXPECT_EQ(server.database.SelectOne<int>("SELECT energy FROM energy"), 15);
        EXPECT_EQ(Database::FindDamage(file.toStdString()), std::nullopt);
    }
}

// Two battles are recorded in the first round only. Each round has new records that know nothing
// but what the journal kept in the file.
TEST(ServerStore, BattlesThatNoResultHasClaimedOutliveARestart) {
    QTemporaryDir folder;
    const std::string file = folder.filePath("kestrun.db").toStdString();
    const std::string ann(32, 'a'), bob(32, 'b');
    // The results expected of ClaimBattle in each round: one battle is claimed before the first
    // restart, the other after it, and from then on none is left.
    const std::vector<bool> claims[] = {{true}, {true, false}, {false}};
    for (const std::vector<bool>& expected : claims) {
        const Api server({}, file);
        // Declared before the records that use it, so it is destroyed after them.
        BattleJournal journal(file);
        RoomRecords records;
        records.Keep(journal);
        // Compares addresses to recognise the first round, which works because expected is a
        // reference into claims.
        if (&expected == &claims[0]) {
            records.RecordBattle(ann, bob);
            records.RecordBattle(ann, bob);
        }
        for (const bool counts : expected) EXPECT_EQ(records.ClaimBattle(ann, bob), counts);
        // Bob won neither battle, so a claim with the ids the other way round finds nothing.
        EXPECT_FALSE(records.ClaimBattle(bob, ann));
    }
}

TEST(ServerSettingsFile, AMistakeIsNamed) {
    const QTemporaryDir folder;
    // Each message leads from the file through the field names down to the mistake. An unknown
    // field such as baned_words is an error rather than ignored, so a misspelt setting cannot go
    // unnoticed.
    const std::pair<const char*, const char*> cases[] = {
        {"{\n\"store_url\" 1}", "line 2: "},
        {"[]", "expected an object"},
        {R"({"baned_words": []})", "baned_words: unknown field"},
        {R"({"supporters": [{"usd": 1}]})", "supporters: usd: unknown field"},
        {R"({"energy": {"max_energy": "lots"}})", "energy: max_energy: expected a number"},
        {R"({"energy": {"recovery_seconds": 0}})", "energy: recovery_seconds: expected 1 or more"},
        {R"({"chat_transport": "pigeon"})", "chat_transport: expected"},
        {R"({"chat_languages": [{"key": "EN"}]})", "chat_languages: key: expected"},
        {R"({"banned_players": ["Bob"]})", "banned_players: expected"},
    };
    for (const auto& [text, message] : cases) {
        WriteFile(folder.filePath("server.json"), text);
        // ThrowsMessage calls the lambda itself and checks both the type of the exception and its
        // text.
        EXPECT_THAT(
            [&] { ServerSettings::Load(folder.filePath("server.json").toStdString()); },
            testing::ThrowsMessage<StartError>(testing::HasSubstr(std::string("server.json: ") + message)));
    }
}

TEST_F(ServerApi, OneAddressAddsNewPlayersOnlyAtTheBoundedPaceWhileKnownOnesAndOtherAddressesGoOn) {
    // Hides the fixture's member of the same name. This clock counts milliseconds, while the
    // fixture's counts seconds.
    std::uint32_t steady = 0;
    server.steadyClock = [&] { return steady; };
    const auto stats = [&](int number, const std::string& from) {
        const json::object body{{"player_uid", NumberedUid(number)}, {"player_name", "P"}};
        return server
            .Handle({"POST", std::string(ApiPath) + "/submit_player_stats.php", serialize(body), from}, now)
            .status;
    };
    int added = 0;
    // The clock stands still during the loop, so only the burst gets through; each status 200 adds
    // 1.
    for (int number = 0; number < 10'000; ++number) added += stats(number, "10.1.1.1") == 200;
    std::printf("New players from one address at once: %d of 10000\n", added);
    EXPECT_EQ(added, Api::NewPlayersInABurst);
    EXPECT_EQ(stats(0, "10.1.1.1"), 200) << "a known one";
    EXPECT_EQ(stats(20'000, "10.1.1.2"), 200) << "another address";
    // The other address was served just before, so the refusal holds for the first address alone.
    EXPECT_EQ(stats(20'001, "10.1.1.1"), 429);
    // The time in which one more new player becomes allowed, in milliseconds. The id refused above
    // is then accepted.
    steady += static_cast<std::uint32_t>(1000 / Api::NewPlayersPerSecond);
    EXPECT_EQ(stats(20'001, "10.1.1.1"), 200);
    EXPECT_EQ(Get("leaderboard.php?limit=1").at("status"), "ok");
}

}  // namespace
}  // namespace kestrun
