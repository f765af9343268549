/*
 * Caches chat messages per language in two tables that must change together: a list sorted by time
 * and a set of the keys of its messages. Storing uses the set to refuse repeats, inserts at the
 * sorted place and then trims the oldest. Language names are lower-cased on the way in, so that
 * both tables meet the same entry.
 */
#include "community/chat/chat_message_cache.h"

#include <algorithm>

#include "community/chat/chat_time.h"
#include "engine/text.h"

namespace kestrun {

QString ChatMessageCache::GetMessageCacheKey(const LobbyChatMessageData& message) {
    if (!IsBlank(message.MessageId)) return message.MessageId;
    // Without an id, two messages from one sender with the same instant and text count as one.
    return message.SenderUid + "|" + QString::number(ChatTime::Ticks(message.SentAt)) + "|" + message.Message;
}

bool ChatMessageCache::CompareChatMessages(const LobbyChatMessageData& a, const LobbyChatMessageData& b) {
    if (a.SentAt != b.SentAt) return a.SentAt < b.SentAt;
    return a.MessageId < b.MessageId;
}

bool ChatMessageCache::StoreMessageInCache(const QString& key, const LobbyChatMessageData& message,
                                           int capacity, const QString& keep) {
    const QString language = key.toLower();
    // Runs before the entry is created and before references into the tables are taken, since
    // changing a QHash can invalidate them. With 64 languages held, a 65th first pushes one out.
    if (!cachedMessagesByLanguage.contains(language) && LanguageCount() >= MaxLanguages)
        DropStalestLanguage(keep.toLower());
    auto& messages = cachedMessagesByLanguage[language];
    auto& ids = cachedMessageIdsByLanguage[language];

    const QString cacheKey = GetMessageCacheKey(message);
    if (ids.contains(cacheKey)) return false;
    // Where sorting the whole list would put it.
    messages.insert(std::upper_bound(messages.begin(), messages.end(), message, CompareChatMessages),
                    message);
    ids.insert(cacheKey);

    // Signed, because 3 messages with a capacity of 50 give -47, which would wrap as an unsigned
    // number. A capacity below 1 counts as 1.
    const auto excess = static_cast<std::ptrdiff_t>(messages.size()) - std::max(capacity, 1);
    if (excess > 0) {
        // The keys leave with their messages; otherwise a dropped message would be refused as a
        // repeat if it came again.
        for (auto old = messages.begin(); old != messages.begin() + excess; ++old)
            ids.remove(GetMessageCacheKey(*old));
        messages.erase(messages.begin(), messages.begin() + excess);
    }
    return true;
}

// The pointer leads into the table, so use it before the next store or removal.
const std::vector<LobbyChatMessageData>* ChatMessageCache::Messages(const QString& key) const {
    const auto found = cachedMessagesByLanguage.constFind(key.toLower());
    return found == cachedMessagesByLanguage.constEnd() ? nullptr : &*found;
}

void ChatMessageCache::Remove(const QString& key) {
    cachedMessagesByLanguage.remove(key.toLower());
    cachedMessageIdsByLanguage.remove(key.toLower());
}

// The list is not sorted again, so `change` must leave SentAt and MessageId alone, or later
// insertions would search a list out of order.
void ChatMessageCache::ForEachMessage(const std::function<void(LobbyChatMessageData&)>& change) {
    for (auto language = cachedMessagesByLanguage.begin(); language != cachedMessagesByLanguage.end();
         ++language) {
        // A changed text is another key for a message without id.
        auto& ids = cachedMessageIdsByLanguage[language.key()];
        ids.clear();
        for (auto& message : *language) {
            change(message);
            ids.insert(GetMessageCacheKey(message));
        }
    }
}

void ChatMessageCache::DropStalestLanguage(const QString& keep) {
    QString stalest;
    QDateTime stalestTime;
    for (auto language = cachedMessagesByLanguage.cbegin(); language != cachedMessagesByLanguage.cend();
         ++language) {
        if (language.key() == keep) continue;
        // The lists run oldest first, so the last message is the newest. A language with no valid
        // time counts as the stalest and ends the search.
        const QDateTime newest = language->empty() ? QDateTime() : language->back().SentAt;
        if (stalest.isNull() || !newest.isValid() || newest < stalestTime) {
            stalest = language.key();
            stalestTime = newest;
            if (!newest.isValid()) break;
        }
    }
    if (!stalest.isNull()) Remove(stalest);
}

}  // namespace kestrun
