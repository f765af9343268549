/*
 * Plays quick matches from the lobby's PvP button up to the battle scene, against a second client
 * or a bot, and checks the energy, the room and the opponent data that each path leaves. Timing
 * decides which opponent comes: the bot's wait can be made very long or very short, and the bot's
 * answer can be held back at the server while a player arrives. Whoever enters a room first is its
 * master, so the order of the press and the other client's join chooses the host. The HTTP server
 * and the realtime server go down separately, which lets a test break the energy check while rooms
 * still work.
 */
#include "core/player/match_player_data.h"
#include "economy/energy/lobby_energy_manager.h"
#include "matchmaking/lobby_test.h"

namespace kestrun {
namespace {

class QuickMatch : public LobbyTest {
protected:
    // The microphone is answered in advance, so no dialog stands between a press and its match.
    QuickMatch() { AnswerMicrophone("allow"); }

    // Equal bounds leave no range to draw from, and 1000 seconds is far beyond what these tests
    // run.
    void NoBotForAWhile() { quick->botMinWaitTime = quick->botMaxWaitTime = 1000; }

    /// The other player, as a client of their own that meets ours in a quick room.
    void OtherJoinsQuickly(const QString& name = "Rex") {
        // Each wait is needed by the step after it: a room can be asked for only from the master
        // server, and the identity is published once the client is in the room, so our side may
        // see the player before the name.
        other.nickName = name;
        ASSERT_TRUE(other.ConnectLikeTheGame());
        ASSERT_TRUE(
            RunUntil([this] { return other.CurrentState() == RoomClient::State::OnMasterServer; }, 5));
        other.JoinRandomOrCreateRoom(QuickFilter, QuickRoom);
        ASSERT_TRUE(RunUntil([this] { return other.InRoom(); }, 5));
        other.PublishIdentity("uid-rex", name, 1234, "avatar_05");
    }

    // The value that the lobby's manager holds, which can still be read while the server is down.
    // The instance is fetched on every call because EnterLobby loads the scene anew.
    int ServerEnergy() { return LobbyEnergyManager::Instance()->CurrentEnergy(); }
};

TEST_F(QuickMatch, TwoPlayersMeetAndBothEnterTheBattle) {
    for (const bool otherHosts : {false, true}) {
        SCOPED_TRACE(otherHosts ? "the other hosts" : "we host");
        EnterLobby();
        NoBotForAWhile();
        const int energyBefore = ServerEnergy();

        // Joining before our press makes the other client create the room and our game its guest;
        // joining after it, below, turns the roles round.
        if (otherHosts) OtherJoinsQuickly();
        Tap("PvP");
        ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
        EXPECT_EQ(Rooms().CurrentRoom()->properties, QuickFilter);
        if (!otherHosts) OtherJoinsQuickly();

        ASSERT_TRUE(RunUntil([this] { return Shown("OpponentCard"); }, 2));
        EXPECT_EQ(Named<MatchUserInfoUI>("OpponentCard").nameText->Text(), "Rex");
        EXPECT_FALSE(Shown("LookingText"));
        // How long the spend took is kept, because the countdown to the battle is already running
        // meanwhile.
        const double delay = RunUntil([&] { return ServerEnergy() < energyBefore; }, 2).value();
        EXPECT_LT(delay, 0.5) << "the energy is spent as soon as the opponent is taken";
        EXPECT_EQ(ServerEnergy(), energyBefore - 5);

        // The close button does nothing from the moment that an opponent is taken.
        Tap("Play_MatchingClose");
        EXPECT_TRUE(Shown("Play_Matching"));
        if (otherHosts) {
            ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("PvP non-master waiting") > 0; }, 3));
            EXPECT_FALSE(InGame()) << "a guest waits for the master";
            // The other client has no game behind it, so the test does for it what a hosting game
            // does: close the room, then load the battle for both.
            other.CloseRoom();
            other.LoadSceneForRoom("Game");
        }
        const double entered = RunUntil([this] { return InGame(); }, 3).value();
        // As host we enter two seconds after the opponent is taken, less the time already spent
        // above: with a delay of 0.1, about 1.9 seconds are left. A guest enters as soon as the
        // master loads the scene.
        EXPECT_NEAR(entered, otherHosts ? 0 : 2 - delay, 0.1);
        Step(2);
        if (!otherHosts) {
            EXPECT_EQ(other.loadedScene, "Game");
        }

