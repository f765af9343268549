#pragma once

#include <deque>
#include <map>

#include "server/rooms/room_service.h"
#include "services/realtime/realtime_network.h"

namespace kestrun {

/// Takes a game's realtime traffic straight to the real room and chat services, on the game's clock, without
/// sockets or threads. A client's poll first lets the service handle what has been sent to it.
class FakeRealtime : public RealtimeNetwork {
public:
    /// With `records`, the rooms tell them of their battles and the voice rooms ask them.
    explicit FakeRealtime(RoomRecords* records = nullptr);
    ~FakeRealtime() override;

    std::unique_ptr<Host> Connect(RealtimeService service) override;
    std::uint32_t Now() const override;

    /// Ends every connection as a server that went away would.
    void CutAll();
    /// Connecting fails, and so does anything already connected, until it is back.
    bool isDown = false;
    /// The services hear and answer nothing, and each client gives up on its connection after the
    /// silence limit, as over a network that holds everything back; what waits arrives once it is over.
    bool isStalled = false;
    /// The same for the voice service alone.
    bool voiceIsDown = false;
    /// How many messages the service has received whose bytes hold `text`.
    int Count(std::string_view text) const;

    class Line;
    class ServerSide;

private:
    friend class Line;
    RoomRecords* records;
    std::unique_ptr<ServerSide> rooms;
    std::unique_ptr<ServerSide> voice;
    std::unique_ptr<ServerSide> chat;
};

}  // namespace kestrun
