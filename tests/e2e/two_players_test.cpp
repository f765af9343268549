#include <QJsonDocument>
#include <QRegularExpression>

#include <csignal>
#include <iostream>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/virtual_microphone.h"

namespace kestrun {
namespace {

using namespace canvas;

constexpr auto WinnerLine = "Battle result applied. WinnerActor=";

/// The real programs against each other on the real server. A player who barks does so into a
/// virtual microphone; the other hears nothing at all.
class TwoPlayers : public testing::Test, public VirtualMicrophone {
protected:
    TwoPlayers() {
        server.Start();
        Start();
    }

    void TearDown() override {
        for (const auto& game : games) {
            if (HasFailure()) std::cout << "The log of a player:\n" << game->Log().toStdString();
        }
    }

    DesktopGame& StartPlayer(bool hears, const QByteArray& settings = {}) {
        QStringList environment;
        if (!hears) environment << "PULSE_SERVER=unix:/nonexistent";
        DesktopGame& game = *games.emplace_back(
            std::make_unique<DesktopGame>(QStringList{"--server", server.Url()}, environment, settings));
        EXPECT_TRUE(game.WaitForLine("Kestrun is running"));
        game.AllowAds();
        return game;
    }

    /// Barks for as long as a battle can last, from its countdown on.
    void BarkOnceInBattle(const DesktopGame& game) {
        ASSERT_TRUE(game.WaitForLine("Battle duration"));
        Play(NoiseBursts(100));
    }

    static QString PlayerUid(const DesktopGame& game) {
        const QString settings = ReadFile(game.folder.filePath("player/settings.json"));
        return QJsonDocument::fromJson(settings.toUtf8())["PlayerUid"].toString();
    }

    /// As the server has it; -1 for a player that it does not know.
    static int ServerScore(const DesktopGame& game) {
        const std::string reply =
            RawHttp().Call("player_profile.php?player_uid=" + PlayerUid(game).toStdString()).body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply))["profile"]["score"].toInt(-1);
    }

    static int LocalScore(const DesktopGame& game) {
        const QString settings = ReadFile(game.folder.filePath("player/settings.json"));
        return QJsonDocument::fromJson(settings.toUtf8())["PlayerScore"].toInt();
    }

    /// The room's actor number of the winner that the game applied.
    static QString WinnerOf(const DesktopGame& game) {
        return QRegularExpression(QString(WinnerLine) + "(\\d+)").match(game.Log()).captured(1);
    }

    RealServer server;
    std::vector<std::unique_ptr<DesktopGame>> games;
};

TEST_F(TwoPlayers, MeetInAQuickMatchAndAgreeOnTheWinnerAndThePoints) {
    DesktopGame& silent = StartPlayer(false);
    DesktopGame& barking = StartPlayer(true);
    silent.BeginMatch(PvpButton, "PvP microphone permission");
    barking.BeginMatch(PvpButton, "PvP microphone permission");
    BarkOnceInBattle(barking);

    ASSERT_TRUE(silent.WaitForLine(WinnerLine) && barking.WaitForLine(WinnerLine));
    EXPECT_EQ(WinnerOf(silent), WinnerOf(barking));
    EXPECT_TRUE(barking.Log().contains("LocalWin=True"));
    EXPECT_TRUE(silent.Log().contains("LocalWin=False"));

    ASSERT_TRUE(barking.WaitForLine("[Leaderboard] Submit match result response"));
    // The loser's own end may come a moment after the winner's reply.
    EXPECT_TRUE(silent.WaitForLine("Winner will submit both score deltas", 1, 30));
    EXPECT_GT(LocalScore(barking), 0);
    EXPECT_EQ(ServerScore(barking), LocalScore(barking)) << "Points move once";
    EXPECT_EQ(ServerScore(silent), 0);
    for (DesktopGame* game : {&silent, &barking}) game->ReturnToLobby();
}

