#pragma once

#include <QHash>
#include <QSet>

#include <functional>
#include <vector>

#include "community/chat/lobby_chat_message_data.h"

namespace kestrun {

/// The messages of each language, without repeats, oldest first, at most `capacity` of them.
class ChatMessageCache {
public:
    /// Any sender can name a language, so their number is bounded too; the built-in and the server's
    /// lists stay far below it.
    static constexpr int MaxLanguages = 64;

    /// The id, or sender, instant and text for a message without one.
    static QString GetMessageCacheKey(const LobbyChatMessageData& message);
    /// Earlier first; at the same instant by id.
    static bool CompareChatMessages(const LobbyChatMessageData& a, const LobbyChatMessageData& b);

    /// False for a message that is there already. `key` is a normalized language key; when a new
    /// language would pass the bound, the one whose newest message is oldest goes, never `keep`.
    bool StoreMessageInCache(const QString& key, const LobbyChatMessageData& message, int capacity,
                             const QString& keep = {});

    /// Null for a language without messages.
    const std::vector<LobbyChatMessageData>* Messages(const QString& key) const;
    void Remove(const QString& key);
    void ForEachMessage(const std::function<void(LobbyChatMessageData&)>& change);
    int LanguageCount() const { return static_cast<int>(cachedMessagesByLanguage.size()); }

private:
    void DropStalestLanguage(const QString& keep);

    QHash<QString, std::vector<LobbyChatMessageData>> cachedMessagesByLanguage;
    QHash<QString, QSet<QString>> cachedMessageIdsByLanguage;
};

}  // namespace kestrun
