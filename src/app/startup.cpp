/*
 * Brings the game up in a fixed order: scene names, font fallbacks, connections between layers, a
 * first group of services, the lobby scene, then a second group of services. StartGame is the
 * entry and calls the other two functions itself. The connections join signals of settings, idle
 * and banner objects to functions of higher layers, so that the lower layers need not know who
 * listens.
 */
#include "app/startup.h"

#include <QFont>
#include <QtQml/qqmlextensionplugin.h>

#include "battle/game_battle_manager.h"
#include "battle/voice/photon_friend_voice_manager.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "community/chat/photon_chat_online_reporter.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "core/realtime/photon_runtime_config_loader.h"
#include "core/runtime/game_frame_rate_manager.h"
#include "core/runtime/single_event_system_guard.h"
#include "core/scores/player_stats_tracker.h"
#include "core/settings/manager_setting.h"
#include "core/store/in_app_review_prompt_manager.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "economy/ads/ad_mob_consent_manager.h"
#include "economy/ads/battle_interstitial_ad_manager.h"
#include "economy/ads/game_banner_ad_manager.h"

// Statically linked QML modules need these imports: they refer to the plugins by symbol, so the
// linker keeps them and their types can be found at run time.
Q_IMPORT_QML_PLUGIN(Kestrun_AssetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_EnginePlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_ServicesPlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_CorePlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_EconomyPlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_CommunityPlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_BattlePlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_MatchmakingPlugin)
Q_IMPORT_QML_PLUGIN(Kestrun_AppPlugin)

namespace kestrun {

// The name is both the key for loading and the file name: "Sanh" becomes
// qrc:/qml/Kestrun/App/Sanh.qml.
void RegisterScenes(Application& app) {
    for (const QString name : {"Sanh", "Game"}) {
        app.scenes.Register(name, QUrl("qrc:/qml/Kestrun/App/" + name + ".qml"));
    }
}

// To be called once: a second call would connect everything again, and a signal would then run its
// handler twice. The sender doubles as the context object, so a connection lasts as long as its
// sender.
void ConnectLayers(Application& /*app*/) {
    SettingChanges& changes = ManagerSetting::Changes();
    QObject::connect(&changes, &SettingChanges::BattleWinNotificationsChanged, &changes,
                     &BattleWinAnnouncementManager::SetAnnouncementsEnabled);
    QObject::connect(&changes, &SettingChanges::SoundEnabledChanged, &changes,
                     &PhotonFriendVoiceManager::SetVoicePlaybackEnabled);
    // A lambda, because two places must follow the new mode: the friend voice is refreshed first,
    // then the battle's microphone mode.
    QObject::connect(&changes, &SettingChanges::BackupMicModeChanged, &changes, [] {
        PhotonFriendVoiceManager::RefreshAfterSettingsChanged();
        GameBattleManager::RefreshPhotonVoiceMicMode();
    });

    PhotonPunIdleDisconnect& idle = PhotonPunIdleDisconnect::Notices();
    QObject::connect(&idle, &PhotonPunIdleDisconnect::IdleDisconnecting, &idle,
                     &PhotonFriendVoiceManager::DisableVoice);

    BannerBlockerChanges& blockers = BannerAdPopupBlocker::Changes();
    QObject::connect(&blockers, &BannerBlockerChanges::BlockerAdded, &blockers,
                     &GameBannerAdManager::AddVisibilityBlocker);
    QObject::connect(&blockers, &BannerBlockerChanges::BlockerRemoved, &blockers,
                     &GameBannerAdManager::RemoveVisibilityBlocker);
}

void StartGame(Application& app) {
    RegisterScenes(app);
    // The system's own fallback draws some emoji from a black-and-white symbol font.
    // Its Myanmar letters stand as high as the other scripts' and fit the same lines.
    for (const char* family : {"Noto Sans", "Noto Sans Devanagari"})
        QFont::insertSubstitutions(family, {"Noto Color Emoji", "Noto Sans Myanmar UI"});
    // The display face has Latin letters only: the boldest of these faces draw the other scripts.
    QFont::insertSubstitutions("League Spartan",
                               {"Noto Sans", "Noto Sans Thai", "Noto Sans Myanmar", "Noto Sans Devanagari"});
    // Before the services start, so that a signal raised while they do already finds its handler.
    ConnectLayers(app);

    GameFrameRateManager::EnsureInstance();
    PhotonRuntimeConfigLoader::Bootstrap();
    PhotonPunIdleDisconnect::Bootstrap();
    AdMobConsentManager::Bootstrap();
    GameBannerAdManager::Bootstrap();
    BattleInterstitialAdManager::Bootstrap();

    // Finds the scene by name, so RegisterScenes must have run. Scene code that runs inside this
    // call cannot count on the services started below it.
    app.LoadFirstScene("Sanh");

    PlayerStatsTracker::EnsureInstance();
    InAppReviewPromptManager::EnsureInstance();
    SingleEventSystemGuard::EnsureInstance();
    PhotonChatOnlineReporter::Bootstrap();
}

}  // namespace kestrun
