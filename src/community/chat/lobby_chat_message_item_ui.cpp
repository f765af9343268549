/*
 * Fills the rows of the chat list, both messages and dates, and handles taps on a message. Show
 * can be called again on the same row: it replaces the data, the tap override and the send state
 * of the message before. SetSendState then swaps the time for a status while the message is not
 * sent. A tap runs the override if there is one, else it may open the sender's profile.
 */
#include "community/chat/lobby_chat_message_item_ui.h"

#include "community/chat/chat_time.h"
#include "community/profile/player_profile_popup_ui.h"
#include "core/player/match_player_data.h"
#include "core/text/kestrun_localized_text.h"

namespace kestrun {
namespace {

template <class T>
T* FindNamed(GameObject& root, const QString& name) {
    // Looks only at the object that FindDescendant returns: if it has no T, the result is null and
    // no other object is tried.
    GameObject* found = root.FindDescendant(name);
    return found ? found->Get<T>() : nullptr;
}

}  // namespace

void LobbyChatMessageItemUI::Show(const std::optional<LobbyChatMessageData>& data,
                                  const AvatarDatabase* avatarDatabase, bool showTime, bool openProfile,
                                  Callback<> override) {
    BindMissingReferences();
    clickOverride = std::move(override);
    openProfileOnClick = openProfile;
    currentData = data;
    Object().SetActive(data.has_value());
    // A row without data is hidden with its old texts, but `currentData` is empty by now, so it
    // opens no profile.
    if (!data) return;

    SetText(nameText,
            IsolateDirection(IsBlank(data->SenderName)
                                 ? KestrunLocalizedText::Get(defaultPlayerNameText, DefaultPlayerNameFallback)
                                 : MatchPlayerData::FilterPlayerName(data->SenderName)));
    SetText(messageText, IsolateDirection(data->Message));
    SetText(timeText, OrIfBlank(data->DisplayTimeText, ChatTime::TimeText(data->SentAt)));
    // Must precede SetSendState, which reads it to decide whether the time is visible.
    showsTime = showTime;
    SetSendState(ChatSendState::Sent);
    if (avatarImage) {
        const Sprite sprite = avatarDatabase ? avatarDatabase->GetAvatarSprite(data->AvatarId) : Sprite();
        avatarImage->SetSprite(sprite);
        // Disabled without a sprite, so a reused row does not show the last sender's picture.
        avatarImage->setEnabled(!sprite.isEmpty());
    }
}

void LobbyChatMessageItemUI::SetSendState(ChatSendState state) {
    sendState = state;
    const bool sent = state == ChatSendState::Sent;
    // Runs before the test for a status label, so the time of an unsent message is hidden even in
    // a template that has none.
    if (timeText) timeText->SetActive(showsTime && sent);
    if (!statusText) return;
    statusText->SetActive(!sent);
    // Waiting and Refused share one text; only Sending has its own.
    statusText->SetTextKey(state == ChatSendState::Sending ? "chat.sending" : "chat.not_sent");
}

bool LobbyChatMessageItemUI::OpensProfileOnTap() const {
    if (!openProfileOnClick || !currentData) return false;
    const QString& uid = currentData->SenderUid;
    // These two ids stand for no player. The comparison is case-sensitive.
    return !IsBlank(uid) && uid != "system" && uid != "unknown";
}

void LobbyChatMessageItemUI::OnEnable() {
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, &LobbyChatMessageItemUI::OnPointerClick);
}

void LobbyChatMessageItemUI::BindMissingReferences() {
    GameObject& row = Object();
    // Only empty references are looked up, so those set by the template win. Show calls this too,
    // which gives a missing one another chance.
    if (!avatarImage) avatarImage = FindNamed<Picture>(row, "Character");
    if (!nameText) nameText = FindNamed<Label>(row, "Text_Name");
    if (!messageText) messageText = FindNamed<Label>(row, LabelDefaultName);
    if (!messageText) messageText = FindNamed<Label>(row, "Text_Message");
    if (!timeText) timeText = FindNamed<Label>(row, "Text_Time");
    if (!statusText) statusText = FindNamed<Label>(row, "Text_Status");
}

void LobbyChatMessageItemUI::OnPointerClick() {
    if (clickOverride.IsSet()) return clickOverride();
    // OpensProfileOnTap has checked that `currentData` holds a value, which the dereference needs.
    if (OpensProfileOnTap()) PlayerProfilePopupUI::OpenProfile(*currentData);
}

void LobbyChatDayItemUI::Show(const QString& text) {
    BindMissingReferences();
    Object().SetActive(true);
    SetText(dayText, text);
}

void LobbyChatDayItemUI::BindMissingReferences() {
    if (!dayText) dayText = Object().FindInChildren<Label>();
}

}  // namespace kestrun
