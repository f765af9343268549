#pragma once

#include <QHash>

#include <optional>
#include <vector>

#include "community/chat/lobby_chat_message_data.h"
#include "protocol/api/chat.h"

namespace kestrun {

using ChatServerMessage = api::ChatServerMessage<QString>;
using ChatHistoryResponse = api::ChatHistoryResponse<QString>;
using ChatSubmitRequest = api::ChatSubmitRequest<QString>;
using ChatSubmitResponse = api::ChatSubmitResponse<QString>;

/// The rules of the chat's history on the server: when a language may be loaded again, the address of
/// a load, and what a stored message becomes.
class ChatHistoryRules {
public:
    static constexpr int MaxHistoryLimit = 100;

    /// `chatHistoryUrl` with an old endpoint's address replaced by `current`; blank gives `current`.
    static QString NormalizeSerializedServerUrls(const QString& chatHistoryUrl, const QString& current);
    static QString HistoryAddress(const QString& chatHistoryUrl, int serverHistoryLimit, const QString& key);

    /// None for a stored message without text.
    static std::optional<LobbyChatMessageData> ToMessageData(const ChatServerMessage& stored);
    /// Converted and in message order.
    static std::vector<LobbyChatMessageData> ProcessServerHistoryMessages(
        const std::vector<ChatServerMessage>& stored);
    static ChatSubmitRequest SubmitRequestOf(const LobbyChatMessageData& message);
    /// The banned flag that the reply asks for, if it says.
    static std::optional<bool> BanFromSubmitResponse(const ChatSubmitResponse& reply);

    /// The cooldown of `key` allows a load at `now`; if so it starts, whatever the load's outcome.
    bool TryStartCooldown(const QString& key, double now, float cooldownSeconds);
    void ClearCooldown(const QString& key);

private:
    QHash<QString, double> nextAllowedServerHistoryLoadTimeByLanguage;
};

}  // namespace kestrun
