/*
 * Shows the stored player name and runs the popup that changes it. A confirmed name passes the
 * local rules, then a coroutine that may ask the server, and ends in ApplyConfirmedName, which
 * stores it. The stored name is then read back through MatchPlayerData, so that the label, the
 * room nickname and the event carry the same string. currentName holds that string, and
 * ShowCurrentName has to run before anything compares with it or copies it into the input.
 */
#include "community/profile/player_name_change_ui.h"

#include "community/profile/player_name_check.h"
#include "community/profile/player_name_rules.h"
#include "community/profile/player_profile_popup_ui.h"
#include "community/profile/profile_events.h"
#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/text/chat_bad_words_filter.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

// The owner is looked up at the tap, because it is assigned only after the component has been
// added and is cleared when the name change is disabled.
void PopupOpenClickHandler::OnEnable() {
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, [this] {
        if (owner) owner->OpenPopup();
    });
}

void PlayerNameChangeUI::Awake() {
    ShowCurrentName();
}

void PlayerNameChangeUI::OnEnable() {
    ListenWhileEnabled(ChatBadWordsFilter::Instance(), &ChatBadWordsFilter::WordsChanged,
                       &PlayerNameChangeUI::RefreshFilteredName);
    ListenWhileEnabled(nameInput, &InputField::textChanged,
                       [this] { UpdateCharacterCount(nameInput->Text()); });
    ListenWhileEnabled(confirmButton, &Button::Clicked, &PlayerNameChangeUI::ConfirmNameChange);
    if (openPopupPanel) {
        // Takes the handler of an earlier enable again: a second one would answer the same tap
        // twice.
        auto* handler = openPopupPanel->Get<PopupOpenClickHandler>();
        (handler ? handler : &openPopupPanel->Add<PopupOpenClickHandler>())->owner = this;
    }
    RefreshInputFromCurrentName();
}

void PlayerNameChangeUI::OnDisable() {
    // A check that has not answered stores nothing.
    confirmRoutine.Stop();
    // Stopping the routine skips the line in CheckName that frees the button, so it is freed here.
    if (confirmButton) confirmButton->SetInteractable(true);
    if (openPopupPanel) {
        auto* handler = openPopupPanel->Get<PopupOpenClickHandler>();
        // Another name change may have taken the handler over; its owner is then left alone.
        if (handler && handler->owner == this) handler->owner = nullptr;
    }
}

void PlayerNameChangeUI::OpenPopup() {
    if (!openProfileFromCurrentName) return OpenNameChangePopup();
    if (profilePopup) return profilePopup->OpenSelfProfile();
    PlayerProfilePopupUI::OpenCurrentPlayerProfile();
}

void PlayerNameChangeUI::OpenNameChangePopup() {
    RefreshInputFromCurrentName();
    SetActive(changeNamePopup, true);
}

void PlayerNameChangeUI::RefreshFilteredName() {
    ShowCurrentName();
}

void PlayerNameChangeUI::ShowCurrentName() {
    currentName = MatchPlayerData::PlayerName();
    SetText(currentNameText, currentName);
    Rooms().nickName = currentName;
}

void PlayerNameChangeUI::RefreshInputFromCurrentName() {
    ShowCurrentName();
    if (nameInput) nameInput->SetText(currentName);
    UpdateCharacterCount(currentName);
}

void PlayerNameChangeUI::UpdateCharacterCount(const QString& value) {
    if (!characterCountText) return;
    characterCountText->SetRichText(true);
    characterCountText->SetText(PlayerNameRules::CharacterCountText(value));
}

void PlayerNameChangeUI::ConfirmNameChange() {
    // Without an input field the name is empty, which the rules refuse as blank.
    const QString proposed = nameInput ? nameInput->Text().trimmed() : QString();
    if (!PlayerNameRules::IsValidName(proposed)) {
        ToastManager::Show(KestrunLocalizedText::Get(invalidNameMessage, InvalidNameFallback));
        UpdateCharacterCount(proposed);
        return;
    }
    // An unchanged name is not asked about, yet it is still stored, announced and submitted.
    if (proposed == currentName) return ApplyConfirmedName(proposed);
    confirmRoutine.Stop();
    confirmRoutine = StartRoutine(CheckName(proposed));
}

// The name is taken by value, since the coroutine can outlive the caller's local string.
Routine PlayerNameChangeUI::CheckName(QString proposedName) {
    if (confirmButton) confirmButton->SetInteractable(false);
    NameCheckOutcome outcome{true, proposedName};
    if (!IsBlank(checkNameUrl)) {
        const NameCheckRequest body{MatchPlayerData::GetOrCreatePlayerUid(), proposedName};
        JsonRequest<NameCheckResponse> request(checkNameUrl, body, std::max(1, requestTimeoutSeconds));
        co_await request.Wait();
        outcome = JudgeNameCheck(request, proposedName, allowNameChangeWhenServerUnavailable);
    }
    if (confirmButton) confirmButton->SetInteractable(true);
    // Let go before the name is applied: that can close the popup, and an OnDisable brought on by
    // it would stop this very routine.
    confirmRoutine = {};
    if (outcome.usable) {
        ApplyConfirmedName(outcome.nameToStore);
    } else {
        ToastManager::Show(KestrunLocalizedText::Get(nameTakenMessage, NameTakenFallback));
    }
}

void PlayerNameChangeUI::ApplyConfirmedName(const QString& proposedName) {
    MatchPlayerData::SavePlayerName(proposedName);
    ShowCurrentName();
    // currentName, not proposedName: ShowCurrentName has just read it back from the store.
    emit ProfileEvents::Instance().PlayerNameChanged(currentName);
    // The server learns the new name with the statistics.
    LeaderboardApiClient::SubmitCurrentPlayerStats({}, {}, false);
    if (closePopupOnSuccess) SetActive(changeNamePopup, false);
}

}  // namespace kestrun