        // Each has the other's identity: ours from the room, theirs from what we published.
        EXPECT_EQ(app.settings.GetString("MatchOpponentName"), "Rex");
        EXPECT_EQ(app.settings.GetString("MatchOpponentUid"), "uid-rex");
        EXPECT_EQ(app.settings.GetInt("MatchOpponentScore"), 1234);
        EXPECT_EQ(app.settings.GetString("MatchOpponentAvatarId"), "avatar_05");
        EXPECT_EQ(app.settings.GetInt("MatchOpponentIsBot"), 0);
        EXPECT_EQ(MatchPlayerData::CurrentMatchType(), "quick");
        // Seen from the other client's room, the opponent is our own player.
        const RoomPlayer* us = other.CurrentRoom()->Opponent();
        ASSERT_NE(us, nullptr);
        EXPECT_EQ(MatchPlayerData::GetUid(us), MatchPlayerData::PlayerUid());
        EXPECT_EQ(MatchPlayerData::GetName(us), MatchPlayerData::PlayerName());

        // Both sides leave, so that the next pass cannot find this pass's room.
        other.LeaveRoom();
        other.Disconnect();
        Rooms().Disconnect();
        RunFor(1);
    }
}

// Chained QString::arg calls would take the %1 inside the name for the next free marker and put
// the score 1234 there.
TEST_F(QuickMatch, TheOpponentsNameIsLoggedAsTheyWroteIt) {
    NoBotForAWhile();
    Tap("PvP");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    OtherJoinsQuickly("Rex%2 %1");
    const auto logged = [] { return TakeLines("Matched human opponent: Rex%2 %1 score=1234 rules=3") > 0; };
    EXPECT_TRUE(RunUntil(logged, 2)) << "a placeholder in a name is not filled in";
}

TEST_F(QuickMatch, NobodyWithinTheWaitGivesABotFromTheServer) {
    Tap("PvP");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    EXPECT_TRUE(Shown("LookingText"));
    EXPECT_THAT(TextOf("LookingText").toStdString(), testing::StartsWith("Looking for an opponent."));

    const double entered = RunUntil([this] { return InGame(); }, 20).value();
    // Counted from entering the room: a bot wait of 5 to 10 seconds, then 2 seconds before the
    // battle, so 7 at the least and 12 at the most, with half a second to spare.
    EXPECT_GE(entered, 5 + 2);
    EXPECT_LE(entered, 10 + 2 + 0.5);
    EXPECT_EQ(http->Count("bot_opponent"), 1);
    EXPECT_EQ(app.settings.GetInt("MatchOpponentIsBot"), 1);
    EXPECT_FALSE(IsBlank(app.settings.GetString("MatchOpponentBotUid")))
        << "the server's bot, not a stand-in";
    EXPECT_FALSE(Rooms().InRoom()) << "a bot battle runs outside any room";
    EXPECT_EQ(LogCapture::TakeLines("PUN idle in lobby, disconnecting"), 1);
}

TEST_F(QuickMatch, ABotRequestInFlightYieldsToAPlayerWhoArrives) {
    http->hold = "bot_opponent";
    Tap("PvP");
    // The bot's wait ends after 10 seconds at the latest, so the request is out within 11.
    ASSERT_TRUE(RunUntil([this] { return http->Count("bot_opponent") == 1; }, 11));
    OtherJoinsQuickly();
    // Released only once the player is in the room, so the bot's answer comes second and has to be
    // dropped.
    http->Release();
    ASSERT_TRUE(RunUntil([this] { return InGame(); }, 4));
    EXPECT_EQ(app.settings.GetInt("MatchOpponentIsBot"), 0);
    EXPECT_EQ(app.settings.GetString("MatchOpponentName"), "Rex");
}

