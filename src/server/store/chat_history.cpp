/*
 * Stores chat messages and trims the channel on each add, taking a higher id as newer.
 */
#include "server/store/chat_history.h"

namespace kestrun {

bool ChatHistory::Add(const api::ChatSubmitRequest<>& message, UnixTime now) {
    // An empty id is stored as NULL, and a UNIQUE column admits many NULLs, so messages without an
    // id never count as duplicates.
    const bool isNew =
        database.Run("INSERT INTO chat VALUES (NULL, nullif(?, ''), ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING",
                     message.message_id, message.player_uid, message.player_name, message.avatar_id,
                     message.chat_channel, message.message, now);
    // Offset 100 lands on the 101st newest message, which goes with all older ones. A channel with
    // fewer yields NULL, and nothing is deleted.
    database.Run(
        "DELETE FROM chat WHERE chat_channel = ?1 AND "
        "id <= (SELECT id FROM chat WHERE chat_channel = ?1 ORDER BY id DESC LIMIT 1 OFFSET ?2)",
        message.chat_channel, MessagesPerLanguage);
    return isNew;
}

std::vector<api::ChatServerMessage<>> ChatHistory::Newest(const std::string& language, int limit) {
    // The inner query picks the newest rows, and the outer one turns them back to ascending order.
    return database.Select<api::ChatServerMessage<>>(
        "SELECT *, chat_channel AS channel, "
        "       strftime('%Y-%m-%dT%H:%M:%SZ', created_at_unix, 'unixepoch') AS created_at_utc "
        "FROM (SELECT * FROM chat WHERE chat_channel = ? ORDER BY id DESC LIMIT ?) ORDER BY id",
        language, limit);
}

}  // namespace kestrun
