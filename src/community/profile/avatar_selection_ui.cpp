/*
 * Shows the player's avatar and runs the picker in which another is chosen. `currentAvatarId` is
 * the one in use and `pendingAvatarId` the one ticked; the confirm button shows only when a
 * selection makes them differ. A tap on a cell reaches `SelectAvatar`, which moves the tick, and
 * `ConfirmAvatar` then makes the choice current, stores it and tells the room, the rest of the
 * game and the server. The cells are built when the picker first opens and reused after that.
 */
#include "community/profile/avatar_selection_ui.h"

#include "community/profile/player_profile_popup_ui.h"
#include "community/profile/profile_events.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "engine/log.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void ShowAvatarPicture(Picture* image, const Sprite& sprite) {
    if (!image) return;
    image->SetSprite(sprite);
    image->setEnabled(!sprite.isEmpty());
}

void ShowAvatarPicture(Picture* image, const AvatarDatabase* database, const QString& avatarId) {
    ShowAvatarPicture(image, database ? database->GetAvatarSprite(avatarId) : Sprite());
}

void AvatarListItemUI::Setup(const AvatarEntry* avatar, bool isSelected, Callback<QString> onClicked) {
    // A null avatar leaves the id empty, which the tap handler in `OnEnable` tests for.
    avatarId = avatar ? avatar->avatarId : QString();
    clicked = std::move(onClicked);
    ShowAvatarPicture(avatarImage, avatar ? avatar->avatarImage : Sprite());
    SetSelected(isSelected);
}

void AvatarListItemUI::SetSelected(bool isSelected) {
    SetActive(check, isSelected);
}

void AvatarListItemUI::OnEnable() {
    Object().SetRaycastTarget(true);
    // The id and callback are read when the tap comes, so `Setup` may follow enabling, as it does
    // in `BuildGrid`.
    ListenWhileEnabled(&Object(), &GameObject::Clicked, [this] {
        if (!IsBlank(avatarId)) clicked(avatarId);
    });
}

void AvatarSelectionUI::Start() {
    // A first run stores the database's own default, which need not be the built-in one.
    if (!App().settings.HasKey(MatchPlayerData::PlayerAvatarIdKey)) {
        MatchPlayerData::SavePlayerAvatarId(avatarDatabase ? avatarDatabase->DefaultAvatarId()
                                                           : MatchPlayerData::DefaultAvatarId);
    }
    // Read only after a first run has stored its default, so that both ids start from that.
    currentAvatarId = pendingAvatarId = SavedAvatarId();
    const auto bind = [this](Button* button, void (AvatarSelectionUI::*operation)()) {
        // Buttons that are not assigned are skipped. The connections are kept for `OnDestroy` to
        // undo.
        if (button) bindings.push_back(connect(button, &Button::Clicked, this, operation));
    };
    bind(openPopupButton, &AvatarSelectionUI::HandleOpenPopupButtonClicked);
    bind(confirmButton, &AvatarSelectionUI::ConfirmAvatar);
    ShowConfirmButton(false);
    SetActive(popup, false);
    ShowCurrentAvatar();
}

void AvatarSelectionUI::OnDestroy() {
    for (const auto& binding : std::exchange(bindings, {})) disconnect(binding);
}

QString AvatarSelectionUI::ValidAvatarId(const QString& avatarId) const {
    // Without a database there is nothing to check against, and the id passes unchanged.
    return avatarDatabase ? avatarDatabase->GetValidAvatarId(avatarId) : avatarId;
}

QString AvatarSelectionUI::SavedAvatarId() const {
    return ValidAvatarId(MatchPlayerData::PlayerAvatarId());
}

void AvatarSelectionUI::OpenPopup() {
    // Opening again drops a choice that was never confirmed: with A stored and B ticked, closing
    // and reopening shows A ticked.
    currentAvatarId = pendingAvatarId = SavedAvatarId();
    SetActive(popup, true);
    BuildGrid();
    // Needed from the second opening on, when `BuildGrid` does nothing and the old cells still
    // carry their earlier ticks.
    RefreshSelection();
    ShowConfirmButton(false);
}

void AvatarSelectionUI::BuildGrid() {
    // Marked as built before the checks below, so a missing database or prefab is logged once and
    // not tried again at later openings.
    if (std::exchange(gridBuilt, true)) return;
    if (!avatarDatabase || !avatarItemPrefab) {
        LogWarning("AvatarSelectionUI needs Avatar Database and Avatar Item Prefab.");
        return;
    }
    // The cells go under `gridRoot`, else beside the prefab under its own parent, else under this
    // object.
    QQuickItem* parent = gridRoot ? gridRoot.get() : qobject_cast<QQuickItem*>(avatarItemPrefab->parent());
    if (!parent) parent = &Object();
    for (const auto& entry : avatarDatabase->Avatars()) {
        if (!entry) continue;
        GameObject* cell = App().scenes.Instantiate(*avatarItemPrefab, *parent);
        auto* item = cell ? cell->FindInChildren<AvatarListItemUI>() : nullptr;
        if (!item) continue;
        cell->SetActive(true);
        item->Setup(&*entry, entry->avatarId == pendingAvatarId,
                    {this, [this](const QString& avatarId) { SelectAvatar(avatarId); }});
        items.emplace_back(item);
    }
}

void AvatarSelectionUI::RefreshSelection() {
    for (const auto& item : items) {
        // A cell destroyed since the grid was built reads as null here.
        if (item) item->SetSelected(item->AvatarId() == pendingAvatarId);
    }
}

void AvatarSelectionUI::SelectAvatar(const QString& avatarId) {
    // The database may answer with a different id from the one asked for; the tick and the button
    // follow its answer.
    pendingAvatarId = ValidAvatarId(avatarId);
    RefreshSelection();
    ShowConfirmButton(pendingAvatarId != currentAvatarId);
}

void AvatarSelectionUI::ConfirmAvatar() {
    // Nothing is stored or sent when the choice is blank or already in use.
    if (IsBlank(pendingAvatarId) || pendingAvatarId == currentAvatarId) return ShowConfirmButton(false);
    currentAvatarId = ValidAvatarId(pendingAvatarId);
    // Stored before the room, the signal and the server are dealt with, so that whoever reads the
    // saved avatar in response finds the new one.
    MatchPlayerData::SavePlayerAvatarId(currentAvatarId);
    // The opponent in a room sees the new avatar at once; outside one the next room takes it.
    if (Rooms().CurrentRoom())
        Rooms().SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
    ShowCurrentAvatar();
    RefreshSelection();
    ShowConfirmButton(false);
    emit ProfileEvents::Instance().AvatarChanged(currentAvatarId);
    // As with a new name, the server learns it with the statistics, so that the others see it soon.
    LeaderboardApiClient::SubmitCurrentPlayerStats({}, {}, false);
    if (closePopupOnConfirm) SetActive(popup, false);
}

void AvatarSelectionUI::HandleOpenPopupButtonClicked() {
    // By default a tap leads to the profile: the assigned popup if there is one, otherwise through
    // the popup class's static call. With the option off it opens the picker.
    if (!openProfileFromCurrentAvatar) return OpenPopup();
    if (profilePopup) return profilePopup->OpenSelfProfile();
    PlayerProfilePopupUI::OpenCurrentPlayerProfile();
}

void AvatarSelectionUI::ShowConfirmButton(bool shown) {
    SetActive(confirmButton, shown);
}

void AvatarSelectionUI::ShowCurrentAvatar() {
    ShowAvatarPicture(currentAvatarImage, avatarDatabase, currentAvatarId);
}

}  // namespace kestrun