TEST_F(TwoPlayers, PlayAFriendBattleThatChangesNoPoints) {
    DesktopGame& host = StartPlayer(true);
    DesktopGame& guest = StartPlayer(false);
    host.BeginMatch(FriendButton, "Friend microphone permission");
    host.Tap(CreateRoomButton);
    // The number that the server drew, as the popup shows it.
    ASSERT_TRUE(host.WaitForLine("Friend created room "));
    const QString number = QRegularExpression("Friend created room (\\d{6})").match(host.Log()).captured(1);

    guest.BeginMatch(FriendButton, "Friend microphone permission");
    guest.Tap(JoinRoomButton);
    ASSERT_TRUE(guest.WaitForLine("Friend open join room popup"));
    guest.Tap(RoomNumberField);
    guest.Type(number);
    guest.Tap(EnterRoomButton);
    BarkOnceInBattle(host);

    ASSERT_TRUE(host.WaitForLine(WinnerLine) && guest.WaitForLine(WinnerLine));
    EXPECT_EQ(WinnerOf(host), WinnerOf(guest));
    EXPECT_TRUE(host.Log().contains("LocalWin=True"));
    EXPECT_EQ(LocalScore(host), 0);
    EXPECT_FALSE(host.Log().contains("Submit match result") || host.Log().contains("Submit delta"));
    for (DesktopGame* game : {&host, &guest}) game->ReturnToLobby();
}

TEST_F(TwoPlayers, ALonePlayerMeetsABotAndLoses) {
    DesktopGame& alone = StartPlayer(false);
    alone.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(alone.WaitForLine("Bot matched: "));
    ASSERT_TRUE(alone.WaitForLine("[Leaderboard] Submit delta response", 1, 90));
    EXPECT_EQ(ServerScore(alone), 0);
    alone.ReturnToLobby();
}

TEST_F(TwoPlayers, TheOneLeftWhenTheOtherIsKilledEndsTheBattle) {
    DesktopGame& staying = StartPlayer(false);
    DesktopGame& killed = StartPlayer(false);
    staying.BeginMatch(PvpButton, "PvP microphone permission");
    killed.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(staying.WaitForLine("Battle duration"));
    // Past the countdown, into a battle that nobody can win yet.
    ASSERT_FALSE(staying.WaitForLine(WinnerLine, 1, 8));
    killed.Signal(SIGKILL);

    ASSERT_TRUE(staying.WaitForLine("Opponent left during battle. Freezing result by current bar.", 1, 30));
    ASSERT_TRUE(staying.WaitForLine(WinnerLine));
    staying.ReturnToLobby();
}

TEST_F(TwoPlayers, AKilledPlayerIsToldOnceOfTheForfeitThatTheOtherChargedMeanwhile) {
    // A player with points to lose, from a bot battle's win that its game sent as a game does.
    const std::string uid = NumberedUid(71), key = NumberedUid(72);
    const auto post = [&](const std::string& endpoint, const std::string& fields) {
        return RawHttp().Call(
            endpoint, R"({"player_uid":")" + uid + R"(","player_key":")" + key + "\"," + fields + "}");
    };
    post("energy_v2.php", R"("action":"spend","amount":5)");
    RawHttp().Call("bot_opponent.php?player_score=0&player_uid=" + uid);
    post("submit_score.php", R"("player_name":"Leaver","score_delta":20,"score_update_mode":"delta")");
    const QByteArray settings = QString(R"({"PlayerUid":"%1","PlayerKey":"%2","PlayerScore":20})")
                                    .arg(QString::fromStdString(uid), QString::fromStdString(key))
                                    .toUtf8();
    DesktopGame& leaving = StartPlayer(false, settings);
    DesktopGame& staying = StartPlayer(false);
    ASSERT_EQ(ServerScore(leaving), 20);

    leaving.BeginMatch(PvpButton, "PvP microphone permission");
    staying.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(leaving.WaitForLine("Battle duration") && staying.WaitForLine("Battle duration"));
    // Past the countdown, into a battle that nobody can win yet.
    ASSERT_FALSE(staying.WaitForLine(WinnerLine, 1, 8));
    leaving.Signal(SIGKILL);
    // The one who stays wins by the bar, and its result charges the one who left.
    ASSERT_TRUE(staying.WaitForLine("[Leaderboard] Submit match result response", 1, 60));
    const int charged = 20 - ServerScore(leaving);
    ASSERT_GT(charged, 0);
    EXPECT_EQ(LocalScore(leaving), 20) << "the game saw nothing of it";

    constexpr auto ToldLine = "where no result showed it";
    EXPECT_FALSE(leaving.Log().contains(ToldLine));
    leaving.Relaunch();
    EXPECT_TRUE(leaving.WaitForLine(QString("[Leaderboard] The score moved by -%1 %2, to %3")
                                        .arg(charged)
                                        .arg(ToldLine)
                                        .arg(20 - charged)));
    EXPECT_EQ(LocalScore(leaving), 20 - charged);
    // Once: the next start has nothing to tell.
    EXPECT_TRUE(leaving.Quit());
    leaving.Relaunch();
    ASSERT_TRUE(leaving.WaitForLine("[Leaderboard] Submit stats response", 2));
    ASSERT_TRUE(leaving.WaitForLine("[Leaderboard] Load response"));
    EXPECT_FALSE(leaving.Log().contains(ToldLine));
    staying.ReturnToLobby();
}

