#pragma once

#include <filesystem>

#include "server/chat/chat_service.h"
#include "server/net/http_server.h"
#include "server/net/realtime_server.h"
#include "server/rooms/room_service.h"

namespace kestrun {

class Api;
class BattleJournal;

/// Everything that games talk to. It serves from threads of its own for as long as it lives.
class Server {
public:
    /// What a game's own server takes on each realtime service: two players, and the connections that a
    /// player who came back left behind until they time out. ENet walks every slot whenever it wakes.
    static constexpr int OwnPeers = 16;

    /// Throws a `StartError`, also for a database that is empty or damaged, which `startNewStore` sets
    /// aside instead. With its port taken, it has touched no file.
    Server(const HttpOptions& options, const std::filesystem::path& dataDir, bool startNewStore = false,
           int peersPerService = RealtimeServer<RoomService>::MaxPeers);
    ~Server();

    static std::filesystem::path DefaultDataDir();

private:
    /// What the rooms saw, for the voice and the API, and who proved which id, for the chat; it outlives
    /// them all.
    RoomRecords roomRecords;
    /// Their battles on disk, for as long as the rooms may record one.
    std::unique_ptr<BattleJournal> battleJournal;
    // The network goes first, and with it every use of the API.
    std::unique_ptr<Api> api;
    HttpServer http;
    RealtimeServer<RoomService> rooms;
    /// Voice travels as events, in rooms of its own.
    RealtimeServer<RoomService> voice;
    RealtimeServer<ChatService> chat;
};

}  // namespace kestrun
