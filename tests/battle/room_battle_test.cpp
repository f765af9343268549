/*
 * Plays battles between the local client and a scripted peer sharing one room, with a fake web
 * server keeping the scores, and checks what the player sees, what the room stores and what the
 * server counts. A round goes Meet, EnterBattle, usually RunToFight, then a decision or a lost
 * room, and ends in Part before the next Meet. The two ends agree through the room's
 * battleStartTime and battleWinnerActor. Scores outlive a round, so looped tests set them again or
 * compare with a value read just before. TakeLines and TakeWarnings use up what they count, which
 * lets a loop expect 1 again on its next pass.
 */
#include "battle/room_battle.h"

#include "community/announcements/battle_win_announcement_manager.h"
#include "community/rankings/lobby_rank_ui.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/scores/player_stats_tracker.h"
#include "core/scores/seen_score.h"
#include "support/sounds.h"

namespace kestrun {
namespace {

/// Why a submit's reply says the score did not move, if it says so.
std::string WhyUnchanged(const HttpReply& reply) {
    // The reason runs from the end of this phrase to the next double quote, so the raw JSON needs
    // no parsing: a body holding "score unchanged: no such battle" gives "no such battle". A reply
    // without the phrase comes back whole, so a failed comparison prints what the server did say.
    const auto at = reply.body.find("score unchanged: ");
    if (at == std::string::npos) return reply.body;
    const auto start = at + std::string_view("score unchanged: ").size();
    // If no quote follows, the count becomes huge and substr cuts it down to the rest of the body.
    return reply.body.substr(start, reply.body.find('"', start) - start);
}

// The countdown hangs on the start time stored in the room and not on when the scene was entered.
// That is why the second pass holds at 5 for 1.5 seconds until the peer writes a start.
TEST_F(RoomBattle, BothEndsCountDownFromTheMastersStartTime) {
    for (const bool localIsMaster : {true, false}) {
        SCOPED_TRACE(localIsMaster ? "local master" : "the peer is master and writes late");
        Meet({.localIsMaster = localIsMaster});
        EnterBattle();
        if (!localIsMaster) {
            RunFor(1.5);
            EXPECT_EQ(Named<Label>("Countdown").Text(), "5") << "while no start is known";
            peer.WriteStart(1500);
        }
        // The first text is read before the next frame, so the list begins with what the label
        // shows at this moment.
        QStringList shown{Named<Label>("Countdown").Text()};
        Step();
        // Writing the start also puts 0 in the winner's place, which stands for a battle not yet
        // won.
        const std::optional<int> start = peer.Stored("battleStartTime");
        ASSERT_TRUE(start);
        EXPECT_EQ(peer.Stored("battleWinnerActor"), 0);

        RunUntil([&] {
            shown << Named<Label>("Countdown").Text();
            return Named("Timer").IsActive();
        });
        // The label was read once a frame, so each number is in the list many times; dropping the
        // repeats leaves one of each in order of first showing.
        shown.removeDuplicates();
        EXPECT_EQ(shown.join(' '), "5 4 3 2 1");
        // The fight may begin on the first frame at or past the agreed time: not before it, and
        // less than one frame after it.
        const std::int32_t lateBy = MillisecondsBetween(*start, mine.ServerTime());
        EXPECT_GE(lateBy, 0);
        EXPECT_LT(lateBy, 1000 * FrameSeconds);
        EXPECT_EQ(Named<Label>("Timer").Text(), "30");

        Part();
    }
}

// A peer with rules version 3 gives a 30 second battle; version 1 or no version gives 60. The last
// row shows that the length is not settled at the start: a version published during the fight
// brings the timer from 60 down to 30.
TEST_F(RoomBattle, TheBattleIsShortOnlyWhenBothRunTheNewRules) {
    struct Case {
        std::optional<int> version;
        const char* atStart;
        std::optional<int> publishedLater;
        const char* afterwards;
    };
    for (const Case& row : {Case{3, "30", {}, "30"}, Case{1, "60", {}, "60"}, Case{{}, "60", 3, "30"}}) {
        Meet({.peerRulesVersion = row.version});
        EnterBattle();
        RunToFight();
        EXPECT_EQ(Named<Label>("Timer").Text(), row.atStart);
        if (row.publishedLater)
            peer.client.SetLocalPlayerProperties({{"battleRulesVersion", *row.publishedLater}});
        // Half a second in, the label still reads the whole length, since 29.5 seconds left is
        // shown as 30.
        RunFor(0.5);
        EXPECT_EQ(Named<Label>("Timer").Text(), row.afterwards);
        Part();
    }
}

// The opponent's barks arrive as messages and pull the bar down from 0.5, but only during the
// fight. The indicator follows the same messages and is already live in the countdown.
TEST_F(RoomBattle, TheBarMovesWithTheOpponentsBarks) {
    Meet({});
    EnterBattle();
    peer.barkPower = 0.8f;
    RunFor(1);
    EXPECT_TRUE(ShowsOpponentBarking()) << "a bark in the countdown shows";
    EXPECT_EQ(Bar(), 0.5f) << "but does not pull";

    RunToFight();
    // Emptied here so that the count further down covers the fight alone.
    peer.barks.clear();
    peer.barkPower = 1;
    RunFor(0.5);
    // Full power moves the bar by 0.42 a second, so half a second takes it from 0.5 to about 0.29.
    EXPECT_NEAR(Bar(), 0.5 - 0.42 * 0.5, 0.02);
    EXPECT_TRUE(ShowsOpponentBarking());

    // Without a power the peer sends nothing more, which differs from sending silence. The last
    // bark is still held at 0.3 seconds and has run out at 0.4.
    peer.barkPower.reset();
    RunFor(0.3);
    EXPECT_TRUE(ShowsOpponentBarking()) << "the last bark holds a while";
    RunFor(0.1);
    EXPECT_FALSE(ShowsOpponentBarking());
    // Compared exactly afterwards: the bar neither drifts on nor slides back to the middle once
    // the pull has ended.
    const float held = Bar();
    RunFor(0.5);
    EXPECT_EQ(Bar(), held) << "and then the opponent's pull stops";

    // From this end: silence too, but never more often than the interval.
    EXPECT_NEAR(peer.barks.size(), 1.4 / 0.0667, 1.5);
    // The microphone has had no sound so far, so what was sent in those 1.4 seconds, about 21
    // messages, must be plain silence.
    EXPECT_TRUE(
        std::ranges::all_of(peer.barks, [](BarkMessage bark) { return bark.power == 0 && !bark.isBarking; }));
    microphone->sound = NoiseBursts(4);
    RunFor(0.3);
    EXPECT_TRUE(std::ranges::any_of(peer.barks,
                                    [](BarkMessage bark) { return bark.power > 0.5f && bark.isBarking; }));
}

// Both ends may claim a win, and the room keeps the claim that reaches it first. The local end
// must then show the stored winner, even against its own claim or before its fight has begun.
TEST_F(RoomBattle, TheFirstWinnerWrittenEndsBothEnds) {
    enum class Order { LocalFirst, PeerFirst, PeerInTheCountdown };
    for (const Order order : {Order::LocalFirst, Order::PeerFirst, Order::PeerInTheCountdown}) {
        SCOPED_TRACE(static_cast<int>(order));
        Meet({});
        EnterBattle();
        // Here the peer claims a second into the countdown and the local end claims nothing, so
        // the result has to come up straight from the countdown.
        if (order == Order::PeerInTheCountdown) {
            RunFor(1);
            peer.ClaimWin();
        } else {
            RunToFight();
            // Both claim a win before either can have heard of the other's.
            peer.claimsInNextGap = order == Order::PeerFirst;
            // In the PeerFirst order the peer's claim slips in ahead of this one. The local
            // request is still logged as sent, but it finds the winner's place taken and the
            // battle is lost.
            DecideOnNextFrame(true);
            Step();
            if (order == Order::LocalFirst) peer.ClaimWin();
            EXPECT_EQ(TakeLines(QString("Battle result requested. WinnerActor=%1 Sent=True").arg(MyActor())),
                      1);
        }
        // Both peer orders end in a loss, although in PeerFirst the local end had decided on a
        // win.
        const bool didWin = order == Order::LocalFirst;
        const int winner = didWin ? MyActor() : peer.Actor();

        RunToResult();
        EXPECT_EQ(battle->resultUI->ShowsWin(), didWin);
        EXPECT_FALSE(Named("Countdown").IsActive());
        EXPECT_EQ(peer.winners, std::vector{winner}) << "the second write changes nothing";
        EXPECT_EQ(TakeLines(QString("Battle result applied. WinnerActor=%1 LocalWin=%2")
                                .arg(winner)
                                .arg(TrueOrFalse(didWin))),
                  1);

        // The server had none of the loser's points to take.
        EXPECT_EQ(TakeWarnings("[Leaderboard] Submit match result counted 0 of -"), didWin ? 1 : 0);
        Tap("BackToLobby");
        ASSERT_TRUE(RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 1));
        // The peer is left alone in the room, so going back to the lobby has really left it and
        // not just changed the scene.
        EXPECT_EQ(peer.client.CurrentRoom()->players.size(), 1);
        RunFor(0.1);
        EXPECT_FALSE(mine.IsConnected()) << "idle in the lobby";
        // The next pass compares the whole list with a single winner, so this one's entry has to
        // go.
        peer.winners.clear();
        Part();
    }
}

// A win counts only once the room has confirmed it. If the room falls silent or disappears first,
// the battle ends with no winner, no points, no submit and no announcement, even for an end that
// had already claimed the win.
TEST_F(RoomBattle, ABattleWhoseRoomIsLostBeforeAWinnerCountsForNobody) {
    struct Case {
        const char* name;
        float timeout;
        bool claimsFirst;
        const char* line;
        double after;
    };
    // The server killed mid-fight: the room goes quiet, or away, with or without a winner sent into it.
    constexpr auto TimedOut = "Battle result request timed out. The battle does not count.";
    // The last column is how long the end may take. A timeout of 2 is waited out in full, a
    // timeout of 0 still waits a quarter of a second, and a room known to be gone ends the battle
    // on the next frame.
    const Case cases[] = {
        {"a winner sent into a room gone quiet", 2, true, TimedOut, 2},
        {"the same, with no wait at all", 0, true, TimedOut, 0.25},
        {"the room gone mid-fight", 2, false, "Room lost during the battle. It does not count.",
         FrameSeconds},
    };
    // Past the first lobby's answers, which bring the server's score.
    RunFor(1);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A known stored score, so that a change of any size shows when it is read again below.
        MatchPlayerData::SavePlayerScore(100);
        const int submitsBefore = http->Count("submit_score");
        const int announcementsBefore = realtime->Count("battle_win.template");
        Meet({});
        EnterBattle([&] { battle->battleResultRequestTimeout = row.timeout; });
        RunToFight();
        if (row.claimsFirst) {
            // The claim has to go out before the stall, or there would be no request left to time
            // out.
            DecideOnNextFrame(true);
            Step();
            realtime->isStalled = true;
        } else {
            realtime->CutAll();
        }
        // The allowance of one and a half frames covers an end that is noticed on the frame after
        // it was due.
        EXPECT_NEAR(RunToEnd(), row.after, 1.5 * FrameSeconds);
        EXPECT_EQ(TakeLines(row.line), 1);
        RunToResult();
        EXPECT_FALSE(battle->resultUI->ShowsWin());
        EXPECT_FALSE(battle->resultUI->Counts());
        EXPECT_EQ(Named<Label>("ResultNotice").Text(), "Connection lost: this battle does not count");
        EXPECT_TRUE(Named("ResultNotice").IsActive());
        EXPECT_EQ(battle->resultUI->LocalPointChange(), 0);
        EXPECT_EQ(MatchPlayerData::PlayerScore(), 100);
        EXPECT_EQ(TakeLines("Battle result applied."), 0);
        // A second more, so that a submit or announcement sent late would still be caught by the
        // counts below.
        RunFor(1);
        EXPECT_EQ(http->Count("submit_score"), submitsBefore);
        EXPECT_EQ(realtime->Count("battle_win.template"), announcementsBefore);
        EXPECT_TRUE(BattleWinAnnouncementManager::Queues().PendingOutgoingMessages.empty());
        EXPECT_EQ(app.scenes.ActiveName(), "Game") << "the player reads the result first";
        // Lifted before the way back, because the next pass needs a server that answers.
        realtime->isStalled = false;
        Tap("BackToLobby");
        ASSERT_TRUE(RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 5));
        RunFor(2.5);
        Part();
    }
}

