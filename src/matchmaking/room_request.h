#pragma once

#include <functional>

#include "engine/behaviour.h"

namespace kestrun {

/// The log lines that tell the two matchmakers apart.
struct RoomRequestTexts {
    /// Followed by the room's name.
    QString alreadyInRoom;
    QString alreadyInRoomEnd;
    QString readyOnMaster;
    QString loadingConfig;
    /// Followed by the connection.
    QString waitingForMaster;
    /// %1 is the server.
    QString disconnecting;
    /// Followed by the connection.
    QString timeout;
    /// %1 is the room, %2 its players.
    QString recovered;
};

/// The steps that both lobby matchmakers take to send one room request at a time: reach the master
/// server, send, and watch for an answer that never comes.
class RoomRequest {
public:
    static constexpr double TimeoutSeconds = 8;

    RoomRequest(Behaviour& owner, RoomRequestTexts texts, std::function<bool()> canConnect)
        : owner(owner), texts(std::move(texts)), canConnect(std::move(canConnect)) {}

    /// A request is in flight.
    bool IsBusy() const { return isBusy; }

    /// Leaves a room first, or sends the request when on the master server, or gets there.
    void ConnectOrRun(const std::function<void()>& beforeLeaving, const std::function<void()>& run);
    /// Only through the runtime configuration, which asks `canConnect` once it has loaded.
    void Connect();

    /// Marks the request as sent and arms the watchdog; false while another is in flight.
    bool Begin(std::function<void()> onRecoveredInRoom, std::function<void()> onTimeoutOutsideRoom = {});
    /// The answer came, the request could not be sent, or the connection is gone.
    void End();

private:
    Routine Watchdog(std::function<void()> onRecoveredInRoom, std::function<void()> onTimeoutOutsideRoom);

    Behaviour& owner;
    RoomRequestTexts texts;
    std::function<bool()> canConnect;
    RoutineHandle watchdog;
    bool isBusy = false;
};

}  // namespace kestrun
