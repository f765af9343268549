#pragma once

#include "app/startup.h"
#include "battle/game_battle_manager.h"
#include "engine/audio/cubeb_microphone.h"
#include "engine/frame_loop.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "matchmaking/quick/pvp_matchmaking_manager.h"
#include "services/device/permissions.h"
#include "services/voice/cubeb_voice_audio.h"
#include "support/headless.h"
#include "support/test_game.h"
#include "support/virtual_microphone.h"

namespace kestrun {

/// The game in real time, capturing from a virtual microphone as it would from a real one.
class LiveGame : public VirtualMicrophone, public TestGame {
public:
    LiveGame() {
        app.Provide<Microphone>(std::make_shared<CubebMicrophone>());
        app.Provide<VoiceAudio>(std::make_shared<CubebVoiceAudio>());
        StartGame(app);
        loop.emplace(app);
    }

    /// Goes from the lobby into a battle against the server's bot, at once, and lets `adjust` change its
    /// rules before its first frame.
    GameBattleManager& EnterBattle(const std::function<void(GameBattleManager&)>& adjust) {
        app.settings.SetString(Permissions::KeyOf(MicrophonePermissionHelper::MicrophonePermission), "allow");
        auto& quickMatch = Named<PvpMatchmakingManager>("Matchmaking");
        quickMatch.botMinWaitTime = quickMatch.botMaxWaitTime = quickMatch.enterGameDelay = 0;
        const QObject scope;
        QObject::connect(&app.scenes, &Scenes::SceneLoaded, &scope,
                         [&] { adjust(Named<GameBattleManager>("Battle")); });
        Tap("PvP");
        WaitFor([this] { return app.scenes.ActiveName() == "Game" && Named("Timer").IsActive(); });
        return Named<GameBattleManager>("Battle");
    }

private:
    std::optional<FrameLoop> loop;
};

}  // namespace kestrun