// An opponent who leaves during the fight freezes the result at once, and the side the bar leans
// to wins. One who leaves in the countdown stops nothing: the fight begins and is played out
// against silence.
TEST_F(RoomBattle, AnOpponentWhoLeavesIsJudgedByTheBar) {
    struct Case {
        const char* name;
        bool leavesInCountdown;
        bool localBarks;
        bool didWin;
    };
    Api& server = http->server;
    const std::string myUid = MatchPlayerData::PlayerUid().toStdString();
    server.players.Add({PeerUid, "Rex", "avatar_05"}, 0);
    // A change moves a score by a battle's points at most.
    while (server.players.Score(PeerUid) < 300) server.players.ChangeScore(PeerUid, 60);
    for (const Case& row : {Case{"ahead", false, true, true}, Case{"behind", false, false, false},
                            Case{"in the countdown", true, true, true}}) {
        SCOPED_TRACE(row.name);
        // Read again in each pass, since a battle won in an earlier pass has moved both scores.
        const int myServerScore = server.players.Score(myUid),
                  peerServerScore = server.players.Score(PeerUid);
        Meet({});
        EnterBattle();
        if (row.leavesInCountdown) {
            RunFor(1);
            peer.client.LeaveRoom();
            RunFor(0.5);
            // Half a second after the peer left, no result may show, because the countdown goes
            // on.
            EXPECT_FALSE(Named("ResultPopup").IsActive());
        }
        RunToFight();
        if (row.localBarks) microphone->sound = NoiseBursts(20);
        // Just one side barks, so the bar is clearly off the middle when the peer goes. When
        // behind, 0.4 seconds at full power pull it down by roughly 0.42 * 0.4 = 0.17.
        peer.barkPower = row.localBarks ? 0 : 1;
        RunFor(0.4);
        if (!row.leavesInCountdown) {
            peer.client.LeaveRoom();
            RunToEnd();
            EXPECT_EQ(TakeLines("Opponent left during battle. Freezing result by current bar. LocalWin=" +
                                TrueOrFalse(row.didWin)),
                      1);
        } else {
            RunToEnd();
            // The shorter text would match the line about a frozen result too, so 0 shows that the
            // battle ended in the ordinary way.
            EXPECT_EQ(TakeLines("Opponent left"), 0);
        }
        RunToResult();
        EXPECT_EQ(battle->resultUI->ShowsWin(), row.didWin);
        RunFor(1);
        // Leaving once the start is written forfeits the battle; only its winner submits.
        EXPECT_EQ(server.players.Score(myUid) > myServerScore, row.didWin);
        // When behind, both comparisons must be false: the local loser submits nothing, and the
        // scripted peer has no game that would submit for it.
        EXPECT_EQ(server.players.Score(PeerUid) < peerServerScore, row.didWin);
        // Sound and power would otherwise carry over into the countdown of the next pass.
        microphone->sound = {};
        peer.barkPower.reset();
        Part();
    }
}