TEST_F(QuickMatch, TooLittleEnergyStopsTheMatchWithAToast) {
    // Short only when the spend comes, then short before the start.
    for (const bool drainedAfterStart : {true, false}) {
        SCOPED_TRACE(drainedAfterStart ? "drained after the start" : "drained before");
        EnterLobby();
        quick->botMinWaitTime = quick->botMaxWaitTime = 1;
        LobbyEnergyManager& energy = *LobbyEnergyManager::Instance();
        const auto drain = [&] {
            // Leaves exactly 2, below the price of 5: from 20, for example, it spends 18.
            energy.SpendEnergyOnServer(energy.CurrentEnergy() - 2);
            Step(2);
        };
        if (!drainedAfterStart) drain();
        Tap("PvP");
        if (drainedAfterStart) {
            // The drain must wait until the search is running, or the check at the press would
            // stop the match instead of the one at the spend.
            ASSERT_TRUE(RunUntil([this] { return quick->IsMatching(); }, 1));
            drain();
        }
        ASSERT_TRUE(RunUntil([this] { return !ShownToasts().isEmpty(); }, 3));

        EXPECT_THAT(ShownToasts(), testing::ElementsAre(R"(Need 5 <sprite name="Enegry">)"));
        // Both checks show the same toast, so only the log line tells which of them stopped the
        // match.
        EXPECT_EQ(
            LogCapture::TakeLines(drainedAfterStart
                                      ? "PvP enter game cancelled: not enough server energy. Need=5 Current=2"
                                      : "PvP blocked: not enough server energy. Need=5 Current=2"),
            1);
        EXPECT_FALSE(quick->IsBusy());
        EXPECT_FALSE(Shown("Play_Matching"));
        EXPECT_EQ(energy.CurrentEnergy(), 2);
        // A match that lived on would be in its battle by now: 1 second for the bot and 2 before
        // entering are less than 5.
        RunFor(5);
        EXPECT_FALSE(InGame());
        EXPECT_FALSE(Rooms().InRoom());
    }
}

TEST_F(QuickMatch, AnEnergyCheckThatCannotReachTheServerSaysSo) {
    // At the press, and at the spend once an opponent is there.
    for (const bool atTheSpend : {false, true}) {
        SCOPED_TRACE(atTheSpend ? "at the spend" : "at the press");
        EnterLobby();
        NoBotForAWhile();
        const int energyBefore = ServerEnergy();
        // With enough energy for the price, a shortage cannot be what stops the match.
        ASSERT_GE(energyBefore, 5);
        if (!atTheSpend) http->isDown = true;
        Tap("PvP");
        if (atTheSpend) {
            ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
            // Goes down before the opponent arrives, because the spend follows at once when one is
            // taken. Rooms do not depend on this server, so the other client can still join.
            http->isDown = true;
            OtherJoinsQuickly();
        }
        ASSERT_TRUE(RunUntil([this] { return !ShownToasts().isEmpty(); }, 3));

        EXPECT_THAT(ShownToasts(), testing::ElementsAre("Can't reach the server"));
        EXPECT_EQ(LogCapture::TakeLines(atTheSpend ? "PvP enter game cancelled: energy server unreachable"
                                                   : "PvP blocked: energy server unreachable"),
                  1);
        // An unreachable server must not be reported as a shortage.
        EXPECT_EQ(LogCapture::TakeLines("not enough server energy"), 0);
        EXPECT_EQ(LogCapture::TakeWarnings("[Energy] Server request failed"), 1);
        EXPECT_EQ(ServerEnergy(), energyBefore) << "the meter keeps its value";
        EXPECT_FALSE(quick->IsBusy());
        EXPECT_FALSE(Shown("Play_Matching"));
        http->isDown = false;
        other.Disconnect();
        RunFor(3);
        EXPECT_FALSE(Rooms().InRoom());
    }
}

