/*
 * Declares the lobby flow that brings two players together through a private room. The class
 * listens to room events and is also a MatchFlow, so another way into a battle can ask whether it
 * runs or is entering, and can cancel it. Its state is the wanted request in pendingAction plus
 * two flags, and WantsRoom combines the three into the one condition for working on the
 * connection. Entry into the battle goes through GameSceneEntry, the same helper that the quick
 * matchmaker uses.
 */
#pragma once

#include "engine/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/label.h"
#include "matchmaking/game_scene_entry.h"
#include "matchmaking/match_flows.h"
#include "matchmaking/quick/pvp_matchmaking_manager.h"
#include "matchmaking/room_callbacks.h"
#include "matchmaking/room_request.h"

namespace kestrun {

/// Two friends meet in a private room named by a six-digit number: one creates it, the other types the
/// number in. No energy, no bot and no points.
class FriendBattleManager : public RoomCallbacks, public MatchFlow {
    Q_OBJECT
    QML_ELEMENT

public:
    // The room request that the flow still wants to make; None makes WantsRoom false even while
    // the flow is active.
    enum class PendingNetworkAction { None = 0, CreateRoom = 1, JoinRoom = 2 };
    Q_ENUM(PendingNetworkAction)

    static constexpr auto GameSceneName = GameSceneEntry::GameSceneName;
    // Each fallback text pairs with the LocalizedString field of the same stem below, as
    // microphoneRequiredMessage does with this one. A new message needs both halves.
    static constexpr auto MicrophoneRequiredFallback = "Microphone is required to play";
    static constexpr auto InvalidRoomIdFallback = "Invalid room ID";
    static constexpr auto RoomNotFoundFallback = "Room not found";
    static constexpr auto RoomExpiredFallback = "Room expired";
    // Taken from BattleRoom, as the quick matchmaker does, so that both flows say the same when
    // the master stays silent.
    static constexpr auto RoomNotRespondingFallback = BattleRoom::RoomNotRespondingFallback;
    static constexpr auto CreateFailedFallback = "Can't make a room right now";
    /// Refused creates in a row before the flow gives up, rather than loop on new numbers.
    static constexpr int MaxCreateAttempts = 3;
    static constexpr auto WaitingFallback = "Waiting";
    static constexpr auto RemainingFallback = "Remaining";

    REFERENCE(Button, friendBattleButton)
    REFERENCE(GameObject, friendBattlePopup)
    REFERENCE(Button, createRoomButton)
    REFERENCE(Button, joinRoomButton)
    REFERENCE(GameObject, createRoomPopup)
    REFERENCE(Label, roomIdText)
    REFERENCE(Button, copyRoomIdButton)
    REFERENCE(Label, waitingText)
    REFERENCE(Label, remainingText)
    FIELD(float, roomLifetime, 20)
    REFERENCE(GameObject, joinRoomPopup)
    REFERENCE(InputField, roomIdInput)
    REFERENCE(Button, enterRoomButton)
    REFERENCE(PvpMatchmakingManager, pvpMatchmakingManager)
    FIELD(float, enterGameDelay, 2)
    FIELD(kestrun::LocalizedString, microphoneRequiredMessage, "mic.required")
    FIELD(kestrun::LocalizedString, invalidRoomIdMessage, "room.invalid_id")
    FIELD(kestrun::LocalizedString, roomNotFoundMessage, "room.not_found")
    FIELD(kestrun::LocalizedString, roomExpiredMessage, "room.expired")
    FIELD(kestrun::LocalizedString, roomNotRespondingMessage, "room.not_responding")
    FIELD(kestrun::LocalizedString, createFailedMessage, "room.create_failed")
    FIELD(kestrun::LocalizedString, waitingMessage, "matchmaking.waiting")
    FIELD(kestrun::LocalizedString, remainingMessage, "matchmaking.remaining")

    FriendBattleManager();