// Follows 15 points through the server's two scores and the locally stored one. Which end submits
// depends on the type of battle, on who won and on the rules version of the peer.
TEST_F(RoomBattle, PointsMoveOnceAndNeverInAFriendBattle) {
    struct Case {
        const char* name;
        const char* type;
        int peerRulesVersion;
        bool didWin;
        int serverLocal, serverPeer, storedLocal;
    };
    // The last three numbers are the server's score for us, its score for the peer, and our stored
    // score, from 100 and 300. A win gives 115 and 285. A loss stores 85 here while the server
    // stays at 100, because it waits for the winner's submit. Against version 2 the loser sends
    // its own -15, which is refused, and the stored score ends at 100 again.
    const Case cases[] = {
        {"the winner submits both", "quick", 3, true, 115, 285, 115},
        {"the loser leaves it to the winner", "quick", 3, false, 100, 300, 85},
        // Each sends its own change, as a delta, which only a bot battle's is.
        {"an older opponent: each its own", "quick", 2, false, 100, 300, 100},
        {"friend", "friend", 3, true, 100, 300, 100},
    };
    Api& server = http->server;
    const std::string myUid = MatchPlayerData::PlayerUid().toStdString();
    // A battle moves a score by 60 at most, so the server gets there in steps.
    const auto setScores = [&server, &myUid] {
        for (const auto& [uid, score] : {std::pair(myUid, 100), std::pair(std::string(PeerUid), 300)}) {
            server.players.Add({uid, "", "avatar_05"}, 0);
            // A step asks for the whole difference and gets 60 at most: 0 reaches 300 in five
            // steps, and 115 returns to 100 in one.
            while (server.players.Score(uid) != score)
                server.players.ChangeScore(uid, score - server.players.Score(uid));
        }
    };

    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The sum rises by one whichever kind is played; the friend count alone then tells which
        // of the two it was.
        const int matchesBefore = PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches();
        const int friendsBefore = PlayerStatsTracker::FriendMatches();
        setScores();
        MatchPlayerData::SavePlayerScore(100);
        Meet({.type = row.type, .peerRulesVersion = row.peerRulesVersion});
        // Counted after Meet, so that submits from before this battle stay out of the difference.
        const int submitsBefore = http->Count("submit_score");
        // Equal bounds take the chance out of the draw, and with scores of 100 and 300 the loser's
        // penalty is not raised either, so both changes are 15.
        EnterBattle([&] { battle->scoring.minPointChange = battle->scoring.maxPointChange = 15; });
        RunToFight();
        DecideOnNextFrame(row.didWin);
        RunToResult();
        RunFor(1);

        EXPECT_EQ(battle->resultUI->ShowsWin(), row.didWin);
        EXPECT_EQ(server.players.Score(myUid), row.serverLocal);
        EXPECT_EQ(server.players.Score(PeerUid), row.serverPeer);
        EXPECT_EQ(MatchPlayerData::PlayerScore(), row.storedLocal);
        // The loser of a battle under the newer rules leaves it to the winner, and nobody submits for a
        // friend.
        const bool submits = std::string(row.type) != "friend" && (row.didWin || row.peerRulesVersion < 3);
        EXPECT_EQ(http->Count("submit_score") - submitsBefore, submits ? 1 : 0);
        EXPECT_EQ(PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches(), matchesBefore + 1);
        EXPECT_EQ(PlayerStatsTracker::FriendMatches() - friendsBefore,
                  std::string(row.type) == "friend" ? 1 : 0);

        Part();
    }
    // Both messages are counted once over the four rows: the skip belongs to the loser under
    // version 3, the refused delta to the loser under version 2.
    EXPECT_EQ(TakeLines("Rank submit skipped on loser client."), 1);
    EXPECT_EQ(
        TakeWarnings("[Leaderboard] Submit delta counted 0 of -15: score unchanged: no such bot battle"), 1);
}

