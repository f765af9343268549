/*
 * Carries voice for the players of a game room through a second room whose name is derived from
 * the first. Pump drives everything: it services the connection, follows the game room in or out,
 * lets the recorders send their frames as events, then feeds the speakers. Frames from others
 * arrive through OnVoiceEvent, which makes a speaker for each new sender, and the room's leave and
 * disconnect signals take speakers away again. What the first speaker plays is also handed to the
 * primary recorder as its echo reference, so recorders and speakers must be served by the same
 * Pump.
 */
#include "services/voice/voice_client.h"

#include "services/realtime/realtime_settings.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {
namespace {

/// Create and join take turns this often when another client races us to the room.
constexpr int JoinAttempts = 4;
/// The pace of a frame, for devices that are fed only between frames.
constexpr int FramePumpMilliseconds = 17;

}  // namespace

VoiceClient& Voice() {
    return App().State<VoiceClient>();
}

VoiceClient::VoiceClient()
    : RoomClient(App().Service<RealtimeNetwork>(), RealtimeService::Voice),
      audio(App().SharedService<VoiceAudio>()),
      engineMicrophone(App().SharedState<SharedMicrophone>()) {
    connect(&App(), &Application::BetweenFrames, this, &VoiceClient::Pump);
    connect(this, &RoomClient::EventReceived, this, &VoiceClient::OnVoiceEvent);
    connect(this, &RoomClient::PlayerLeftRoom, this, &VoiceClient::RemoveSpeaker);
    connect(this, &RoomClient::LeftRoom, this, &VoiceClient::RemoveSpeakers);
    connect(this, &RoomClient::CreateRoomFailed, this, &VoiceClient::OnCreateFailed);
    connect(this, &RoomClient::JoinRoomFailed, this, &VoiceClient::OnJoinFailed);
    // The exchange stands first in the condition, so the wish to join is used up even when the
    // game room has been left meanwhile, and a later reconnect does not act on it.
    connect(this, &RoomClient::ConnectedToMaster, this, [this] {
        if (std::exchange(joinAfterConnect, false) && Rooms().CurrentRoom())
            JoinOrCreateRoom(VoiceRoomNameFor(Rooms().CurrentRoom()->name), {.isVisible = false});
    });
    // Only the timer stops here. Pump still runs between frames, which is how FollowGameRoom gets
    // to connect again.
    connect(this, &RoomClient::Disconnected, this, [this] {
        RemoveSpeakers();
        joinAfterConnect = false;
        pumpTimer.stop();
    });
    pumpTimer.setTimerType(Qt::PreciseTimer);
    connect(&pumpTimer, &QTimer::timeout, this, &VoiceClient::Pump);
}

VoiceClient::~VoiceClient() {
    RemoveSpeakers();
    // The recorders end their captures while the devices are still here.
    ownedRecorders.clear();
}

// True means that a connection was begun, not that a room was joined: the join waits for
// ConnectedToMaster. The flag is set before the early return, so it also stands when the client is
// connected already.
bool VoiceClient::ConnectAndJoin() {
    joinAfterConnect = true;
    if (IsConnected()) return false;
    const RealtimeSettings& settings = RealtimeSettings::Current();
    const GameRooms& game = Rooms();
    const QString region =
        usePunAppSettings && !game.Region().isEmpty() ? game.Region() : settings.fixedRegion;
    // The voice room lets in only a peer known as a player of the game room: by the same proven id.
    if (usePunAuthValues) SetTicket(game.Ticket());
    if (!Connect(
            {settings.appIdVoice.toStdString(), region.toStdString(), settings.appVersion.toStdString()}))
        return false;
    KeepPumping();
    return true;
}

// A running timer is left alone, since starting a QTimer again restarts its interval and would put
// off the next tick. Devices that give 0 are fed by the frame signal alone.
void VoiceClient::KeepPumping() {
    if (audio->PumpMilliseconds() > 0 && !pumpTimer.isActive()) pumpTimer.start(audio->PumpMilliseconds());
}

// The name and options are kept because the failure handlers need them to try again. True only
// says that the request went out; the result comes through the signals.
bool VoiceClient::JoinOrCreateRoom(const QString& name, const rooms::RoomOptions& options) {
    if (!CreateRoom(name, options)) return false;
    joiningRoom = name;
    joiningOptions = options;
    joinAttemptsLeft = JoinAttempts;
    KeepPumping();
    return true;
}

// Both failure handlers draw on one count, and only a matching code spends from it. With 4
// attempts, the first create may be followed by join, create, join, create, and then the client
// gives up.
void VoiceClient::OnCreateFailed(int code) {
    if (code == static_cast<int>(rooms::Failure::NameTaken) && joinAttemptsLeft-- > 0) JoinRoom(joiningRoom);
}

void VoiceClient::OnJoinFailed(int code) {
    // The other client left between our create and our join.
    if (code == static_cast<int>(rooms::Failure::NoSuchRoom) && joinAttemptsLeft-- > 0)
        CreateRoom(joiningRoom, joiningOptions);
}

