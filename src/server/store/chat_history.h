#pragma once

#include "protocol/api/chat.h"
#include "server/store/database.h"

namespace kestrun {

/// The newest messages of each chat language.
class ChatHistory {
public:
    static constexpr int MessagesPerLanguage = 100;

    explicit ChatHistory(Database& database) : database(database) {}

    /// False when a message with this id is there already.
    bool Add(const api::ChatSubmitRequest<>& message, UnixTime now);

    /// Oldest first.
    std::vector<api::ChatServerMessage<>> Newest(const std::string& language, int limit);

private:
    Database& database;
};

}  // namespace kestrun