// Until the fight begins, a lost room means no battle at all. The player is taken back to the
// lobby with one toast, and no match, score, submit or announcement comes of it.
TEST_F(RoomBattle, ARoomLostBeforeTheBattleBeginsLeadsBackWithNothingPlayed) {
    enum class Lost { OnTheWay, BeforeTheStartTime, InTheCountdown };
    struct Case {
        const char* name;
        const char* type;
        Lost lost;
    };
    const Case cases[] = {
        {"quick, on the way into the scene", "quick", Lost::OnTheWay},
        {"friend, on the way into the scene", "friend", Lost::OnTheWay},
        {"quick, before the start time", "quick", Lost::BeforeTheStartTime},
        {"friend, in the countdown", "friend", Lost::InTheCountdown},
        {"quick, in the countdown", "quick", Lost::InTheCountdown},
    };
    const std::string myUid = MatchPlayerData::PlayerUid().toStdString();
    // Past the first lobby's answers, which bring the server's score.
    RunFor(1);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const int matchesBefore = PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches();
        const int submitsBefore = http->Count("submit_score");
        const int announcementsBefore = realtime->Count("battle_win.template");
        // The server's score, as the last lobby showed it.
        while (http->server.players.Score(myUid) < 100) http->server.players.ChangeScore(myUid, 60);
        // The loop stops at 100 or more and this takes off the excess: 0 goes to 60, then 120,
        // then down by 20.
        http->server.players.ChangeScore(myUid, 100 - http->server.players.Score(myUid));
        MatchPlayerData::SavePlayerScore(100);
        // Uses up the change that setting the score has just made, so that the lobby does not
        // announce it beside the one toast expected below.
        SeenScore::TakeUnseenChange();
        // A start goes unwritten only while the peer is master, because the scripted peer waits to
        // be told to write one.
        Meet({.localIsMaster = row.lost != Lost::BeforeTheStartTime, .type = row.type});
        if (row.lost == Lost::OnTheWay) {
            // The room is left before the scene is entered, so the battle finds none from its
            // first frame.
            mine.LeaveRoom();
            Step();
        }
        EnterBattle();
        if (row.lost != Lost::OnTheWay) {
            RunFor(2);
            // Two seconds into a countdown of five shows 3; without a start time the label still
            // stands at 5.
            EXPECT_EQ(Named<Label>("Countdown").Text(), row.lost == Lost::InTheCountdown ? "3" : "5");
            realtime->CutAll();
        }
        ASSERT_TRUE(RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 1));
        // Before the lobby takes the server's score.
        EXPECT_EQ(MatchPlayerData::PlayerScore(), 100);
        Step();
        EXPECT_EQ(TakeLines("Back to the lobby."), 1);
        EXPECT_EQ(ShownToasts(), QStringList{"Room not responding"});
        EXPECT_EQ(PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches(), matchesBefore);
        EXPECT_EQ(http->Count("submit_score"), submitsBefore);
        EXPECT_EQ(realtime->Count("battle_win.template"), announcementsBefore);
        EXPECT_TRUE(BattleWinAnnouncementManager::Queues().PendingOutgoingMessages.empty());
        EXPECT_TRUE(peer.winners.empty());
        RunFor(2.5);
        Part();
    }
}