// Each recorder has its own allocation, so the reference stays good when the vector grows. The
// recorder is not pumped until it is given to AddRecorder.
VoiceRecorder& VoiceClient::CreateRecorder() {
    return *ownedRecorders.emplace_back(std::make_unique<VoiceRecorder>(*audio, *engineMicrophone));
}

// The list does not own its recorders and nothing here takes one out, so a recorder must live as
// long as the client is pumped. One listed twice would be pumped twice in each round.
bool VoiceClient::AddRecorder(VoiceRecorder* recorder) {
    if (!recorder || std::ranges::find(recorders, recorder) != recorders.end()) return false;
    recorders.push_back(recorder);
    return true;
}

void VoiceClient::Pump() {
    Service();
    FollowGameRoom();

    // The number travels as a signed 32-bit value and is cast back in OnVoiceEvent, so numbers
    // above 2147483647 survive the trip unchanged.
    const auto send = [this](std::uint32_t sequence, const std::string& packet) {
        RaiseEvent(VoiceFrameEventCode, {static_cast<std::int32_t>(sequence), packet}, Delivery::Unreliable);
    };
    for (VoiceRecorder* recorder : recorders)
        recorder->Pump(InRoom(), App().IsPaused(), App().time.real, send);

    const int pumpMilliseconds =
        audio->PumpMilliseconds() > 0 ? audio->PumpMilliseconds() : FramePumpMilliseconds;
    for (const auto& speaker : speakers) {
        const int rate = speaker->Output()->Frequency();
        // The first speaker in the list is the reference; when it is removed, the next one takes
        // its place.
        const bool isEchoReference = speaker == speakers.front();
        speaker->Pump(pumpMilliseconds, [&](std::span<const float> frame, std::size_t queued) {
            if (!isEchoReference || !primaryRecorder) return;
            // The canceller hears what is played, at the level it is played.
            const SpeakerSettings played = speaker->Settings();
            const float gain = played.mute ? 0 : played.volume;
            // The processor takes blocks of exactly 10 ms. At 48000 Hz that is 480 samples, so a
            // frame of 960 gives two blocks, and with 1440 samples queued the second is due in
            // (1440 + 480) * 1000 / 48000 = 40 ms. A remainder shorter than a block is left out.
            std::vector<float> block(static_cast<std::size_t>(rate / 100));
            for (std::size_t start = 0; start + block.size() <= frame.size(); start += block.size()) {
                for (std::size_t i = 0; i < block.size(); ++i) block[i] = frame[start + i] * gain;
                primaryRecorder->AnalyzeRender(
                    block, static_cast<int>((queued + start) * 1000 / static_cast<std::size_t>(rate)));
            }
        });
    }
}

// Runs on every Pump and takes one step at a time: connect, then join once on the master server.
// In the states between it does nothing, so a join under way is not asked for again.
void VoiceClient::FollowGameRoom() {
    if (!autoConnectAndJoin) return;
    const Room* game = Rooms().CurrentRoom();
    if (!game) {
        if (InRoom()) LeaveRoom();
        return;
    }
    if (!IsConnected()) {
        ConnectAndJoin();
    } else if (CurrentState() == State::OnMasterServer) {
        JoinOrCreateRoom(VoiceRoomNameFor(game->name), {.isVisible = false});
    }
}

// The content comes from another client, so its count and types are checked before a speaker is
// made for it.
void VoiceClient::OnVoiceEvent(std::uint8_t code, std::span<const Value> content, int senderActorNumber) {
    if (code != VoiceFrameEventCode || content.size() < 2) return;
    const auto* sequence = std::get_if<std::int32_t>(&content[0]);
    const auto* packet = std::get_if<std::string>(&content[1]);
    if (!sequence || !packet) return;

    auto speaker = std::ranges::find(speakers, senderActorNumber, &VoiceSpeaker::ActorNumber);
    if (speaker == speakers.end()) {
        if (speakers.size() >= rooms::MaxPlayersPerRoom) return;
        // The event does not tell its format, so a new speaker decodes with our own recorder's, or
        // the default without one. Packets of another frame length are concealed by the decoder.
        const VoiceFormat format = primaryRecorder ? primaryRecorder->Format() : VoiceFormat{}.Valid();
        auto& created = speakers.emplace_back(std::make_unique<VoiceSpeaker>(senderActorNumber, format));
        created->Apply(speakerPrefab);
        audio->StartPlayback(created->Output());
        // Adding may have moved the vector, so the iterator is taken anew. It is used again after
        // the signal, so a directly connected slot must not add or remove speakers.
        speaker = speakers.end() - 1;
        emit SpeakerLinked(created.get());
    }
    (*speaker)->Receive(static_cast<std::uint32_t>(*sequence), *packet);
}

// Playback ends before the speaker is destroyed, while its output can still be named to the
// device.
void VoiceClient::RemoveSpeaker(int actorNumber) {
    std::erase_if(speakers, [&](const auto& speaker) {
        if (speaker->ActorNumber() != actorNumber) return false;
        audio->EndPlayback(speaker->Output());
        return true;
    });
}

void VoiceClient::RemoveSpeakers() {
    for (const auto& speaker : speakers) audio->EndPlayback(speaker->Output());
    speakers.clear();
}

}  // namespace kestrun
