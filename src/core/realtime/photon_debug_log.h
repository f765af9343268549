#pragma once

#include "engine/application.h"

namespace kestrun {

/// The one log of the realtime services, of matchmaking and of a battle's result exchange.
class PhotonDebugLog {
public:
    static void Log(const QString& message);

    /// With its prefix.
    static QString LastMessage() { return State().lastMessage; }
    static bool& EnableConsole() { return State().enableConsole; }
    static bool& EnableToast() { return State().enableToast; }

    /// "Server=... State=...", of the room client.
    static QString Connection();
    /// "1/2", or "-" outside a room.
    static QString Players();
    /// "-" outside a room.
    static QString RoomName();

private:
    static PhotonDebugLog& State() { return App().State<PhotonDebugLog>(); }

    QString lastMessage;
    bool enableConsole = true;
    bool enableToast = false;
};

}  // namespace kestrun
