// Plays through every screen with made-up barks, saves a picture of each into the given folder, and
// names each text of ours that does not fit its place there.

#include <QDir>
#include <QImage>

#include "app/startup.h"
#include "battle/detector/bark_mic_detector.h"
#include "battle/game_battle_manager.h"
#include "battle/game_result_ui.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "community/chat/chat_time.h"
#include "community/chat/lobby_photon_chat_manager.h"
#include "core/player/match_player_data.h"
#include "core/text/localization_language_selector_ui.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/popup_closer.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "services/ads/house_ads.h"
#include "services/device/permissions.h"
#include "support/headless.h"
#include "support/test_game.h"
#include "text_fit.h"

// Runs one game in one continuous session against a test server and a made-up microphone. Player,
// server and settings are filled first, then the game starts, and each section taps its way from
// the screen that the section before left open, so sections cannot be reordered freely. Every
// picture goes through `shoot`, which also checks the texts on show and counts the misfits that
// decide the exit code.
int main(int argc, char** argv) {
    using namespace kestrun;
    // `QCoreApplication::arguments()` needs an application object, so this has to come before it.
    const Headless headless(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    QString language = "en";
    // Taking out both words lets the option stand before or after the folder: "--language de
    // shots" leaves just "shots". An option at the end without its code stays in, so "shots
    // --language" ends at the usage message.
    if (const auto at = args.indexOf("--language"); at >= 0 && at + 1 < args.size()) {
        language = args[at + 1];
        args.remove(at, 2);
    }
    if (args.size() != 1) qFatal("Usage: kestrun-screenshots FOLDER [--language CODE]");
    const QString folder = args[0];
    if (!QDir().mkpath(folder)) qFatal("Cannot make %s", qPrintable(folder));

    TestGame game;
    // The game as it runs on this desktop, which has no store to rate it in.
    game.store->platform = AppStore::Platform::Desktop;
    // Our own ads, as the game shows them once the player has allowed them.
    auto houseAds = std::make_shared<HouseAdNetwork>();
    game.app.Provide<AdNetwork>(houseAds);
    game.app.Provide<ConsentService>(std::make_shared<HouseConsent>());
    int misfits = 0;
    const auto shoot = [&](const QString& name) {
        const QString path = folder + "/" + name + ".png";
        if (!game.app.stage.grabWindow().save(path)) qFatal("Cannot write %s", qPrintable(path));
        // The check walks the same item tree that was just grabbed and skips hidden items, so a
        // text is judged only on screens that show it. One that misfits on two screens counts
        // twice.
        for (const QString& line :
             TextsThatDoNotFit(*game.app.stage.contentItem(), game.app.stage.CanvasScale())) {
            std::printf("%s: %s: %s\n", qPrintable(language), qPrintable(name), qPrintable(line));
            // `qFatal` aborts without flushing stdout, which would lose lines already found when
            // the output goes to a pipe.
            std::fflush(stdout);
            ++misfits;
        }
    };
    const auto close = [&] {
        PopupCloser::PressEscape();
        game.Step(3);
    };
    const auto type = [&](const QString& field, const QString& text) {
        game.Named<InputField>(field).SetText(text);
        game.Step();
    };

    // Name and score are saved before `StartGame`, so the game starts with a known player.
    MatchPlayerData::SavePlayerName("Biscuit");
    MatchPlayerData::SavePlayerScore(1190);
    // The server knows the same score, which the lobby takes from it, and a few who support the game.
    Api& server = game.http->server;
    // Players who joined a few weeks ago.
    const qint64 joined = QDateTime::currentSecsSinceEpoch() - qint64{40} * 24 * 3600;
    const std::string biscuit = MatchPlayerData::PlayerUid().toStdString();
    server.players.Add({biscuit, "Biscuit", "avatar_01"}, joined);
    // `Add` is given no score, so it is set afterwards. The row must exist by then, as an UPDATE
    // that matches nothing changes nothing.
    server.database.Run("UPDATE players SET score = 1190 WHERE player_uid = ?", biscuit);
    const auto supporter = [&](int i, const char* name, const char* avatar, int score, double usd) {
        // Pads the number to 32 hex digits: 1 becomes 31 zeros and a 1. Each supporter needs a
        // different `i`.
        const std::string uid = QString("%1").arg(i, 32, 16, QChar('0')).toStdString();
        server.players.Add({uid, name, avatar}, joined);
        server.database.Run("UPDATE players SET score = ? WHERE player_uid = ?", score, uid);
        server.settings.supporters.push_back({uid, usd, ""});
    };
    supporter(1, "Rosie", "avatar_05", 2410, 50);
    // A very long name shows how rows cope with it. The fit check passes over names that come
    // isolated as player text, so for those only the picture tells.
    supporter(2, "Bruno the Extraordinarily Loud Bulldog of the North", "avatar_04", 880, 24.5);
    supporter(3, "Mali", "avatar_08", 360, 10);
    supporter(4, "Jiwoo", "avatar_02", 95, 5);
    // The player is a supporter too, so the list also holds an entry of their own.
    server.settings.supporters.push_back({biscuit, 3, ""});
    game.app.settings.SetString(LobbyPhotonChatManager::DynamicLanguagePrefsKey, "th");
    game.app.settings.SetString(LocalizationLanguageSelectorUI::SelectedLocaleKey, language);
    StartGame(game.app);
    game.RunUntil([&] { return game.app.scenes.FindByName("AllowAds"); }, 5);
    shoot("consent");
    game.Tap("AllowAds");
    // Until the chat's history and the banner have come.
    game.RunFor(1);

    // What others write comes over the realtime channel.
    auto& chat = game.Named<LobbyPhotonChatManager>("LobbyChat");
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QStringList senders;
    QList<ChatMessage> messages;
    // Only collects. Senders and messages must grow together, since the chat gets them as two
    // parallel lists in one call below.
    const auto write = [&](const QString& name, const QString& avatar, const QString& text, int minutesAgo) {
        // The count so far, repeated: the first sender is 32 zeros, the second 32 ones. This gives
        // 32 characters for ten senders at most; an eleventh would get "10" 32 times. Mali here is
        // thus another player than the supporter of that name.
        const QString uid = QString::number(senders.size()).repeated(32);
        senders << uid;
        messages << ChatPayloadMap{{"id", uid}, {"m", text},
                                   {"n", name}, {"a", avatar},
                                   {"u", uid},  {"t", ChatTime::RoundTrip(now.addSecs(-60LL * minutesAgo))}};
    };
    // Written oldest first, from 12 minutes ago to 1, and in several scripts so that the picture
    // shows how each is drawn.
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
    // All messages above went to a single channel, which leaves this tab empty.
    game.Tap("ChatTab1");
    game.Step(3);
    shoot("chat_empty");
    game.Tap("ChatMoreLanguages");
    game.Step(3);
    shoot("chat_languages");
    // Once for the language list and once for the chat beneath it. Later sections likewise close
    // once for each popup still open, to get back to the lobby.
    close();
    close();

    game.Tap("OpenLeaderboard");
    game.Step(3);
    shoot("leaderboard");
    close();
    game.Tap("OpenSupporters");
    game.Step(3);
    shoot("supporters");
    close();

    game.Tap("LobbyAvatar");
    game.Step(3);
    shoot("profile");
    game.Tap("ProfileChangeName");
    game.Step(3);
    shoot("name_change");
    // A name that is refused, for the picture of the error. One close then leads back to the
    // profile, where the avatar is tapped next.
    type("NameInput", "!!");
    game.Tap("NameConfirm");
    game.Step(3);
    shoot("name_invalid");
    close();
    game.Tap("ProfileAvatar");
    game.Step(3);
    shoot("avatar");
    close();
    close();

    game.Tap("OpenSettings");
    game.Step(3);
    shoot("settings");
    game.Tap("LanguageButton");
    game.Step(3);
    shoot("languages");
    close();
    close();

    game.Tap("WatchAd");
    game.RunUntil([&] { return game.app.scenes.FindByName("HouseAd"); }, 5);
    game.Step(3);
    shoot("ad");
    // The reward shows only after the ad has run for a while, so the ad is closed after this wait
    // and not before.
    game.RunUntil([&] { return game.Named("HouseAdReward").IsActive(); }, 10);
    game.Step(3);
    shoot("ad_watched");
    game.Tap("HouseAdClose");
    game.Step(10);
    shoot("ad_closed");
    game.RunFor(3);

    game.Tap("PvP");
    game.RunUntil([&] { return game.app.scenes.FindByName("Allow"); }, 5);
    shoot("permission");
    game.Tap("Allow");
    // Until the toast has gone, and before a bot comes.
    game.RunFor(3.5);
    shoot("matching");
    // Leaves before an opponent is found, so that no battle starts and the next tap finds the
    // lobby.
    game.Tap("Play_MatchingClose");
    game.Step();

    game.Tap("FriendBattle");
    game.Step(3);
    shoot("friends");
    game.Tap("JoinRoom");
    game.Step(3);
    shoot("join_room");
    // No room has been made in this session, so joining fails and brings the toast that the next
    // picture needs.
    type("RoomIdInput", "123456");
    game.Tap("EnterRoom");
    game.RunUntil([&] { return game.app.scenes.FindByName("Toast"); }, 10);
    game.Step(10);
    shoot("join_room_failed");
    close();
    game.RunFor(3);

    game.Tap("FriendBattle");
    game.Step(3);
    game.Tap("CreateRoom");
    game.RunFor(2);
    shoot("create_room");
    close();
    game.RunFor(3);

    // A fixed opponent, saved before the scene loads, takes the place of matchmaking. It is saved
    // again before the second battle.
    const BotOpponentProfile bot({}, "Bruno", 1210, "avatar_02", 45);
    MatchPlayerData::SaveBotOpponent(&bot);
    game.app.scenes.Load("Game");
    game.RunFor(2.5);
    shoot("countdown");

    game.RunFor(3);
    // The noise starts 5.5 seconds after the scene is loaded, well after the picture of the
    // countdown.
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

    // A friend's battle changes no points.
    auto& result = *game.app.scenes.Find<GameResultUI>();
    result.Show({true, "Biscuit", "Jiwoo", 0, 0, 1206, 95, 64, 36},
                game.app.scenes.Find<GameBattleManager>()->rankConfig);
    game.Step(3);
    shoot("result_friend");

    // Again, with a microphone that hears nothing at all.
    game.microphone->sound = {};
    MatchPlayerData::SaveBotOpponent(&bot);
    game.app.scenes.Load("Game");
    game.RunUntil([&] { return game.Named("Timer").IsActive(); }, 10);
    game.RunFor(4);
    shoot("fight_no_microphone");
    game.RunUntil([&] { return game.Named("ResultPopup").IsActive(); });
    shoot("result_lost");

    // A server that wants a newer game.
    server.settings.min_version_code = 1 << 30;
    game.app.scenes.Load("Sanh");
    game.RunUntil(
        [&] {
            const GameObject* popup = game.app.scenes.FindByName("UpdatePopup");
            // The popup may not exist yet, or exist but still be hidden; both mean waiting on.
            return popup && popup->IsActive();
        },
        10);
    game.Step(3);
    shoot("update");

    // Misfits do not stop the run: all pictures are saved first, and the exit code then tells
    // whether any text failed.
    return misfits ? 1 : 0;
}
