#pragma once

#include "app/startup.h"
#include "community/rankings/ranking_popup_ui.h"
#include "engine/ui/label.h"
#include "game_test.h"
#include "matchmaking/friend/friend_battle_manager.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "matchmaking/quick/pvp_matchmaking_manager.h"
#include "services/device/permissions.h"
#include "services/realtime/realtime_settings.h"

namespace kestrun {

/// What a quick match looks for, and the rooms that the two kinds of match make.
inline const Properties QuickFilter{{"matchType", std::string("quick")}};
inline const rooms::RoomOptions QuickRoom{.maxPlayers = 2, .properties = QuickFilter};
inline const rooms::RoomOptions FriendRoom{
    .maxPlayers = 2, .isVisible = false, .properties = {{"matchType", std::string("friend")}}};

/// Another player's client, which sees what the room asks of it.
class MatchPeer : public RoomClient {
public:
    using RoomClient::RoomClient;

    bool ConnectLikeTheGame() {
        const RealtimeSettings& settings = RealtimeSettings::Current();
        return Connect({settings.appIdRealtime.toStdString(), settings.fixedRegion.toStdString(),
                        settings.appVersion.toStdString()});
    }
    void PublishIdentity(const QString& uid, const QString& name, int score, const QString& avatarId) {
        SetLocalPlayerProperties({{"uid", uid.toStdString()},
                                  {"name", name.toStdString()},
                                  {"score", score},
                                  {"avatarId", avatarId.toStdString()},
                                  {"battleRulesVersion", 3}});
    }
    /// What the game's master client does on entering the battle.
    void LoadSceneForRoom(const QString& name) { SendInRoom(rooms::LoadScene{name.toStdString()}); }

    /// The scene that the room's master has loaded for everyone.
    QString loadedScene;

protected:
    void OnMasterLoadsScene(const QString& name) override { loadedScene = name; }
};

/// The real lobby, with a second player at hand.
class LobbyTest : public GameTest {
protected:
    LobbyTest() {
        QObject::connect(&app, &Application::BetweenFrames, &other, &RoomClient::Service);
        StartGame(app);
        Step();
        FindManagers();
    }

    /// Afresh, as after a battle.
    void EnterLobby() {
        app.scenes.Load("Sanh");
        Step(2);
        FindManagers();
        Settle();
    }
    /// Until the lobby has its leaderboard, whose replies store the server's score and ban.
    void Settle() {
        auto& rankings = Named<RankingPopupUI>("Rankings");
        RunUntil([&rankings] { return !rankings.IsLoading(); }, 1);
    }
    void FindManagers() {
        quick = &Named<PvpMatchmakingManager>("Matchmaking");
        friends = &Named<FriendBattleManager>("Matchmaking");
    }

    void AnswerMicrophone(const QString& stored) {
        app.settings.SetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission), stored);
    }

    bool InGame() const { return app.scenes.ActiveName() == "Game"; }
    bool Shown(const QString& name) { return Named(name).IsActiveInHierarchy(); }
    QString TextOf(const QString& name) { return Named<Label>(name).Text(); }

    MatchPeer other{*realtime, RealtimeService::Rooms};
    PvpMatchmakingManager* quick = nullptr;
    FriendBattleManager* friends = nullptr;
};

}  // namespace kestrun
