#include <QJsonDocument>
#include <QJsonObject>

#include <iostream>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"
#include "support/virtual_microphone.h"

namespace kestrun {
namespace {

using namespace canvas;

constexpr auto NewName = "Rex Newbie";
constexpr auto Greeting = "Hello yard";
constexpr auto PermissionLine = "PvP microphone permission";
constexpr auto LeaderboardLine = "[Leaderboard] Load response: ";

/// A first-time player in the real program, with an empty data folder, a microphone and only a pointer
/// and a keyboard; then the same player starting the program again.
class NewPlayer : public testing::Test, public VirtualMicrophone {
protected:
    NewPlayer() {
        server.Start();
        Start();
    }

    void TearDown() override {
        if (HasFailure() && game) std::cout << "The player's log:\n" << game->Log().toStdString();
    }

    QJsonObject Settings() const {
        return QJsonDocument::fromJson(ReadFile(game->folder.filePath("player/settings.json")).toUtf8())
            .object();
    }
    /// The player's own row of the last leaderboard that the lobby loaded.
    QJsonObject OwnRankingRow() const {
        const QString log = game->Log();
        const qsizetype from = log.lastIndexOf(LeaderboardLine) + qsizetype(strlen(LeaderboardLine));
        const QString reply = log.mid(from, log.indexOf('\n', from) - from);
        return QJsonDocument::fromJson(reply.toUtf8())["me"].toObject();
    }
    QColor ColourAt(QPointF point) const { return game->Grab().pixelColor(point.toPoint()); }
    bool IsGreen(QPointF point) const {
        const QColor colour = ColourAt(point);
        return colour.green() > 180 && colour.red() < 150 && colour.blue() < 150;
    }
    bool IsRed(QPointF point) const {
        const QColor colour = ColourAt(point);
        return colour.red() > 230 && colour.green() < 130 && colour.blue() < 130;
    }
    bool IsYellow(QPointF point) const {
        const QColor colour = ColourAt(point);
        return colour.red() > 240 && colour.green() > 200 && colour.blue() < 160;
    }
    /// The chat popup, up until its first message is seen on its white card.
    bool ShowsChatMessage() const {
        game->Tap(OpenChatButton);
        return WaitFor([&] { return game->IsWhiteAt(ChatInputField) && game->IsWhiteAt(FirstChatMessage); },
                       20);
    }
    void ExpectNoWarning() const { EXPECT_FALSE(game->Log().contains("warning")) << "in the log above"; }

    RealServer server;
    std::optional<DesktopGame> game;
};

TEST_F(NewPlayer, ComesInChatsWinsAgainstABotAndFindsItAllKeptNextTime) {
    game.emplace(QStringList{"--server", server.Url()});
    ASSERT_TRUE(game->WaitForLine("Kestrun is running"));

    // The ads question covers the lobby until it has an answer.
    ASSERT_TRUE(WaitFor([&] { return IsGreen(AllowAdsEdge); }));
    game->AllowAds();

    // A name of the player's own, through the profile's pencil.
    game->Tap(LobbyAvatar);
    ASSERT_TRUE(WaitFor([&] { return IsRed(CloseProfileEdge); }, 10));
    game->Tap(ProfilePencil);
    ASSERT_TRUE(WaitFor([&] { return game->IsWhiteAt(NameFieldMargin); }, 10));
    game->Tap(NameField);
    game->Press("ctrl+a");
    game->Type(NewName);
    game->Tap(NameConfirm);
    ASSERT_TRUE(WaitFor([&] { return Settings()["PlayerName"].toString() == NewName; }, 20));
    game->Tap(CloseProfileButton);

    // A message in the chat popup, seen there.
    ASSERT_TRUE(game->WaitForLine("[Photon] Realtime Chat subscribed: global"));
    game->Tap(OpenChatButton);
    ASSERT_TRUE(WaitFor([&] { return game->IsWhiteAt(ChatInputField); }, 10));
    EXPECT_FALSE(game->IsWhiteAt(FirstChatMessage)) << "an empty chat at first";
    game->Tap(ChatInputField);
    game->Type(Greeting);
    game->Press("Return");
    EXPECT_TRUE(WaitFor([&] { return game->IsWhiteAt(FirstChatMessage); }, 20));
    game->Tap(CloseChatButton);

    // A quick match that nobody else joins: a bot, beaten by barking.
    game->BeginMatch(PvpButton, PermissionLine);
    ASSERT_TRUE(game->WaitForLine("[Photon] Bot matched: "));
    ASSERT_TRUE(game->WaitForLine("[Photon] Loading Game scene vs bot", 1, 20));
    Play(NoiseBursts(100));
    ASSERT_TRUE(game->WaitForLine("[Leaderboard] Submit delta response", 1, 60));
    const int score = Settings()["PlayerScore"].toInt();
    EXPECT_GE(score, 10) << "a win";
    // The result popup, with its green way back.
    EXPECT_TRUE(WaitFor([&] { return IsGreen(BackToLobbyEdge); }, 20));
    game->ReturnToLobby();

    // The leaderboard has the player, with the name and the points.
    ASSERT_TRUE(game->WaitForLine(LeaderboardLine, 2));
    EXPECT_EQ(OwnRankingRow()["player_name"].toString(), NewName);
    EXPECT_EQ(OwnRankingRow()["score"].toInt(), score);
    game->Tap(LeaderboardButton);
    // The player's own row is the yellow one at the bottom.
    EXPECT_TRUE(WaitFor([&] { return IsYellow(OwnLeaderboardRow); }, 10));
    ExpectNoWarning();
    ASSERT_TRUE(game->Quit());

    // Again, on the same folder: no question, and the same player.
    game->Relaunch();
    ASSERT_TRUE(game->WaitForLine("Kestrun is running"));
    EXPECT_TRUE(game->WaitForLine("[AdMob] Mobile Ads initialized", 1, 20)) << "without being asked";
    ASSERT_TRUE(game->WaitForLine(LeaderboardLine));
    EXPECT_EQ(OwnRankingRow()["player_name"].toString(), NewName);
    EXPECT_EQ(OwnRankingRow()["score"].toInt(), score);
    EXPECT_EQ(Settings()["PlayerName"].toString(), NewName);
    EXPECT_EQ(Settings()["PlayerScore"].toInt(), score);
    EXPECT_EQ(Settings()["PlayerPvpMatches"].toInt(), 1);
    ASSERT_TRUE(game->WaitForLine("[Photon] Realtime Chat subscribed: global"));
    EXPECT_TRUE(ShowsChatMessage()) << "the chat's history";
    game->Tap(CloseChatButton);
    game->Tap(PvpButton);
    ASSERT_TRUE(game->WaitForLine(PermissionLine, 1, 20));
    EXPECT_TRUE(game->Log().contains(QString(PermissionLine) + ": True")) << "without being asked";
    ExpectNoWarning();
    EXPECT_TRUE(game->Quit());
}

}  // namespace
}  // namespace kestrun
