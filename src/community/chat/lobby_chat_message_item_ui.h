#pragma once

#include <optional>

#include "community/chat/lobby_chat_message_data.h"
#include "core/player/avatar_database.h"
#include "engine/callback.h"
#include "engine/localization.h"
#include "engine/ui/label.h"

namespace kestrun {

/// What the server has said of a message of ours: a message that it has not taken is never shown as sent.
enum class ChatSendState {
    Sent,
    Sending,
    /// Unreachable: it goes out again when the chat is back.
    Waiting,
    Refused,
};

/// One message in a chat list: avatar, name, text and time. References that the template leaves out
/// are found by name.
class LobbyChatMessageItemUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto DefaultPlayerNameFallback = "Player";
    /// The name of a label that nobody renamed.
    static constexpr auto LabelDefaultName = "Label";

    REFERENCE(Picture, avatarImage)
    REFERENCE(Label, nameText)
    REFERENCE(Label, messageText)
    REFERENCE(Label, timeText)
    REFERENCE(Label, statusText)
    FIELD(kestrun::LocalizedString, defaultPlayerNameText, "player.default")
    FIELD(bool, openProfileOnClick, true)

    void Show(const std::optional<LobbyChatMessageData>& data, const AvatarDatabase* avatarDatabase,
              bool showTime, bool openProfile = true, Callback<> override = {});

    /// Shown in the place of the time; `Show` starts each row as sent.
    void SetSendState(ChatSendState state);
    ChatSendState SendState() const { return sendState; }

    const std::optional<LobbyChatMessageData>& CurrentData() const { return currentData; }
    /// Whether a tap opens the sender's profile: a real sender, and no override.
    bool OpensProfileOnTap() const;

protected:
    void Awake() override { BindMissingReferences(); }
    void OnEnable() override;

private:
    void BindMissingReferences();
    void OnPointerClick();

    std::optional<LobbyChatMessageData> currentData;
    Callback<> clickOverride;
    ChatSendState sendState = ChatSendState::Sent;
    bool showsTime = true;
};

/// The date between the messages of two days.
class LobbyChatDayItemUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Label, dayText)

    void Show(const QString& text);

protected:
    void Awake() override { BindMissingReferences(); }

private:
    void BindMissingReferences();
};

}  // namespace kestrun