// A player who is not master cannot start the battle, so the wait needs a bound. Past it the
// client leaves the room by itself, and nothing the master does there later may take points from
// it.
TEST_F(RoomBattle, AMasterThatNeverWritesTheStartLetsTheOtherGoAfterTheBoundAndCostsItNothing) {
    Meet({.localIsMaster = false});
    EnterBattle();
    const std::optional<double> left = RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 30);
    ASSERT_TRUE(left);
    // The fallback period is 6 seconds, and three of them make 18.
    EXPECT_NEAR(*left, 18, 0.5) << "three periods of the lobby's fallback";
    EXPECT_EQ(TakeLines("Battle start time never arrived. Leaving the room."), 1);
    EXPECT_FALSE(mine.InRoom());
    EXPECT_EQ(peer.client.CurrentRoom()->players.size(), 1) << "the other sees us leave";
    Step();
    EXPECT_EQ(ShownToasts(), QStringList{"Room not responding"});
    EXPECT_TRUE(peer.winners.empty());

    // The silent master comes back, starts a battle alone and writes itself the winner: we lose nothing.
    Api& server = http->server;
    const std::string myUid = MatchPlayerData::PlayerUid().toStdString();
    while (server.players.Score(myUid) < 100) server.players.ChangeScore(myUid, 60);
    // Taken before the peer acts. The score is at least 100 here, so a loss of 15 would show.
    const int before = server.players.Score(myUid);
    peer.WriteStart();
    peer.ClaimWin();
    RunFor(1);
    // The room does accept the lone claim, which leaves it to the score server to turn the points
    // down.
    EXPECT_EQ(peer.winners, std::vector{peer.Actor()});
    // Built by hand as the peer's game would send it: 15 points for itself and 15 off the local
    // player. The server knows of no battle between the two and says so.
    EXPECT_EQ(
        WhyUnchanged(server.Handle({"POST", std::string(ApiPath) + "/submit_score.php",
                                    R"({"player_uid":")" + std::string(PeerUid) +
                                        R"(","score_delta":15,)"
                                        R"("score_update_mode":"match_result","opponent_player_uid":")" +
                                        myUid + R"(","opponent_score_delta":-15})"},
                                   FakeHttp::Now())),
        "no such battle");
    EXPECT_EQ(server.players.Score(myUid), before);
}

