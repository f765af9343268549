/*
 * Fills the profile card in two steps: at once from what the caller knows, then from the server's
 * reply. The ways to open it meet in the four-argument OpenProfile, which checks the view limit,
 * records whose card it is and draws it before the load starts. Render draws from `shown`, so it
 * can run again whenever the language or the data change. loadVersion numbers the loads, and one
 * that has been overtaken is dropped. The registered popup and the view stamps are kept in the
 * application's state, not in the component.
 */
#include "community/profile/player_profile_popup_ui.h"

#include "community/profile/profile_events.h"
#include "community/profile/profile_texts.h"
#include "community/profile/profile_view_limit.h"
#include "core/player/match_player_data.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "core/ui/toast_manager.h"
#include "engine/log.h"
#include "engine/net/json_request.h"

namespace kestrun {
namespace {

/// The run's registered popup and its counted views, which outlive any lobby.
struct ProfilePopupState {
    // Turns null when the popup is destroyed, so that GetInstance searches again and the next
    // popup's Awake does not take itself for a duplicate.
    QPointer<PlayerProfilePopupUI> instance;
    std::deque<double> otherProfileViewTimes;
};

ProfilePopupState& PopupState() {
    return App().State<ProfilePopupState>();
}

void SetDecimal(Label* label, int value) {
    SetText(label, QString::number(value));
}

}  // namespace

std::deque<double>& PlayerProfilePopupUI::OtherProfileViewTimes() {
    return PopupState().otherProfileViewTimes;
}

PlayerProfilePopupUI* PlayerProfilePopupUI::GetInstance() {
    if (PlayerProfilePopupUI* registered = PopupState().instance) return registered;
    const auto all = App().scenes.FindAll<PlayerProfilePopupUI>();
    const auto active =
        std::ranges::find_if(all, [](auto* popup) { return popup->Object().IsActiveInHierarchy(); });
    PlayerProfilePopupUI* found = active != all.end() ? *active : all.empty() ? nullptr : all.front();
    // The Awake of an inactive popup may not have run yet, so it is set up and registered here.
    if (found) found->Initialize();
    return found;
}

void PlayerProfilePopupUI::OpenProfile(const RankingEntryData& data) {
    if (PlayerProfilePopupUI* popup = GetInstance())
        popup->OpenProfile(data.player_uid, data.player_name, data.avatar_id, data.score);
}

void PlayerProfilePopupUI::OpenProfile(const LobbyChatMessageData& data) {
    if (PlayerProfilePopupUI* popup = GetInstance())
        popup->OpenProfile(data.SenderUid, data.SenderName, data.AvatarId, 0);
}

void PlayerProfilePopupUI::OpenCurrentPlayerProfile() {
    if (PlayerProfilePopupUI* popup = GetInstance()) popup->OpenSelfProfile();
}

void PlayerProfilePopupUI::Awake() {
    // A second popup destroys its whole object before it sets anything up. The instance may
    // already be this one, when GetInstance or OpenProfile initialized it before Awake.
    if (PopupState().instance && PopupState().instance != this) {
        App().scenes.Destroy(&Object());
        return;
    }
    Initialize();
    BannerAdPopupBlocker::EnsureOn(popup);
    if (hidePopupOnStart) SetActive(popup, false);
}

void PlayerProfilePopupUI::Initialize() {
    // Awake, GetInstance and OpenProfile all call this; the first call does the work and the later
    // ones return here.
    if (std::exchange(initialized, true)) return;
    PopupState().instance = this;
    if (!avatarImage) return;
    // A picture cannot be a button itself here: one around it takes its taps.
    if (avatarButton && avatarButton->isAncestorOf(avatarImage)) return;
    avatarImage->SetRaycastTarget(true);
    auto* handler = avatarImage->Get<PlayerProfileAvatarClickHandler>();
    (handler ? handler : &avatarImage->Add<PlayerProfileAvatarClickHandler>())->SetOwner(this);
}

void PlayerProfilePopupUI::OnEnable() {
    ProfileEvents* events = &ProfileEvents::Instance();
    ListenWhileEnabled(events, &ProfileEvents::AvatarChanged, [this](const QString& avatarId) {
        // The event concerns the own avatar, so another player's open card keeps its picture.
        if (!activeProfileIsSelf) return;
        // Kept in `shown` too, or the next Render would bring the old picture back.
        shown.avatarId = avatarId;
        ShowAvatarPicture(avatarImage, avatarDatabase, avatarId);
    });
    ListenWhileEnabled(events, &ProfileEvents::PlayerNameChanged, [this](const QString& playerName) {
        if (!activeProfileIsSelf) return;
        shown.playerName = playerName;
        SetText(nameText, MatchPlayerData::FilterPlayerName(playerName));
    });
    ListenWhileEnabled(avatarButton, &Button::Clicked, &PlayerProfilePopupUI::OpenAvatarSelection);
    ListenWhileEnabled(changeNameButton, &Button::Clicked, &PlayerProfilePopupUI::OpenNameChange);
    ListenWhileEnabled(&App().localization, &Localization::SelectedLocaleChanged,
                       &PlayerProfilePopupUI::Render);
}

void PlayerProfilePopupUI::OpenSelfProfile() {
    OpenProfile(MatchPlayerData::GetOrCreatePlayerUid(), MatchPlayerData::PlayerName(),
                MatchPlayerData::PlayerAvatarId(), MatchPlayerData::PlayerScore());
}

void PlayerProfilePopupUI::OpenProfile(const QString& playerUid, const QString& playerName,
                                       const QString& avatarId, int knownScore) {
    // Without an id there is nobody to load; tested first, so that no view is spent on it.
    if (IsBlank(playerUid)) return;
    Initialize();
    // A refused view leaves the profile that is shown as it was.
    const bool isSelf = playerUid == MatchPlayerData::GetOrCreatePlayerUid();
    if (!TryConsumeProfileView(isSelf)) return;
    activePlayerUid = playerUid;
    activeProfileIsSelf = isSelf;

    BannerAdPopupBlocker::Begin(popup);
    SetActive(popup, true);
    ApplyEditPermissions();
    // The known score also stands in for the highest one until the server's profile replaces both.
    // The empty profile makes Render write placeholders for the statistics.
    shown = {playerName, avatarId, knownScore, knownScore, std::nullopt};
    Render();
    LoadProfileFromServer();
}

// True when the card may open. The own profile is free while limitOtherProfilesOnly is set;
// otherwise it draws on the same stamps as the others.
bool PlayerProfilePopupUI::TryConsumeProfileView(bool isSelf) {
    if (isSelf && limitOtherProfilesOnly) return true;
    // With 12 views in 60 seconds and the oldest counted 45 seconds ago, a thirteenth gets 15
    // here, the number that the message shows.
    const int wait =
        ProfileViewLimit::TryConsume(PopupState().otherProfileViewTimes, maxProfileViewsPerWindow,
                                     profileViewWindowSeconds, App().time.real);
    if (wait == 0) return true;
    ToastManager::Show(ProfileTexts::FormatTranslated(
        KestrunLocalizedText::Get(profileViewCooldownMessage, ProfileViewCooldownFallback),
        ProfileViewCooldownFallback, QString::number(wait)));
    return false;
}

void PlayerProfilePopupUI::ApplyEditPermissions() {
    if (avatarButton) avatarButton->SetInteractable(activeProfileIsSelf);
    SetActive(changeNameButton, activeProfileIsSelf);
}

void PlayerProfilePopupUI::OpenAvatarSelection() {
    // The picture's tap handler is not switched off on other players' cards as the button is, so
    // the test is made here as well.
    if (activeProfileIsSelf && avatarSelectionUI) avatarSelectionUI->OpenPopup();
}

void PlayerProfilePopupUI::OpenNameChange() {
    if (activeProfileIsSelf && playerNameChangeUI) playerNameChangeUI->OpenNameChangePopup();
}

void PlayerProfilePopupUI::LoadProfileFromServer() {
    // Stop ends a running load, but not the callbacks of a submit that is still out; the number
    // tells those apart. When profile 2 is opened before the submit for profile 1 answers, that
    // callback holds 1 while loadVersion is 2, and it starts nothing.
    const int version = ++loadVersion;
    loadRoutine.Stop();
    const QString uid = activePlayerUid;
    if (!activeProfileIsSelf) {
        loadRoutine = StartRoutine(LoadRoutine(version, uid));
        return;
    }
    // First the latest statistics, so that the server's profile and score are up to date.
    const auto load = [this, version, uid] {
        if (version == loadVersion) loadRoutine = StartRoutine(LoadRoutine(version, uid));
    };
    // Failure goes on to the load as well: the server can still have a profile, only with older
    // statistics.
    LeaderboardApiClient::SubmitCurrentPlayerStats({this, load}, {this, [load](const QString&) { load(); }},
                                                   true);
}

Routine PlayerProfilePopupUI::LoadRoutine(int version, QString playerUid) {
    const QString url =
        ServerAddress::BuildUrl(apiBaseUrl, "player_profile.php") + "?player_uid=" + EscapeUrl(playerUid);
    JsonRequest<PlayerProfileResponse> request(url, requestTimeoutSeconds);
    co_await request.Wait();
    // Tested before any member is touched: by now loadRoutine may belong to a newer load.
    if (version != loadVersion) co_return;
    loadRoutine = {};

    if (!request.error.isEmpty()) {
        LogWarning("[Profile] Load failed: " + request.error + " Body: " + request.body);
        co_return;
    }
    // Does not return: the test below decides whether there is a profile to show. If there is
    // none, the card keeps the known values and the placeholders.
    if (!request.parseError.isEmpty()) LogWarning("[Profile] Parse failed: " + request.parseError);
    const auto& reply = request.record;
    if (!reply || reply->status != "ok" || !reply->profile) {
        LogWarning("[Profile] Server returned empty profile: " + request.body);
        co_return;
    }
    ApplyProfile(*reply->profile);
}

void PlayerProfilePopupUI::ApplyProfile(const PlayerProfileData& profile) {
    // The uid in the reply decides anew whether the card is the own one, so the edit buttons are
    // set again before drawing.
    activeProfileIsSelf = profile.player_uid == MatchPlayerData::GetOrCreatePlayerUid();
    ApplyEditPermissions();
    shown = {profile.player_name, profile.avatar_id, profile.score, profile.highest_score, profile};
    Render();
}

void PlayerProfilePopupUI::Render() {
    SetText(nameText, MatchPlayerData::FilterPlayerName(shown.playerName));
    ShowAvatarPicture(avatarImage, avatarDatabase, shown.avatarId);
    ShowRank(currentRankImage, currentRankText, shown.score);
    SetText(currentScoreText, ProfileTexts::ScoreText(shown.score));
    ShowRank(highestRankImage, highestRankText, shown.highestScore);

    const std::optional<PlayerProfileData>& profile = shown.profile;
    // The placeholders go in first, so that a card without statistics does not keep those of the
    // player shown before.
    for (Label* label : {pvpMatchesText.get(), friendMatchesText.get(), chatMessagesText.get(),
                         leaderboardRankText.get(), accountAgeText.get()}) {
        SetText(label, EmptyValue);
    }
    if (!profile) return;
    SetDecimal(pvpMatchesText, profile->pvp_matches);
    SetDecimal(friendMatchesText, profile->friend_matches);
    SetDecimal(chatMessagesText, profile->chat_messages);
    SetText(leaderboardRankText, ProfileTexts::LeaderboardRankText(profile->leaderboard_rank));
    SetText(accountAgeText, ProfileTexts::AccountAgeText(profile->account_age_days));
}

void PlayerProfilePopupUI::ShowRank(Picture* image, Label* text, int score) const {
    const RankMilestone* rank = rankConfig ? rankConfig->GetRankForScore(score) : nullptr;
    if (image) {
        image->SetSprite(rank ? rank->rankImage : Sprite());
        // Hidden when no rank was found or its picture is empty; the text depends on the rank
        // alone.
        image->SetActive(rank && !rank->rankImage.isEmpty());
    }
    SetText(text, rank ? rank->RankName() : EmptyValue);
}

void PlayerProfileAvatarClickHandler::OnEnable() {
    ListenWhileEnabled(&Object(), &GameObject::Clicked, [this] {
        if (owner) owner->OpenAvatarSelection();
    });
}

}  // namespace kestrun
