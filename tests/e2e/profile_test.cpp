#include <QJsonDocument>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

// The middles of what the player taps, on the canvas.
constexpr QPointF LobbyAvatar{99, 267};
constexpr QPointF ProfilePencil{910, 585};
constexpr QPointF ProfileAvatar{260, 660};
constexpr QPointF NameField{540, 805};
// Left of the centred name, and left of the first cell's check mark: both white only in their popup.
constexpr QPointF NameFieldMargin{140, 805};
constexpr QPointF FirstCheckMark{277, 564};
constexpr QPointF NameConfirm{540, 1145};
constexpr QPointF SixthAvatar{435, 859};
constexpr QPointF AvatarConfirm{540, 1335};

/// A real window changes its name and avatar through the lobby, and the real server learns both.
class ProfileChanges : public testing::Test {
protected:
    ProfileChanges() { server.Start(); }

    void TearDown() override {
        if (HasFailure()) std::cout << "The player's log:\n" << game->Log().toStdString();
    }

    /// What the server tells anyone who opens the profile.
    QString OnServer(const char* field) const {
        const QString settings = ReadFile(game->folder.filePath("player/settings.json"));
        const std::string uid =
            QJsonDocument::fromJson(settings.toUtf8())["PlayerUid"].toString().toStdString();
        const std::string reply = RawHttp().Call("player_profile.php?player_uid=" + uid).body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply))["profile"][field].toString();
    }
    bool IsWhite(QPointF point) const { return game->Grab().pixelColor(point.toPoint()).lightness() > 245; }

    RealServer server;
    std::optional<DesktopGame> game;
};

TEST_F(ProfileChanges, ANewNameAndAvatarReachTheServer) {
    game.emplace(QStringList{"--server", server.Url()}, QStringList{"PULSE_SERVER=unix:/nonexistent"});
    ASSERT_TRUE(game->WaitForLine("Kestrun is running"));
    game->AllowAds();

    game->Tap(LobbyAvatar);
    ASSERT_TRUE(game->WaitForLine("[Leaderboard] Submit stats response:"));
    game->Tap(ProfilePencil);
    ASSERT_TRUE(WaitFor([&] { return IsWhite(NameFieldMargin); }, 10));
    game->Tap(NameField);
    game->Press("ctrl+a");
    game->Type("Captain Woofles 7");
    game->Tap(NameConfirm);
    EXPECT_TRUE(WaitFor([&] { return OnServer("player_name") == "Captain Woofles 7"; }, 20));

    game->Tap(ProfileAvatar);
    ASSERT_TRUE(WaitFor([&] { return IsWhite(FirstCheckMark); }, 10));
    game->Tap(SixthAvatar);
    game->Tap(AvatarConfirm);
    EXPECT_TRUE(WaitFor([&] { return OnServer("avatar_id") == "avatar_06"; }, 20));
}

}  // namespace
}  // namespace kestrun