// A loss charged while the player was cut off has to be told once in the lobby, as no result
// showed it. A loss already seen on the result must not be told again. Both rows end with a score
// of 85.
TEST_F(RoomBattle, AForfeitChargedWhileAwayIsToldInTheLobbyOnceAndALossSeenOnTheResultIsNot) {
    struct Case {
        const char* name;
        bool dropsMidFight;
        QStringList told;
    };
    const Case cases[] = {
        {"dropped mid-fight, then charged by the winner",
         true,
         {"Your score changed by -15 while you were away"}},
        {"lost in the room, and saw it", false, {}},
    };
    Api& server = http->server;
    const std::string myUid = MatchPlayerData::PlayerUid().toStdString();
    // Past the first lobby's answers, which bring the server's score.
    RunFor(1);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        while (server.players.Score(myUid) < 100) server.players.ChangeScore(myUid, 60);
        server.players.ChangeScore(myUid, 100 - server.players.Score(myUid));
        // As a lobby would show it.
        MatchPlayerData::SavePlayerScore(100);
        // Clears the changes made while setting the score, so that the battle's -15 is all that
        // can be left to tell.
        SeenScore::TakeUnseenChange();
        Meet({});
        EnterBattle([&] { battle->scoring.minPointChange = battle->scoring.maxPointChange = 15; });
        RunToFight();
        if (row.dropsMidFight) {
            mine.Disconnect();
            Step();
        } else {
            // A decision against the local player makes the peer the winner without the peer
            // having to claim anything.
            DecideOnNextFrame(false);
        }
        RunToResult();
        // The dropped player's result knows of no winner and shows no change; the one who stayed
        // in the room sees -15 right away.
        EXPECT_EQ(battle->resultUI->LocalPointChange(), row.dropsMidFight ? 0 : -15);
        // The one who stayed wins, by forfeit, and its game submits both changes.
        if (row.dropsMidFight) peer.ClaimWin();
        RunFor(0.5);
        EXPECT_EQ(peer.winners, std::vector{peer.Actor()});
        // The scripted peer has no game that submits, so the test sends the winner's request
        // itself, with both changes in one. The score goes from 100 to 85.
        const std::string won =
            WriteJson(api::LeaderboardSubmitRequest<>{.player_uid = PeerUid,
                                                      .player_name = "Rex",
                                                      .score_delta = 15,
                                                      .score_update_mode = api::MatchResultMode,
                                                      .opponent_player_uid = myUid,
                                                      .opponent_score_delta = -15});
        server.Handle({"POST", std::string(ApiPath) + "/submit_score.php", won}, FakeHttp::Now());
        EXPECT_EQ(server.players.Score(myUid), 85);

        Tap("BackToLobby");
        ASSERT_TRUE(RunUntil([this] { return app.scenes.ActiveName() == "Sanh"; }, 5));
        RunFor(1);
        EXPECT_EQ(ShownToasts(), row.told);
        EXPECT_EQ(Named<LobbyRankUI>("LobbyRank").scoreTextPrimary->Text(), "85");
        // Neither the next sync nor the next lobby tells it again.
        RunFor(2 * Named<LobbyRankUI>("LobbyRank").syncIntervalSeconds);
        app.scenes.Load("Sanh");
        RunFor(2);
        // The count covers the first lobby, the syncs after it and the reloaded lobby together, so
        // a second telling would make it 2.
        EXPECT_EQ(TakeLines("where no result showed it"), row.told.size());
        EXPECT_EQ(MatchPlayerData::PlayerScore(), 85);
        peer.winners.clear();
        Part();
    }
}