    static QString GetLocalizedText(const LocalizedString& reference, const QString& fallback);
    /// A number from 100000 to 999998.
    static QString GenerateRoomId();

    Q_INVOKABLE void OpenFriendBattlePopup();
    Q_INVOKABLE void StartCreateRoom();
    Q_INVOKABLE void OpenJoinRoomPopup();
    Q_INVOKABLE void JoinRoomFromInput();
    Q_INVOKABLE void CopyRoomId() const;
    Q_INVOKABLE void CancelFriendRoom();

    bool IsFriendBattleActive() const { return isFriendBattleActive; }
    bool CanConnectForFriendBattle() const;

    // MatchFlows::CancelOthers calls CancelFlow only while this is true, so the flag must be set
    // for as long as there is something to give up.
    bool IsFlowRunning() const override { return isFriendBattleActive; }
    // While this is true and the flow is listed in MatchFlows, the quick matchmaker refuses to
    // start a search, and its own cancel returns without doing anything.
    bool IsEnteringGame() const override { return isEnteringGame; }
    // A quick search that starts ends this flow through here, by the same path as a cancel made in
    // the friend popup.
    void CancelFlow() override { CancelFriendRoom(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnLeftRoom() override;
    void OnCreatedRoom() override;
    void OnCreateRoomFailed(int code, const QString& message) override;
    void OnJoinedRoom() override;
    void OnJoinRoomFailed(int code, const QString& message) override;
    void OnPlayerEnteredRoom(int actorNumber) override;
    // Published properties can arrive after the player who owns them, so an opponent who has
    // entered may still be read with default values until this event.
    void OnPlayerPropertiesUpdate(int actorNumber) override;
    void OnPlayerLeftRoom(int actorNumber) override;
    void OnMasterClientSwitched(int actorNumber) override;

private:
    /// A request is wanted and no opponent has been taken: the connection steps apply.
    bool WantsRoom() const {
        // With CreateRoom pending in an active flow this is true; it turns false as soon as
        // isEnteringGame is set, even if pendingAction still holds CreateRoom.
        return isFriendBattleActive && pendingAction != PendingNetworkAction::None && !isEnteringGame;
    }
    /// Neither banned nor beaten to it by another way into a battle.
    bool MayStart(const QString& what) const;
    void OnMicrophonePermissionResult(bool granted);

    void ConnectOrRunPendingAction();
    void RunPendingNetworkAction();
    bool CreateFriendRoom();
    void TakeUpRoom();
    /// A join that ended without a room.
    void EndJoin(const LocalizedString& message, const QString& fallback);
    void StartJoinDeadline();
    Routine JoinDeadline();

    void TryShowFriendOpponent();
    void CloseFriendBattlePopups();
    void StartEnterGameCountdown();
    Routine EnterGameAfterDelay();
    void GiveUpOnSilentMaster();

    void StartWaitingText();
    void StartRoomTimer();
    void StopRoomTimers();
    Routine RoomTimer();
    void SetRemainingText(float seconds);

    PendingNetworkAction pendingAction = PendingNetworkAction::None;
    RoutineHandle waitingTextRoutine;
    RoutineHandle roomTimerRoutine;
    RoutineHandle enterGameRoutine;
    RoutineHandle microphonePermissionRoutine;
    /// Until a create or join has been sent: one that cannot even get there gives up.
    RoutineHandle joinDeadlineRoutine;
    // Text, not a number. A generated one has exactly six characters, because the range starts at
    // 100000 and so leaves no leading zeros.
    QString pendingRoomId;
    // Starts at 3, the number of refused creates in a row that the flow puts up with.
    int createAttemptsLeft = MaxCreateAttempts;
    bool isFriendBattleActive = false;
    bool isEnteringGame = false;
    RoomRequest request;
    // Holds its owner and its fallback delay by reference, so the float given to it in the
    // constructor must live as long as this member. This class has no delay field of its own to
    // tune.
    GameSceneEntry entry;
};

}  // namespace kestrun