TEST_F(QuickMatch, ADisconnectDuringTheRequestSendsItAgainOnReconnect) {
    NoBotForAWhile();
    Tap("PvP");
    // Waits for the request's own log line, so that the connection drops after the request was
    // sent and before a room was entered.
    ASSERT_TRUE(RunUntil([] { return LogCapture::TakeLines("JoinRandomOrCreateRoom quick") == 1; }, 5));
    realtime->isDown = true;
    RunFor(1);
    EXPECT_GT(LogCapture::TakeLines("Disconnected. Cause=Timeout"), 0);
    realtime->isDown = false;

    const double back = RunUntil([] { return Rooms().InRoom(); }, 10).value();
    EXPECT_LT(back, 4) << "long before the watchdog would have freed the request";
    EXPECT_EQ(LogCapture::TakeLines("PvP matchmaking skipped"), 0);
    EXPECT_TRUE(quick->IsMatching());
}

TEST_F(QuickMatch, TheCloseButtonGivesUpTheSearchAndItsRoom) {
    NoBotForAWhile();
    Tap("PvP");
    ASSERT_TRUE(RunUntil([] { return Rooms().InRoom(); }, 5));
    Tap("Play_MatchingClose");
    EXPECT_FALSE(Shown("Play_Matching"));
    // The popup closes with the press itself; leaving the room and closing the connection take
    // some frames more.
    RunFor(1);
    EXPECT_FALSE(Rooms().IsConnected()) << "the room is left and the idle connection closed";
    EXPECT_FALSE(quick->IsBusy());
}

TEST_F(QuickMatch, ABotLeavesTheRoomAndAnyRoomJoinedLate) {
    // Keeps the lobby open long enough for the late join: the waits below add up to at most 1 + 2
    // + 2 = 5 seconds, well before the battle comes at 10.
    quick->enterGameDelay = 10;
    http->hold = "bot_opponent";
    Tap("PvP");
    ASSERT_TRUE(RunUntil([this] { return http->Count("bot_opponent") == 1; }, 11));
    ASSERT_TRUE(Rooms().InRoom());
    http->Release();
    ASSERT_TRUE(RunUntil([] { return !Rooms().IsConnected(); }, 1)) << "left, then idle";
    EXPECT_EQ(app.settings.GetInt("MatchOpponentIsBot"), 1);

    // As the answer to a request that was still on its way when the bot came.
    Rooms().ConnectUsingSettings();
    ASSERT_TRUE(RunUntil([] { return Rooms().CurrentState() == RoomClient::State::OnMasterServer; }, 2));
    Rooms().JoinRandomOrCreateRoom(QuickFilter, QuickRoom);
    ASSERT_TRUE(RunUntil([] { return !Rooms().IsConnected(); }, 2));
    EXPECT_EQ(LogCapture::TakeLines("Leaving quick room joined after the bot was taken"), 1);
    // Leaving the late room must not cost the player the bot battle.
    EXPECT_TRUE(RunUntil([this] { return InGame(); }, 10));
}

TEST_F(QuickMatch, ABannedPlayerStartsNoMatch) {
    // The leaderboard's replies store the server's ban status, so they have to be in before the
    // test sets its own, or they would overwrite it.
    Settle();
    MatchPlayerData::SavePlayerBandStatus(true);
    // Forgets the requests of the lobby's start, so that the count below covers only what the
    // presses send.
    http->sent.clear();
    Tap("PvP");
    Tap("FriendBattle");
    RunFor(1);
    EXPECT_EQ(LogCapture::TakeLines("PvP blocked: account banned"), 1);
    EXPECT_EQ(LogCapture::TakeLines("Friend blocked: account banned"), 1);
    EXPECT_EQ(http->Count("energy"), 0);
    EXPECT_FALSE(Shown("Play_Matching"));
    EXPECT_FALSE(Shown("FriendBattlePopup"));
    EXPECT_TRUE(ShownToasts().isEmpty());
    // Goes round the button and its popup: the ban has to hold in the manager as well.
    friends->StartCreateRoom();
    EXPECT_FALSE(friends->IsFriendBattleActive());
}

}  // namespace
}  // namespace kestrun