// If the master leaves without writing a start, the client that takes over the role writes it.
TEST_F(RoomBattle, WhoeverBecomesMasterWritesAMissingStart) {
    Meet({.localIsMaster = false});
    EnterBattle();
    RunFor(2);
    peer.client.LeaveRoom();
    // The new start allows the full five seconds from the takeover; the two seconds already waited
    // are not taken off.
    EXPECT_NEAR(RunToFight(), 5, 0.1);
    EXPECT_EQ(mine.CurrentRoom()->properties.FindInt("battleWinnerActor"), 0);
    DecideOnNextFrame(true);
    // Three frames are enough for the claim, the submit and the server's reply to go through
    // before the toasts are read.
    Step(3);
    // But the other was not there at the start: the server counts nothing, and the result says so.
    EXPECT_EQ(ShownToasts(), (QStringList{"The server counted +0 points for this battle",
                                          "The server counted +0 points for your opponent"}));
    RunToResult();
    EXPECT_TRUE(battle->resultUI->ShowsWin()) << "the room still settles the result";
    EXPECT_EQ(battle->resultUI->LocalPointChange(), 0);
    EXPECT_EQ(battle->resultUI->OpponentPointChange(), 0);
    // One warning is for the winner's own points and one for the opponent's, which the server
    // counts apart.
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit match result counted 0 of "), 2);
}

