/*
 * Runs the room client from the application's `BetweenFrames` signal and loads scenes; a load sets
 * a frame number before which `Service` delivers no queued message.
 */
#include "services/rooms/game_rooms.h"

#include "services/realtime/realtime_settings.h"

namespace kestrun {

GameRooms& Rooms() {
    return App().State<GameRooms>();
}

GameRooms::GameRooms() : RoomClient(App().Service<RealtimeNetwork>(), RealtimeService::Rooms) {
    connect(&App(), &Application::BetweenFrames, this, &RoomClient::Service);
}

bool GameRooms::ConnectUsingSettings() {
    const RealtimeSettings& settings = RealtimeSettings::Current();
    return Connect({settings.appIdRealtime.toStdString(), settings.fixedRegion.toStdString(),
                    settings.appVersion.toStdString()});
}

void GameRooms::LoadLevel(const QString& sceneName) {
    if (automaticallySyncScene && IsMasterClient()) SendInRoom(rooms::LoadScene{sceneName.toStdString()});
    App().scenes.Load(sceneName);
    // One frame ends with the load, and the next is the scene's first.
    holdUntilFrame = App().time.frame + 2;
}

void GameRooms::OnMasterLoadsScene(const QString& name) {
    // Skipping a scene that is already active avoids loading it again when the master names it.
    if (automaticallySyncScene && App().scenes.ActiveName() != name) LoadLevel(name);
}

bool GameRooms::IsHoldingEvents() const {
    // A load in frame 100 gives 102, so frames 100 and 101 hold.
    return App().time.frame < holdUntilFrame;
}

}  // namespace kestrun
