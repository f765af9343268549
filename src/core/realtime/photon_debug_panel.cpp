/*
 * Polls the room client and the realtime log from Update and rewrites one label with a line for
 * each value. Awake settles which label that is, and a deadline in real time limits how often the
 * text is built.
 */
#include "core/realtime/photon_debug_panel.h"

#include "core/realtime/photon_debug_log.h"
#include "engine/text.h"
#include "services/realtime/realtime_settings.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

void PhotonDebugPanel::Awake() {
    if (!debugText) debugText = Object().Get<Label>();
}

void PhotonDebugPanel::Update() {
    // The deadline starts at 0, so the first update already draws. Without a label nothing is read
    // from the client at all.
    if (!showOnScreen || !debugText || App().time.real < nextRefreshTime) return;
    nextRefreshTime = App().time.real + refreshInterval;

    const GameRooms& client = Rooms();
    const QStringList lines{"Photon",
                            "Connected: " + TrueOrFalse(client.IsConnected()),
                            "Ready: " + TrueOrFalse(client.IsConnectedAndReady()),
                            "Server: " + ServerName(client.CurrentState()),
                            "State: " + ToString(client.CurrentState()),
                            "Region: " + client.Region(),
                            "AppVersion: " + RealtimeSettings::Current().appVersion,
                            "InRoom: " + TrueOrFalse(client.InRoom()),
                            "Room: " + PhotonDebugLog::RoomName(),
                            "Players: " + PhotonDebugLog::Players(),
                            "Last: " + PhotonDebugLog::LastMessage()};
    debugText->SetText(lines.join('\n'));
}

}  // namespace kestrun