// The two halves of a submit stand or fall separately. The winner's 15 points count while the
// opponent's -15 are held back, and the result has to show the server's figures and not the ones
// it drew.
TEST_F(RoomBattle, AWinnersResultShowsTheLosersPointsAsTheServerCountedThem) {
    Api& server = http->server;
    // The peer gets at least 300 points, so the 0 counted below does not come from a score with
    // nothing to take.
    server.players.Add({PeerUid, "Rex", "avatar_05"}, 0);
    while (server.players.Score(PeerUid) < 300) server.players.ChangeScore(PeerUid, 60);
    // The loser's points moved as often as battles can be played, just now.
    for (int i = 0; i < ScorePace::BattlesInABurst; ++i)
        server.scorePace.Spend(PeerUid, server.steadySeconds());
    // Read after the burst is spent; the battle must leave this score as it is.
    const int peerBefore = server.players.Score(PeerUid);
    Meet({});
    EnterBattle([&] { battle->scoring.minPointChange = battle->scoring.maxPointChange = 15; });
    RunToFight();
    DecideOnNextFrame(true);
    Step(3);
    EXPECT_EQ(ShownToasts(), QStringList{"The server counted +0 points for your opponent"});
    RunToResult();
    EXPECT_EQ(server.players.Score(PeerUid), peerBefore);
    EXPECT_EQ(battle->resultUI->LocalPointChange(), 15) << "the winner's own points moved";
    EXPECT_EQ(battle->resultUI->OpponentPointChange(), 0);
    EXPECT_EQ(battle->resultUI->opponentPointChangeText->Text(), "+0");
    EXPECT_EQ(TakeWarnings("[Leaderboard] Submit match result counted 0 of -15 for the opponent: "
                           "opponent unchanged: faster than battles"),
              1);
    EXPECT_EQ(TakeLines("The server counted 0 of the opponent's -15 points"), 1);
}

}  // namespace
}  // namespace kestrun
