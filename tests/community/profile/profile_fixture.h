#pragma once

#include "community/profile/player_profile_popup_ui.h"
#include "core/player/match_player_data.h"
#include "game_test.h"
#include "support/real_server.h"

namespace kestrun {

/// The lobby's player card and its profile, name and avatar popups, on a server that knows a few players.
class ProfileTest : public GameTest {
protected:
    void Enter(const QString& before = {}) {
        LoadScene(before + "PlayerCard { id: card } LobbyProfile { card: card } Toasts {}");
        profile = &Named<PlayerProfilePopupUI>("LobbyProfile");
        names = &Named<PlayerNameChangeUI>("LobbyProfile");
        avatars = &Named<AvatarSelectionUI>("LobbyProfile");
        Step(2);
    }

    /// A player whom the server knows, by number.
    QString Seed(int number, const std::string& name, const std::string& avatarId = "avatar_04") {
        http->server.players.Save({NumberedUid(number), name, avatarId}, 0);
        return QString::fromStdString(NumberedUid(number));
    }
    void OpenOther(int number) {
        profile->OpenProfile(QString::fromStdString(NumberedUid(number)), "", "", 0);
    }

    QString Text(const QString& name) { return Named<Label>(name).Text(); }
    bool IsShown(const QString& name) { return Named(name).IsActiveInHierarchy(); }

    PlayerProfilePopupUI* profile = nullptr;
    PlayerNameChangeUI* names = nullptr;
    AvatarSelectionUI* avatars = nullptr;
};

}  // namespace kestrun
