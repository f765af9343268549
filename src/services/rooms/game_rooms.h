#pragma once

#include "services/rooms/room_client.h"

namespace kestrun {

/// The game's one room client. It is served between frames, also while the game is paused, and can keep
/// the players of a room in the same scene.
class GameRooms : public RoomClient {
public:
    GameRooms();

    /// The others follow when the master client calls `LoadLevel`.
    bool automaticallySyncScene = false;

    bool ConnectUsingSettings();

    /// Events wait until the new scene has had its first frame.
    void LoadLevel(const QString& sceneName);

private:
    void OnMasterLoadsScene(const QString& name) override;
    bool IsHoldingEvents() const override;

    std::int64_t holdUntilFrame = 0;
};

GameRooms& Rooms();

}  // namespace kestrun
