// Plays a battle with made-up barks and saves a picture of each screen into the given folder.

#include <QImage>

#include "app/startup.h"
#include "battle/detector/bark_mic_detector.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "community/chat/chat_time.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/player/match_player_data.h"
#include "engine/ui/graphic.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "services/ads/house_ads.h"
#include "services/device/permissions.h"
#include "support/headless.h"
#include "support/test_game.h"

int main(int argc, char** argv) {
    using namespace kestrun;
    if (argc != 2) qFatal("Usage: kestrun-screenshots FOLDER");
    const QString folder = argv[1];
    const Headless headless(argc, argv);

    TestGame game;
    // Our own ads, as the game shows them once the player has allowed them.
    game.app.Provide<AdNetwork>(std::make_shared<HouseAdNetwork>());
    game.app.Provide<ConsentService>(std::make_shared<HouseConsent>());
    game.app.settings.SetString(HouseConsent::ConsentKey, "granted");
    const auto shoot = [&](const QString& name) {
        const QString path = folder + "/" + name + ".png";
        if (!game.app.stage.grabWindow().save(path)) qFatal("Cannot write %s", qPrintable(path));
    };
    MatchPlayerData::SavePlayerName("Biscuit");
    MatchPlayerData::SavePlayerScore(1190);
    // The server knows the same score, which the lobby takes from it, and a few who support the game.
    Api& server = game.http->server;
    const std::string biscuit = MatchPlayerData::PlayerUid().toStdString();
    server.players.Add({biscuit, "Biscuit", "avatar_01"}, 0);
    server.database.Run("UPDATE players SET score = 1190 WHERE player_uid = ?", biscuit);
    const auto supporter = [&](int i, const char* name, const char* avatar, int score, double usd) {
        const std::string uid = QString("%1").arg(i, 32, 16, QChar('0')).toStdString();
        server.players.Add({uid, name, avatar}, 0);
        server.database.Run("UPDATE players SET score = ? WHERE player_uid = ?", score, uid);
        server.settings.supporters.push_back({uid, usd, ""});
    };
    supporter(1, "Rosie", "avatar_05", 2410, 50);
    supporter(2, "Bruno the Extraordinarily Loud Bulldog of the North", "avatar_04", 880, 24.5);
    supporter(3, "Mali", "avatar_08", 360, 10);
    supporter(4, "Jiwoo", "avatar_02", 95, 5);
    server.settings.supporters.push_back({biscuit, 3, ""});
    game.app.settings.SetString(LobbyPhotonChatManager::DynamicLanguagePrefsKey, "th");
    StartGame(game.app);
    // Until the chat's history has come.
    game.RunFor(0.5);

    // What others write comes over the realtime channel.
    auto& chat = game.Named<LobbyPhotonChatManager>("LobbyChat");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList senders;
    QList<ChatMessage> messages;
    const auto write = [&](const QString& name, const QString& avatar, const QString& text, int minutesAgo) {
        const QString uid = QString::number(senders.size()).repeated(32);
        senders << uid;
        messages << ChatPayloadMap{{"id", uid}, {"m", text},
                                   {"n", name}, {"a", avatar},
                                   {"u", uid},  {"t", ChatTime::RoundTrip(now.addSecs(-60LL * minutesAgo))}};
    };
    write("Mali", "avatar_05", "สวัสดีครับ ใครอยากสู้บ้าง? 🐶", 12);
    write("Jiwoo", "avatar_02", "안녕하세요! 오늘 세 번 이겼어요 🏆", 9);
    write("Aarav", "avatar_07", "नमस्ते दोस्तों, कौन भौंकने के लिए तैयार है?", 6);
    write("Bruno the Extraordinarily Loud Bulldog of the North", "avatar_04",
          "Short barks win. Long howls lose, every single time, trust me on this one 🐕", 3);
    write("Hana", "avatar_03", "Let's go! 🔥🔥", 1);
    chat.OnSharedPhotonChatMessages(chat.ChannelName(), senders, messages);
    game.Step();
    BattleWinAnnouncementManager::EnsureInstance().OnSharedPhotonChatMessages(
        BattleWinAnnouncementManager::AnnouncementChannel, {"Rosie"},
        {ChatPayloadMap{{"type", "battle_win"},
                        {"id", "1"},
                        {"tk", "battle_win.template_01"},
                        {"w", "Rosie"},
                        {"l", "Max"}}});
    game.RunUntil([&] { return game.Named("BattleWinText").AnchoredPosition().x() < 60; });
    shoot("lobby");

    game.RunFor(2.5);
    game.Tap("OpenChat");
    game.Step(3);
    shoot("chat");
    game.Tap("ChatPopupClose");
    game.Step();

    game.Tap("OpenLeaderboard");
    game.Step(3);
    shoot("leaderboard");
    game.Tap("LeaderboardPopupClose");
    game.Tap("OpenSupporters");
    game.Step(3);
    shoot("supporters");
    game.Tap("SupportersPopupClose");
    game.Step();

    game.app.settings.SetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission),
                                "allow");
    game.Tap("PvP");
    // Until the toast has gone, and before a bot comes.
    game.RunFor(3.5);
    shoot("matching");
    game.Tap("Play_MatchingClose");
    game.Step();

    const BotOpponentProfile bot({}, "Bruno", 1210, "avatar_02", 45);
    MatchPlayerData::SaveBotOpponent(&bot);
    game.app.scenes.Load("Game");
    game.RunFor(2.5);
    shoot("countdown");

    game.RunFor(3);
    game.microphone->sound = NoiseBursts();
    game.RunFor(0.4);
    // A moment at which both dogs bark.
    game.RunUntil([&] {
        return game.Named<Graphic>("PanelGlow").Color().alphaF() > 0.3f &&
               game.Named<BarkMicDetector>("Battle").BarkPower() > 0.6f;
    });
    shoot("fight");

    game.RunUntil([&] { return game.Named("ResultPopup").IsActive(); });
    shoot("result");
}
