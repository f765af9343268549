#pragma once

#include <QTimer>

#include "protocol/realtime/room_properties.h"
#include "services/rooms/room_client.h"
#include "services/voice/voice_recorder.h"
#include "services/voice/voice_speaker.h"

namespace kestrun {

/// The voice service's client: a room client of its own that follows the game room into a voice room
/// beside it, sends its recorders' frames there as events, and plays every other voice on a speaker of
/// its own. It is served between frames and, for devices that will not wait for a frame, more often.
class VoiceClient : public RoomClient {
    Q_OBJECT

public:
    static constexpr std::uint8_t VoiceFrameEventCode = 1;
    static constexpr auto VoiceRoomSuffix = rooms::VoiceRoomSuffix;

    VoiceClient();
    ~VoiceClient() override;

    static QString VoiceRoomNameFor(const QString& gameRoomName) { return gameRoomName + VoiceRoomSuffix; }

    /// Connects when the game room is entered, joins its voice room, and leaves it with the game room.
    bool autoConnectAndJoin = false;
    /// Connect with the game room client's region and version.
    bool usePunAppSettings = true;
    bool usePunAuthValues = true;
    /// What each new speaker starts with.
    SpeakerSettings speakerPrefab;

    /// Connects and, once on the master server, joins the game room's voice room.
    bool ConnectAndJoin();
    /// Creates the room, or joins it when it exists.
    bool JoinOrCreateRoom(const QString& name, const rooms::RoomOptions& options);

    VoiceRecorder& CreateRecorder();
    void SetPrimaryRecorder(VoiceRecorder* recorder) { primaryRecorder = recorder; }
    /// Gives false when it is pumped already.
    bool AddRecorder(VoiceRecorder* recorder);

    const std::vector<std::unique_ptr<VoiceSpeaker>>& Speakers() const { return speakers; }

    /// Serves the connection, then the recorders and the speakers.
    void Pump();

signals:
    void SpeakerLinked(kestrun::VoiceSpeaker* speaker);

private:
    void FollowGameRoom();
    void OnVoiceEvent(std::uint8_t code, std::span<const Value> content, int senderActorNumber);
    void RemoveSpeaker(int actorNumber);
    void RemoveSpeakers();
    void OnCreateFailed(int code);
    void OnJoinFailed(int code);
    void KeepPumping();

    std::shared_ptr<VoiceAudio> audio;
    std::shared_ptr<SharedMicrophone> engineMicrophone;
    std::vector<std::unique_ptr<VoiceRecorder>> ownedRecorders;
    std::vector<VoiceRecorder*> recorders;
    VoiceRecorder* primaryRecorder = nullptr;
    std::vector<std::unique_ptr<VoiceSpeaker>> speakers;
    QString joiningRoom;
    rooms::RoomOptions joiningOptions;
    int joinAttemptsLeft = 0;
    bool joinAfterConnect = false;
    QTimer pumpTimer;
};

/// The run's one voice client, made on first use.
VoiceClient& Voice();

}  // namespace kestrun
