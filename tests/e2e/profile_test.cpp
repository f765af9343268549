/*
 * Starts a real server and a real game window, changes the player's name and avatar by taps and
 * keys, and checks the result from outside the game. The player's uid comes from the settings file
 * on disk, and raw HTTP calls with it show what the server holds. A second game starts only after
 * both changes, and has to meet the new name in a match.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

using namespace canvas;

/// A real window changes its name and avatar through the lobby; the real server learns both, and
/// another player meets them.
class ProfileChanges : public testing::Test {
protected:
    ProfileChanges() { server.Start(); }

    void TearDown() override {
        if (!HasFailure()) return;
        std::cout << "The player's log:\n" << game->Log().toStdString();
        if (other) std::cout << "The other player's log:\n" << other->Log().toStdString();
    }

    // Read from the file at each call, as the game writes it while it runs.
    std::string Uid() const {
        const QString settings = ReadFile(game->folder.filePath("player/settings.json"));
        return QJsonDocument::fromJson(settings.toUtf8())["PlayerUid"].toString().toStdString();
    }
    /// What the server tells anyone who opens the profile.
    QString OnServer(const char* field) const {
        // Asks over a connection of its own, so the answer is the server's and not something the
        // window remembers.
        const std::string reply = RawHttp().Call("player_profile.php?player_uid=" + Uid()).body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply))["profile"][field].toString();
    }
    /// The player's row as the leaderboard shows it to anyone.
    QJsonObject OnLeaderboard() const {
        const std::string reply = RawHttp().Call("leaderboard.php?limit=100").body;
        for (const QJsonValue row :
             QJsonDocument::fromJson(QByteArray::fromStdString(reply))["top"].toArray()) {
            if (row["player_uid"].toString().toStdString() == Uid()) return row.toObject();
        }
        // An absent player gives an empty object, whose fields read as empty strings and fail the
        // comparisons.
        return {};
    }

    // Declared before the games and therefore destroyed after them, so the server outlives both
    // clients.
    RealServer server;
    std::optional<DesktopGame> game;
    std::optional<DesktopGame> other;
};

TEST_F(ProfileChanges, ANewNameAndAvatarReachTheServerAndTheOtherPlayer) {
    // Points the sound client at a socket that doesn't exist, so this test doesn't depend on a
    // sound server.
    game.emplace(QStringList{"--server", server.Url()}, QStringList{"PULSE_SERVER=unix:/nonexistent"});
    ASSERT_TRUE(game->WaitForLine("Kestrun is running"));
    game->AllowAds();

    game->Tap(LobbyAvatar);
    ASSERT_TRUE(game->WaitForLine("[Leaderboard] Submit stats response:"));
    game->Tap(ProfilePencil);
    ASSERT_TRUE(WaitFor([&] { return game->IsWhiteAt(NameFieldMargin); }, 10));
    game->Tap(NameField);
    // Selects the old name, so that typing replaces it and doesn't add to it.
    game->Press("ctrl+a");
    game->Type("Captain Woofles 7");
    game->Tap(NameConfirm);
    EXPECT_TRUE(WaitFor([&] { return OnServer("player_name") == "Captain Woofles 7"; }, 20));

    game->Tap(ProfileAvatar);
    ASSERT_TRUE(WaitFor([&] { return game->IsWhiteAt(FirstCheckMark); }, 10));
    game->Tap(SixthAvatar);
    game->Tap(AvatarConfirm);
    // The profile is polled because the change travels from the window to the server on its own
    // time; the leaderboard below is then read once, without waiting.
    EXPECT_TRUE(WaitFor([&] { return OnServer("avatar_id") == "avatar_06"; }, 20));
    EXPECT_EQ(OnLeaderboard()["player_name"].toString(), "Captain Woofles 7");
    EXPECT_EQ(OnLeaderboard()["avatar_id"].toString(), "avatar_06");

    // Another player's lobby loads that leaderboard, and the quick match shows the new name on the card.
    other.emplace(QStringList{"--server", server.Url()}, QStringList{"PULSE_SERVER=unix:/nonexistent"});
    ASSERT_TRUE(other->WaitForLine("Kestrun is running"));
    other->AllowAds();
    ASSERT_TRUE(other->WaitForLine("[Leaderboard] Ranking popup loaded. Top count: "));
    game->Press("Escape");
    game->BeginMatch(PvpButton, "PvP microphone permission");
    other->BeginMatch(PvpButton, "PvP microphone permission");
    // The space after the name makes sure that it ends there, so a longer name would not match.
    EXPECT_TRUE(other->WaitForLine("Matched human opponent: Captain Woofles 7 "));
}

}  // namespace
}  // namespace kestrun