TEST_F(TwoPlayers, AGuestWhoseMasterIsMinimisedWhileEnteringIsBackInTheLobbyAndPlaysAgain) {
    DesktopGame& master = StartPlayer(false);
    DesktopGame& guest = StartPlayer(false);
    // The first makes the room, and so is its master. Minimised while it waits there, it still hears the
    // room, takes the guest and so begins to enter, but has no frame to spend energy or to count its delay.
    master.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(master.WaitForLine("[Photon] Joined room "));
    ASSERT_TRUE(master.Minimise());
    guest.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(master.WaitForLine("[Photon] Matched human opponent: "));

    ASSERT_TRUE(guest.WaitForLine("[Photon] PvP non-master waiting for synced Game scene"));
    // Three periods of the fallback, with room to spare.
    EXPECT_TRUE(guest.WaitForLine(
        "PvP scene sync fallback: master never loaded the battle, leaving the room.", 1, 18 + 10));
    EXPECT_TRUE(guest.WaitForLine("[Photon] Left room"));
    EXPECT_FALSE(master.Log().contains("PvP master loading Game scene")) << "the master did not go on";
    EXPECT_FALSE(guest.Log().contains("Battle duration")) << "no battle for the guest";

    // The master comes back, plays alone and writes itself the winner; the guest who left loses nothing,
    // as the battle counts for nobody: the master is told so, and neither side's points move.
    ASSERT_TRUE(master.Restore());
    EXPECT_TRUE(master.WaitForLine("[Photon] Battle result applied. WinnerActor=1 LocalWin=True", 1, 90));
    EXPECT_TRUE(master.WaitForLine("score unchanged: no such battle", 1, 30));
    EXPECT_EQ(ServerScore(master), 0);
    EXPECT_EQ(ServerScore(guest), 0);
    EXPECT_FALSE(guest.Log().contains("Battle duration"));

    // Shunned for a while, the master no longer holds the guest's next match.
    guest.Tap(PvpButton);
    EXPECT_TRUE(guest.WaitForLine("[Photon] PvP start matching", 2, 20));
    EXPECT_TRUE(guest.WaitForLine("[Photon] Bot matched: ", 1, 60));
    EXPECT_TRUE(guest.WaitForLine("[Scene] Game drawn", 1, 30));
}

TEST_F(TwoPlayers, BothFindTheWayBackWhenTheServerIsKilledMidFight) {
    DesktopGame& first = StartPlayer(false);
    DesktopGame& second = StartPlayer(false);
    first.BeginMatch(PvpButton, "PvP microphone permission");
    second.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(first.WaitForLine("Battle duration") && second.WaitForLine("Battle duration"));
    // Past the countdown, into a battle that nobody can win yet.
    ASSERT_FALSE(first.WaitForLine(WinnerLine, 1, 6));
    EXPECT_FALSE(server.Stop(SIGKILL)) << "killed";

    // Neither wins a battle whose room went away: each says so, and goes back to a lobby that starts a
    // match again.
    for (DesktopGame* game : {&first, &second}) {
        EXPECT_TRUE(game->WaitForLine("does not count", 1, 60));
        EXPECT_TRUE(
            WaitFor([game] { return game->Grab().pixelColor(BackToLobbyEdge.toPoint()).green() > 180; }, 60));
        EXPECT_FALSE(game->Log().contains(WinnerLine));
        EXPECT_EQ(LocalScore(*game), 0);
        game->ReturnToLobby();
    }
    server.Start();
    for (DesktopGame* game : {&first, &second}) {
        EXPECT_EQ(ServerScore(*game), 0) << "the server agrees";
        EXPECT_FALSE(game->Log().contains("Submit match result") || game->Log().contains("Submit delta"));
        game->Tap(PvpButton);
        EXPECT_TRUE(game->WaitForLine("[Photon] PvP start matching", 2, 20));
        EXPECT_TRUE(game->WaitForLine("[Photon] Joined room ", 2, 30));
    }
}

}  // namespace
}  // namespace kestrun
