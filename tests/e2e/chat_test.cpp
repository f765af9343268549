#include <QJsonArray>
#include <QJsonDocument>

#include "game_test.h"
#include "support/desktop_game.h"
#include "support/headless.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

using namespace canvas;

constexpr auto SubscribedLine = "[Photon] Realtime Chat subscribed: global";

/// The lobby's chat between real windows on the real server, over the transport that the server's
/// operator chose.
class Chatting : public testing::TestWithParam<const char*> {
protected:
    Chatting() {
        WriteFile(server.folder.filePath("server.json"),
                  QString(R"({"chat_transport": "%1"})").arg(GetParam()).toUtf8());
        server.Start();
    }

    void TearDown() override {
        for (const auto& game : games) {
            if (HasFailure()) std::cout << "The log of a player:\n" << game->Log().toStdString();
        }
    }

    DesktopGame& StartPlayer() {
        DesktopGame& game = *games.emplace_back(std::make_unique<DesktopGame>(
            QStringList{"--server", server.Url()}, QStringList{"PULSE_SERVER=unix:/nonexistent"}));
        game.AllowAds();
        EXPECT_TRUE(game.WaitForLine(SubscribedLine));
        return game;
    }

    static void Say(const DesktopGame& game, const QString& text) {
        game.Tap(OpenChatButton);
        // The field is white once the popup is up.
        EXPECT_TRUE(WaitFor([&] { return game.IsWhiteAt(ChatInputField); }, 10));
        game.Tap(ChatInputField);
        game.Type(text);
        game.Press("Return");
        game.Tap(CloseChatButton);
    }

    /// What the mini chat shows, and how many rows: each is a white card.
    static std::pair<QImage, int> MiniChat(const DesktopGame& game) {
        const QImage shown = game.Grab().copy(40, 630, 820, 276);
        int rows = 0;
        int whiteRun = 0;
        for (int y = 0; y < shown.height(); ++y) {
            const QColor pixel = shown.pixelColor(780, y);
            whiteRun = pixel.lightness() > 245 ? whiteRun + 1 : 0;
            if (whiteRun == 20) ++rows;
        }
        return {shown, rows};
    }

    static bool WaitForRows(const DesktopGame& game, int rows) {
        return WaitFor([&] { return MiniChat(game).second == rows; }, 30);
    }

    /// Whether the lobby's ribbon shows a win: the winner in green, the loser in red.
    static bool ShowsAWin(const DesktopGame& game) {
        const QImage ribbon = game.Grab().copy(0, 1852, 1080, 68);
        bool green = false;
        bool red = false;
        for (int y = 0; y < ribbon.height(); y += 2) {
            for (int x = 0; x < ribbon.width(); x += 2) {
                const QColor pixel = ribbon.pixelColor(x, y);
                green = green || (pixel.green() > 180 && pixel.red() < 90 && pixel.blue() < 130);
                red = red || (pixel.red() > 220 && pixel.green() < 90 && pixel.blue() < 90);
            }
        }
        return green && red;
    }

    static QJsonArray History() {
        const std::string reply = RawHttp().Call("chat_messages_v3.php?limit=30&channel=global").body;
        return QJsonDocument::fromJson(QByteArray::fromStdString(reply))["messages"].toArray();
    }

    RealServer server;
    std::vector<std::unique_ptr<DesktopGame>> games;
};

TEST_P(Chatting, OneMessageReachesTheOthersOnceMaskedAndTheChatOutlivesARestart) {
    DesktopGame& ann = StartPlayer();
    DesktopGame& bob = StartPlayer();
    Say(ann, "สวัสดี shit नमस्ते 안녕");
    ASSERT_TRUE(WaitForRows(bob, 1));
    ASSERT_EQ(History().size(), 1);
    EXPECT_EQ(History()[0].toObject()["message"].toString(), "สวัสดี **** नमस्ते 안녕");

    DesktopGame& cat = StartPlayer();
    EXPECT_TRUE(WaitForRows(cat, 1)) << "a late joiner has the history";
    EXPECT_EQ(MiniChat(bob).second, 1) << "shown once";

    // A lost quick match: the bot's win is announced to everybody.
    ann.BeginMatch(PvpButton, "PvP microphone permission");
    ASSERT_TRUE(ann.WaitForLine("[Leaderboard] Submit delta response", 1, 90));
    EXPECT_TRUE(WaitFor([&] { return ShowsAWin(bob); }, 30)) << "the win runs across the ribbon";
    ann.ReturnToLobby();

    std::map<const DesktopGame*, int> subscriptions;
    for (DesktopGame* game : {&ann, &bob, &cat}) subscriptions[game] = game->Log().count(SubscribedLine);
    server.Stop(SIGTERM);
    server.Start();
    for (auto [game, before] : subscriptions) EXPECT_TRUE(game->WaitForLine(SubscribedLine, before + 1));
    Say(bob, "back again");
    EXPECT_TRUE(WaitForRows(cat, 2));
    const QImage before = MiniChat(bob).first;
    Say(cat, "ไทย 한국어 हिन्दी");
    EXPECT_TRUE(WaitFor([&] { return MiniChat(bob).first != before; }, 30));
    EXPECT_EQ(History().size(), 3);
}

INSTANTIATE_TEST_SUITE_P(OverEitherTransport, Chatting, testing::Values("photon", "websocket"));

}  // namespace
}  // namespace kestrun
