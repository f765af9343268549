#pragma once

#include "server/net/http_server.h"
#include "server/server_settings.h"
#include "server/store/bots.h"
#include "server/store/chat_history.h"
#include "server/store/players.h"

namespace kestrun {

/// The HTTP API without its sockets or its clock. For one thread at a time.
class Api {
public:
    Api(ServerSettings settings, const std::string& databasePath)
        : settings(std::move(settings)), database(databasePath) {}

    /// A POST is one transaction, committed before its reply exists.
    HttpReply Handle(const HttpCall& call, UnixTime now);

    // What the endpoints work on.
    ServerSettings settings;
    Database database;
    Players players{database};
    Bots bots{database};
    ChatHistory chat{database};
};

}  // namespace kestrun
