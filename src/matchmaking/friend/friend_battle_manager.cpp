/*
 * Runs a friend match from the buttons to the battle scene: one player creates an unlisted room
 * for two, the other types in its number. A start stores what is wanted in `pendingAction` and
 * `pendingRoomId` and then connects; the action is sent once the service is ready, and may be sent
 * again after a reconnect. Room events end the request and look for an opponent, whose arrival
 * stops the timers and starts the countdown into the game. `isFriendBattleActive` marks a live
 * flow, and `isEnteringGame` the stretch in which cancelling is refused.
 */
#include "matchmaking/friend/friend_battle_manager.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

#include "battle/voice/photon_friend_voice_manager.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "core/ui/toast_manager.h"
#include "matchmaking/animated_dots.h"
#include "matchmaking/opponent_identity.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "matchmaking/quick/pvp_matchmaking_manager.h"

namespace kestrun {
namespace {

constexpr auto FriendLobbySceneName = "Sanh";

void FriendLog(const QString& message) {
    PhotonDebugLog::Log(message);
}

}  // namespace

// Both helpers get lambdas that read this object's state when called, so a flow cancelled in the
// meantime is seen as such.
FriendBattleManager::FriendBattleManager()
    : request(*this,
              {.alreadyInRoom = "Friend already in room ",
               .alreadyInRoomEnd = ", leaving first",
               .readyOnMaster = "Friend ready on Master, running pending action",
               .loadingConfig = "Friend loading Photon config before connect",
               .waitingForMaster = "Friend waiting for Master. ",
               .disconnecting = "Friend connected on %1, disconnecting",
               .timeout = "Friend network request timeout. ",
               .recovered = "Friend recovered in-room state. Room=%1 Players=%2"},
              [this] { return CanConnectForFriendBattle(); }),
      entry(
          // A client whose master never loads the battle falls back as a quick match does.
          *this, "Friend", [this] { return isFriendBattleActive && isEnteringGame; },
          GameSceneEntry::DefaultFallbackDelay, [this] { GiveUpOnSilentMaster(); }) {}

QString FriendBattleManager::GetLocalizedText(const LocalizedString& reference, const QString& fallback) {
    return KestrunLocalizedText::Get(reference, fallback);
}

// The number has six digits. When a creation fails, OnCreateRoomFailed draws another one.
QString FriendBattleManager::GenerateRoomId() {
    return QString::number(App().random.RangeInt(100000, 999998));
}

bool FriendBattleManager::CanConnectForFriendBattle() const {
    return WantsRoom() && !Rooms().IsConnected();
}

void FriendBattleManager::Awake() {
    RoomCallbacks::Awake();
    BannerAdPopupBlocker::EnsureOn(joinRoomPopup);
}

void FriendBattleManager::OnEnable() {
    RoomCallbacks::OnEnable();
    // Add is given this very object, so OnDisable has to take it off again.
    MatchFlows::Add(*this);
    ListenWhileEnabled(friendBattleButton, &Button::Clicked, &FriendBattleManager::OpenFriendBattlePopup);
    ListenWhileEnabled(createRoomButton, &Button::Clicked, &FriendBattleManager::StartCreateRoom);
    ListenWhileEnabled(joinRoomButton, &Button::Clicked, &FriendBattleManager::OpenJoinRoomPopup);
    ListenWhileEnabled(copyRoomIdButton, &Button::Clicked, &FriendBattleManager::CopyRoomId);
    ListenWhileEnabled(enterRoomButton, &Button::Clicked, &FriendBattleManager::JoinRoomFromInput);
    ListenWhileEnabled(roomIdInput, &InputField::Submitted, &FriendBattleManager::JoinRoomFromInput);
}

void FriendBattleManager::OnDisable() {
    MatchFlows::Remove(*this);
}

// The buttons.

void FriendBattleManager::OpenFriendBattlePopup() {
    FriendLog("Friend Battle button clicked");
    if (LeaderboardApiClient::IsCurrentPlayerBanned()) return FriendLog("Friend blocked: account banned");
    // A held routine means that the permission question is still open, so a second tap is dropped.
    // OnMicrophonePermissionResult clears the handle before it acts on the answer.
    if (microphonePermissionRoutine) return FriendLog("Friend ignored: waiting microphone permission");
    microphonePermissionRoutine = StartRoutine(MicrophonePermissionHelper::RequestPermission(
        {this, [this](bool granted) { OnMicrophonePermissionResult(granted); }}));
}

// Friend rooms switch on voice, so the popup opens only after the microphone has been granted. A
// refusal shows a toast, and the next tap on the button asks again.
void FriendBattleManager::OnMicrophonePermissionResult(bool granted) {
    microphonePermissionRoutine = {};
    FriendLog("Friend microphone permission: " + TrueOrFalse(granted));
    if (!granted) {
        ToastManager::Show(
            MicrophonePermissionHelper::RefusalText(microphoneRequiredMessage, MicrophoneRequiredFallback));
    } else if (friendBattlePopup) {
        friendBattlePopup->SetActive(true);
        FriendLog("Friend Battle popup opened");
    }
}

// The common gate for creating and joining; `what` only goes into the log. It changes nothing, so
// a refused start leaves a running flow as it is.
bool FriendBattleManager::MayStart(const QString& what) const {
    if (request.IsBusy() || isEnteringGame) return false;
    if (LeaderboardApiClient::IsCurrentPlayerBanned()) {
        FriendLog("Friend blocked: account banned");
        return false;
    }
    if (MatchFlows::OtherIsEntering(*this)) {
        FriendLog("Friend " + what + " ignored: another match is entering the battle");
        return false;
    }
    return true;
}

void FriendBattleManager::StartCreateRoom() {
    FriendLog("Friend create room requested");
    if (!MayStart("create")) return;
    // Stands after MayStart, so that a refused start cancels no other flow.
    MatchFlows::CancelOthers(*this);

    isFriendBattleActive = true;
    isEnteringGame = false;
    // The action and the number must be set before ConnectOrRunPendingAction, since
    // RunPendingNetworkAction reads both and skips when no action is pending.
    pendingAction = PendingNetworkAction::CreateRoom;
    StartJoinDeadline();
    pendingRoomId = GenerateRoomId();
    createAttemptsLeft = MaxCreateAttempts;
    MatchPlayerData::SaveCurrentMatchType(MatchPlayerData::FriendMatchType);
    SetActive(friendBattlePopup, false);
    if (createRoomPopup) {
        createRoomPopup->SetActive(true);
        FriendLog("Friend create room popup opened. RoomId=" + pendingRoomId);
    }
    // The server draws the room's number, so none is shown until the room is there.
    SetText(roomIdText, "");
    StartWaitingText();
    StartRoomTimer();
    ConnectOrRunPendingAction();
}

void FriendBattleManager::OpenJoinRoomPopup() {
    FriendLog("Friend open join room popup");
    SetActive(friendBattlePopup, false);
    // The blocker begins before the popup shows, and CancelFriendRoom and CloseFriendBattlePopups
    // end it before they hide the popup.
    BannerAdPopupBlocker::Begin(joinRoomPopup);
    SetActive(joinRoomPopup, true);
}

// Reached from the button and from submitting the input field. The popup stays open while the join
// is under way and closes when an opponent is found or the flow is cancelled.
void FriendBattleManager::JoinRoomFromInput() {
    FriendLog("Friend join room requested");
    if (!MayStart("join")) return;
    if (!roomIdInput || IsBlank(roomIdInput->Text())) {
        ToastManager::Show(GetLocalizedText(invalidRoomIdMessage, InvalidRoomIdFallback));
        return;
    }
    // Waits until the input has been checked: a blank number must not cost the player another flow
    // that is running.
    MatchFlows::CancelOthers(*this);

    isFriendBattleActive = true;
    isEnteringGame = false;
    pendingAction = PendingNetworkAction::JoinRoom;
    // Spaces around a pasted number would otherwise become part of the room's name.
    pendingRoomId = roomIdInput->Text().trimmed();
    MatchPlayerData::SaveCurrentMatchType(MatchPlayerData::FriendMatchType);
    // The deadline must start before the action can run: a request that is sent stops it, and
    // starting it afterwards would leave it running beside that request.
    StartJoinDeadline();
    ConnectOrRunPendingAction();
}

void FriendBattleManager::CopyRoomId() const {
    // Only a number that a friend can join: the one asked for is not the room's until it is made.
    const bool isJoinable = pendingAction != PendingNetworkAction::CreateRoom ||
                            (Rooms().CurrentRoom() && Rooms().CurrentRoom()->name == pendingRoomId);
    if (!IsBlank(pendingRoomId) && isJoinable) QGuiApplication::clipboard()->setText(pendingRoomId);
}

// Besides a plain cancel, this is the way out for an expired room, a creation that could not
// connect, used-up attempts and a silent master.
void FriendBattleManager::CancelFriendRoom() {
    FriendLog("Friend cancel room");
    if (isEnteringGame) return;

    // The flow is switched off before the room is left, since later room events ask
    // `isFriendBattleActive` before they act.
    isFriendBattleActive = false;
    pendingAction = PendingNetworkAction::None;
    request.End();
    PhotonFriendVoiceManager::DisableVoice();
    StopRoomTimers();
    joinDeadlineRoutine.Stop();
    SetActive(createRoomPopup, false);
    BannerAdPopupBlocker::End(joinRoomPopup);
    SetActive(joinRoomPopup, false);

    if (Rooms().InRoom()) {
        // Closing has to come first: once the room has been left, there is no current room to
        // close.
        Rooms().CloseRoom();
        Rooms().LeaveRoom();
    } else {
        PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(FriendLobbySceneName);
    }
}

// The request.

void FriendBattleManager::ConnectOrRunPendingAction() {
    request.ConnectOrRun(&PhotonFriendVoiceManager::DisableVoice, [this] { RunPendingNetworkAction(); });
}

void FriendBattleManager::RunPendingNetworkAction() {
    // Several events lead here for the same action, so a busy request counts as already on its
    // way, and a cancelled flow has no action left to send.
    if (request.IsBusy() || pendingAction == PendingNetworkAction::None) {
        return FriendLog("Friend pending action skipped");
    }
    const bool isJoin = pendingAction == PendingNetworkAction::JoinRoom;
    // The request is begun before it is sent. A send that is refused must therefore be ended
    // below, since a busy request makes MayStart and this method turn down the next try.
    request.Begin(
        [this] { TakeUpRoom(); },
        [this, isJoin] {
            // The flow stays, and a later reached-master event sends the join again.
            if (isJoin)
                ToastManager::Show(GetLocalizedText(roomNotRespondingMessage, RoomNotRespondingFallback));
        });
    const QString kind = isJoin ? "JoinRoom" : "CreateRoom";
    FriendLog((isJoin ? "Friend joining room " : "Friend creating room ") + pendingRoomId);
    if (isJoin ? Rooms().JoinRoom(pendingRoomId) : CreateFriendRoom()) {
        // The deadline watches only the way to a sent request, so it ends here. A refused send
        // leaves it running, and it then ends a flow that gets no further.
        joinDeadlineRoutine.Stop();
        FriendLog("Friend " + kind + " request sent");
    } else {
        request.End();
        FriendLog("Friend " + kind + " request was not sent. " + PhotonDebugLog::Connection());
    }
}

// The room is open but unlisted, so a friend gets in by its number, and the second player fills
// it.
bool FriendBattleManager::CreateFriendRoom() {
    return Rooms().CreateRoom(pendingRoomId,
                              {.maxPlayers = 2,
                               .isVisible = false,
                               .isOpen = true,
                               .properties = {{MatchPlayerData::MatchTypeProperty,
                                               std::string(MatchPlayerData::FriendMatchType)}}});
}

// Called from OnJoinedRoom and handed to the request as a callback. Whoever joins finds the
// opponent already there, so the search runs at once instead of waiting for a player to enter.
void FriendBattleManager::TakeUpRoom() {
    MatchPlayerData::SaveCurrentMatchType(MatchPlayerData::FriendMatchType);
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    TryShowFriendOpponent();
}

void FriendBattleManager::StartJoinDeadline() {
    joinDeadlineRoutine.Stop();
    joinDeadlineRoutine = StartRoutine(JoinDeadline());
}

Routine FriendBattleManager::JoinDeadline() {
    co_await RealSeconds(RoomRequest::TimeoutSeconds);
    // Checked again after the wait: a finished flow, a missing action or a started countdown
    // leaves nothing to give up.
    if (!isFriendBattleActive || pendingAction == PendingNetworkAction::None || isEnteringGame) co_return;
    if (pendingAction == PendingNetworkAction::JoinRoom) {
        FriendLog("Friend join could not connect. " + PhotonDebugLog::Connection());
        EndJoin(roomNotRespondingMessage, RoomNotRespondingFallback);
        PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(FriendLobbySceneName);
        co_return;
    }
    // No room can exist, so its number and countdown would only mislead.
    FriendLog("Friend create could not connect. " + PhotonDebugLog::Connection());
    CancelFriendRoom();
    ToastManager::Show(GetLocalizedText(roomNotRespondingMessage, RoomNotRespondingFallback));
}

// Ends a join that did not get into a room. Unlike CancelFriendRoom it leaves no room and keeps
// the join popup open, so the player can try another number.
void FriendBattleManager::EndJoin(const LocalizedString& message, const QString& fallback) {
    isFriendBattleActive = false;
    pendingAction = PendingNetworkAction::None;
    request.End();
    joinDeadlineRoutine.Stop();
    ToastManager::Show(GetLocalizedText(message, fallback));
}

// The room service's events.

void FriendBattleManager::OnConnectedToMaster() {
    FriendLog("Friend connected to Master. Region=" + Rooms().Region());
    // `pendingAction` outlives a sent request, so reaching the master again sends the same action
    // once more, unless a request is still busy.
    if (isFriendBattleActive && !isEnteringGame) RunPendingNetworkAction();
}

void FriendBattleManager::OnDisconnected(DisconnectCause cause) {
    FriendLog("Friend disconnected. Cause=" + ToString(cause));
    // The request went with the connection, so the reconnect must send it anew.
    request.End();
    if (!WantsRoom()) return;
    // A deadline that is already running keeps its end, so repeated drops do not push it back.
    if (!joinDeadlineRoutine) StartJoinDeadline();
    request.Connect();
}

void FriendBattleManager::OnLeftRoom() {
    FriendLog("Friend left room");
    if (WantsRoom()) {
        // The action may have been waiting for an earlier room to be left, so it goes on from
        // here.
        ConnectOrRunPendingAction();
    } else {
        PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(FriendLobbySceneName);
    }
}

void FriendBattleManager::OnCreatedRoom() {
    FriendLog("Friend created room " + PhotonDebugLog::RoomName());
    if (!isFriendBattleActive) return;
    request.End();
    if (const auto* room = Rooms().CurrentRoom()) {
        // The room's own name wins over the number asked for. CopyRoomId compares the two, so the
        // number can be copied from here on.
        pendingRoomId = room->name;
        SetText(roomIdText, pendingRoomId);
    }
    Rooms().SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
    MatchPlayerData::SaveCurrentMatchType(MatchPlayerData::FriendMatchType);
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
}

void FriendBattleManager::OnCreateRoomFailed(int code, const QString& message) {
    FriendLog(QString("Friend create room failed. Code=%1 Message=%2").arg(code).arg(message));
    // A failure that arrives after the flow was cancelled or replaced by a join is ignored.
    if (pendingAction != PendingNetworkAction::CreateRoom) return;
    // Must come before the retry, which RunPendingNetworkAction would skip while the request is
    // busy.
    request.End();
    // The first try counts too: starting from 3, two failures draw a new number each and the third
    // gives up.
    if (--createAttemptsLeft <= 0) {
        CancelFriendRoom();
        ToastManager::Show(GetLocalizedText(createFailedMessage, CreateFailedFallback));
        return;
    }
    pendingRoomId = GenerateRoomId();
    RunPendingNetworkAction();
}

void FriendBattleManager::OnJoinedRoom() {
    FriendLog(QString("Friend joined room %1. Players=%2")
                  .arg(PhotonDebugLog::RoomName(), PhotonDebugLog::Players()));
    // The room may belong to another kind of match, so an inactive friend flow leaves it alone.
    if (!isFriendBattleActive) return;
    request.End();
    Rooms().SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
    TakeUpRoom();
}

void FriendBattleManager::OnJoinRoomFailed(int code, const QString& message) {
    FriendLog(QString("Friend join room failed. Code=%1 Message=%2").arg(code).arg(message));
    PhotonFriendVoiceManager::DisableVoice();
    if (isFriendBattleActive) EndJoin(roomNotFoundMessage, RoomNotFoundFallback);
}

void FriendBattleManager::OnPlayerEnteredRoom(int actorNumber) {
    FriendLog(QString("Friend player entered. Actor=%1 Players=%2")
                  .arg(actorNumber)
                  .arg(PhotonDebugLog::Players()));
    TryShowFriendOpponent();
}

void FriendBattleManager::OnPlayerPropertiesUpdate(int actorNumber) {
    FriendLog(QString("Friend player properties updated. Actor=%1").arg(actorNumber));
    TryShowFriendOpponent();
}

void FriendBattleManager::OnPlayerLeftRoom(int actorNumber) {
    FriendLog(QString("Friend player left room. Actor=%1 Entering=%2")
                  .arg(actorNumber)
                  .arg(TrueOrFalse(isEnteringGame)));
    entry.OnPlayerLeft();
}

void FriendBattleManager::OnMasterClientSwitched(int actorNumber) {
    FriendLog(QString("Friend master switched. NewMaster=%1 LocalMaster=%2")
                  .arg(actorNumber)
                  .arg(TrueOrFalse(Rooms().IsMasterClient())));
    entry.OnMasterClientSwitched(
        "Local client became friend master while entering game. Loading Game scene.");
}

// The opponent and the way into the battle.

void FriendBattleManager::TryShowFriendOpponent() {
    if (!isFriendBattleActive || !Rooms().CurrentRoom()) return;
    const RoomPlayer* opponent = GetOpponentPlayer();
    // This is normal for the creator until the friend arrives. A player who enters and an update
    // of player properties both repeat the search.
    if (!opponent) return FriendLog("Friend room has no opponent yet. Players=" + PhotonDebugLog::Players());

    // Without this, RoomTimer could run out during the countdown and tell matched players that
    // their room has expired.
    StopRoomTimers();
    joinDeadlineRoutine.Stop();
    CloseFriendBattlePopups();
    const OpponentIdentity identity = OpponentIdentity::Read(*opponent);
    FriendLog("Friend matched opponent: " + identity.Describe());
    // The players are shown by the quick match's manager; without one, the countdown runs all the
    // same.
    if (pvpMatchmakingManager)
        pvpMatchmakingManager->ShowMatchedPlayers(identity.name, identity.score, identity.avatarId);
    identity.Save();
    StartEnterGameCountdown();
}

void FriendBattleManager::CloseFriendBattlePopups() {
    SetActive(friendBattlePopup, false);
    SetActive(createRoomPopup, false);
    BannerAdPopupBlocker::End(joinRoomPopup);
    SetActive(joinRoomPopup, false);
}

void FriendBattleManager::StartEnterGameCountdown() {
    // Updates of player properties lead here again after the match is made. They refresh the shown
    // and saved opponent, but must not start a second countdown.
    if (isEnteringGame) return;
    isEnteringGame = true;
    enterGameRoutine = StartRoutine(EnterGameAfterDelay());
}

Routine FriendBattleManager::EnterGameAfterDelay() {
    co_await RealSeconds(enterGameDelay);
    // The role is read after the wait, since the master may have changed or the room been lost by
    // then. The master loads the scene, a client without a room loads it alone, and any other
    // client waits for the master, with a fallback in case nothing comes.
    if (Rooms().IsMasterClient()) {
        entry.LoadGameSceneAsMaster("Friend master loading Game scene");
    } else if (!Rooms().InRoom()) {
        entry.LoadGameSceneLocally("Friend not in room, loading Game locally");
    } else {
        FriendLog("Friend non-master waiting for synced Game scene");
        entry.StartSceneSyncFallback();
    }
}

void FriendBattleManager::GiveUpOnSilentMaster() {
    // Must be cleared first, or CancelFriendRoom would return without doing anything.
    isEnteringGame = false;
    CancelFriendRoom();
    if (pvpMatchmakingManager) pvpMatchmakingManager->HideMatchedPlayers();
    ToastManager::Show(GetLocalizedText(roomNotRespondingMessage, RoomNotRespondingFallback));
}

// The create popup's texts.

void FriendBattleManager::StartWaitingText() {
    // The old routine is stopped first, so that two never write to the same label after a second
    // create.
    waitingTextRoutine.Stop();
    waitingTextRoutine = StartRoutine(AnimatedDots::Animate(waitingText, waitingMessage, WaitingFallback));
}

void FriendBattleManager::StartRoomTimer() {
    roomTimerRoutine.Stop();
    roomTimerRoutine = StartRoutine(RoomTimer());
}

void FriendBattleManager::StopRoomTimers() {
    waitingTextRoutine.Stop();
    roomTimerRoutine.Stop();
}

Routine FriendBattleManager::RoomTimer() {
    // Counts in steps of a second: a lifetime of 2.5 shows 3, 2 and 1 and ends after three waits.
    for (float left = roomLifetime; left > 0; left -= 1) {
        SetRemainingText(left);
        co_await RealSeconds(1);
    }
    SetRemainingText(0);
    CancelFriendRoom();
    ToastManager::Show(GetLocalizedText(roomExpiredMessage, RoomExpiredFallback));
}

void FriendBattleManager::SetRemainingText(float seconds) {
    // Rounded up, so that zero shows only when the time is out: 89.2 becomes 90 and shows as 1:30,
    // and 9 shows as 0:09.
    const int whole = static_cast<int>(std::ceil(seconds));
    SetText(remainingText, QString("%1 %2:%3")
                               .arg(GetLocalizedText(remainingMessage, RemainingFallback))
                               .arg(whole / 60)
                               .arg(whole % 60, 2, 10, QChar('0')));
}

}  // namespace kestrun
