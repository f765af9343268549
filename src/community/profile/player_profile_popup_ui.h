#pragma once

#include <deque>
#include <optional>

#include "community/chat/lobby_chat_message_data.h"
#include "community/profile/avatar_selection_ui.h"
#include "community/profile/player_name_change_ui.h"
#include "core/player/rank_progression_config.h"
#include "core/scores/leaderboard_api_client.h"
#include "engine/localization.h"
#include "protocol/api/players.h"

namespace kestrun {

using PlayerProfileData = api::PlayerProfileData<QString>;
using PlayerProfileResponse = api::PlayerProfileResponse<QString>;

/// Any player's profile card: shows at once what the caller knows, then what the server has. Other
/// players' profiles may be opened only so often. On the own one the avatar and the pencil change them.
class PlayerProfilePopupUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto EmptyValue = "---";
    static constexpr auto ProfileViewCooldownFallback = "Please wait {0}s before viewing more profiles.";
    static QString DefaultApiBaseUrl() { return ServerAddress::ApiBase(); }

    REFERENCE(AvatarDatabase, avatarDatabase)
    REFERENCE(RankProgressionConfig, rankConfig)
    REFERENCE(GameObject, popup)
    FIELD(bool, hidePopupOnStart, true)
    REFERENCE(Picture, avatarImage)
    REFERENCE(Button, avatarButton)
    REFERENCE(Label, nameText)
    REFERENCE(Button, changeNameButton)
    REFERENCE(PlayerNameChangeUI, playerNameChangeUI)
    REFERENCE(AvatarSelectionUI, avatarSelectionUI)
    REFERENCE(Picture, currentRankImage)
    REFERENCE(Label, currentRankText)
    REFERENCE(Label, currentScoreText)
    REFERENCE(Label, pvpMatchesText)
    REFERENCE(Label, friendMatchesText)
    REFERENCE(Label, leaderboardRankText)
    REFERENCE(Picture, highestRankImage)
    REFERENCE(Label, highestRankText)
    REFERENCE(Label, accountAgeText)
    REFERENCE(Label, chatMessagesText)
    FIELD(QString, apiBaseUrl, DefaultApiBaseUrl())
    FIELD(int, requestTimeoutSeconds, 12)
    FIELD(bool, limitOtherProfilesOnly, true)
    FIELD(int, maxProfileViewsPerWindow, 12)
    FIELD(float, profileViewWindowSeconds, 60)
    FIELD(kestrun::LocalizedString, profileViewCooldownMessage, "profile.view_cooldown")

    /// The registered popup, else one in the loaded scenes, active ones first; null when there is none.
    static PlayerProfilePopupUI* GetInstance();
    /// From a leaderboard or supporters' row.
    static void OpenProfile(const RankingEntryData& data);
    /// From a chat message, whose sender's score is not known.
    static void OpenProfile(const LobbyChatMessageData& data);
    static void OpenCurrentPlayerProfile();

    void OpenSelfProfile();
    /// Shows the known values with placeholders for the rest, then loads the profile.
    void OpenProfile(const QString& playerUid, const QString& playerName, const QString& avatarId,
                     int knownScore);
    void OpenAvatarSelectionFromProfile() { OpenAvatarSelection(); }
    void OpenAvatarSelection();
    void OpenNameChange();

    QString ActivePlayerUid() const { return activePlayerUid; }
    bool ActiveProfileIsSelf() const { return activeProfileIsSelf; }
    /// The real-time stamps of the counted views, for the whole run.
    static std::deque<double>& OtherProfileViewTimes();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    /// What the card shows; the statistics once the server has sent them.
    struct Shown {
        QString playerName;
        QString avatarId;
        int score = 0;
        int highestScore = 0;
        std::optional<PlayerProfileData> profile;
    };

    void Initialize();
    bool TryConsumeProfileView(bool isSelf);
    void ApplyEditPermissions();
    void LoadProfileFromServer();
    Routine LoadRoutine(int version, QString playerUid);
    void ApplyProfile(const PlayerProfileData& profile);
    /// Writes every text again, also when the language changes.
    void Render();
    void ShowRank(Picture* image, Label* text, int score) const;

    QString activePlayerUid;
    bool activeProfileIsSelf = false;
    bool initialized = false;
    int loadVersion = 0;
    RoutineHandle loadRoutine;
    Shown shown;
};

/// The tap target on the profile's avatar picture.
class PlayerProfileAvatarClickHandler : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(PlayerProfilePopupUI, owner)

    void SetOwner(PlayerProfilePopupUI* popup) { owner = popup; }

protected:
    void OnEnable() override;
};

}  // namespace kestrun
