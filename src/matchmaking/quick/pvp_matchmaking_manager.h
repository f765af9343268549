/*
 * Declares the quick match as a set of steps driven from three sides: calls from the UI, room
 * events inherited from RoomCallbacks, and routines whose handles are kept here. The bool flags at
 * the end say which step is current, and the inline predicates combine them so that a late event
 * or timer can be checked against the present state. RoomRequest sends one room request at a time
 * and watches for its timeout, while GameSceneEntry supplies the scene name and the default
 * fallback delay.
 */
#pragma once

#include "core/player/rank_progression_config.h"
#include "engine/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "matchmaking/cards/match_user_info_ui.h"
#include "matchmaking/game_scene_entry.h"
#include "matchmaking/match_flows.h"
#include "matchmaking/room_callbacks.h"
#include "matchmaking/room_request.h"

namespace kestrun {

// A forward declaration is enough because TakeBot takes the profile by reference; code that reads
// the profile needs the full type.
class BotOpponentProfile;

/// The quick match: from the PvP button to an opponent, a stranger in a two-player room or else a bot
/// from the server, and on into the battle.
class PvpMatchmakingManager : public RoomCallbacks, public MatchFlow {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto GameSceneName = GameSceneEntry::GameSceneName;
    // The 5 is part of the literal and is not taken from randomMatchEnergyCost, so changing the
    // cost leaves this text as it is.
    static constexpr auto NotEnoughEnergyFallback = R"(Need 5 <sprite name="Enegry">)";
    static constexpr auto MicrophoneRequiredFallback = "Microphone is required to play";
    static constexpr auto LookingForOpponentFallback = "Looking for an opponent";
    static constexpr auto ServerUnreachableFallback = "Can't reach the server";

    REFERENCE(Button, pvpButton)
    REFERENCE(Button, closeButton)
    REFERENCE(GameObject, playMatchingPopup)
    REFERENCE(MatchUserInfoUI, localUserInfo)
    REFERENCE(MatchUserInfoUI, opponentUserInfo)
    REFERENCE(Label, lookingForOpponentText)
    REFERENCE(RankProgressionConfig, rankConfig)
    /// 0 or less: no check and no spend.
    FIELD(int, randomMatchEnergyCost, 5)
    FIELD(kestrun::LocalizedString, notEnoughEnergyMessage, "energy.need_5")
    FIELD(kestrun::LocalizedString, microphoneRequiredMessage, "mic.required")
    FIELD(kestrun::LocalizedString, lookingForOpponentMessage, "matchmaking.looking_for_opponent")
    FIELD(float, botMinWaitTime, 5)
    FIELD(float, botMaxWaitTime, 10)
    FIELD(float, enterGameDelay, 2)
    FIELD(float, sceneSyncFallbackDelay, GameSceneEntry::DefaultFallbackDelay)
    FIELD(kestrun::LocalizedString, roomNotRespondingMessage, "room.not_responding")
    FIELD(kestrun::LocalizedString, serverUnreachableMessage, "server.unreachable")

    PvpMatchmakingManager();

    static QString GetLocalizedText(const LocalizedString& reference, const QString& fallback);

    // Q_INVOKABLE lets QML call this and CancelMatching by name, so a rename that compiles in C++
    // can still break a QML caller at run time.
    Q_INVOKABLE void StartPvpMatching();
    Q_INVOKABLE void CancelMatching();

    // Counts isEnteringGame, which IsFlowRunning() leaves out, but not startMatchingRoutine. With
    // only that handle active, IsBusy() is false while IsFlowRunning() is true.
    bool IsBusy() const { return isMatching || isEnteringGame; }
    bool IsMatching() const { return isMatching; }
    bool CanConnectForMatchmaking() const;
    static rooms::RoomOptions CreateQuickMatchRoomOptions();

    /// The matching popup with both cards; it changes nothing of the quick search.
    void ShowMatchedPlayers(const QString& opponentName, int opponentScore, const QString& opponentAvatarId);
    /// Closes the matched view of another flow; nothing while a quick match runs.
    void HideMatchedPlayers();

    // Entering the game is reported apart, through IsEnteringGame(), so a caller that cares about
    // both has to ask both.
    bool IsFlowRunning() const override { return isMatching || startMatchingRoutine; }
    bool IsEnteringGame() const override { return isEnteringGame; }
    void CancelFlow() override { CancelMatching(); }

protected:
    // This replaces the base version, and so does OnEnable below. RoomCallbacks::Awake turns on
    // scene syncing and RoomCallbacks::OnEnable connects the room events, so each override has to
    // call its base.
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // OnCreatedRoom and OnJoinRoomFailed are not overridden, so their empty base bodies run and
    // this flow takes no step on them.
    void OnConnectedToMaster() override;
    void OnDisconnected(DisconnectCause cause) override;
    void OnLeftRoom() override;
    void OnJoinRandomFailed(int code, const QString& message) override;
    void OnCreateRoomFailed(int code, const QString& message) override;
    void OnJoinedRoom() override;
    void OnPlayerEnteredRoom(int actorNumber) override;
    void OnPlayerPropertiesUpdate(int actorNumber) override;
    void OnPlayerLeftRoom(int actorNumber) override;
    void OnMasterClientSwitched(int actorNumber) override;

private:
    /// Searching for a human: neither given up nor settled on a bot.
    bool IsSearching() const { return isMatching && !isBotMatch; }
    /// Still looking, so the connection steps apply: nobody has been taken yet.
    bool IsLookingForRoom() const { return IsSearching() && !isEnteringGame; }

    Routine StartPvpMatchingFlow();
    void OnMicrophonePermissionResult(bool granted);
    void StartPvpMatchingAfterMicrophonePermission();
    void ShowNotEnoughEnergy(const QString& logMessage);

    void ShowLocalPlayer();
    void HideOpponent();
    void ShowOpponent(const QString& opponentName, int opponentScore, const QString& opponentAvatarId);
    void StartLookingText();
    void StopLookingText() { lookingTextRoutine.Stop(); }

    void ConnectOrRunMatchmaking();
    void JoinOrCreateMatch();
    void RetryAfterFailure();

    void TryShowHumanOpponent();

    void StartBotFallback();
    void StopBotFallback() { botFallbackRoutine.Stop(); }
    Routine EnterBotMatchAfterDelay(float delay);
    void TakeBot(const BotOpponentProfile& bot);

    void StartEnterGameCountdown();
    Routine SpendEnergyThenEnterGame();
    Routine EnterGameAfterDelay();
    void StartSceneSyncFallback();
    void GiveUpOnSilentMaster();

    // Each timed step has a handle of its own, so one can stop without the others:
    // StopLookingText() leaves botFallbackRoutine running.
    RoutineHandle lookingTextRoutine;
    RoutineHandle botFallbackRoutine;
    RoutineHandle enterGameRoutine;
    RoutineHandle microphonePermissionRoutine;
    RoutineHandle startMatchingRoutine;
    RoutineHandle energySpendRoutine;
    // Has no default constructor: the manager's constructor must give it the owner, the log texts
    // and the canConnect check.
    RoomRequest request;
    GameSceneEntry entry;
    bool isMatching = false;
    // While a human match is on, setting this ends IsLookingForRoom() but not IsSearching().
    bool isEnteringGame = false;
    // With isMatching and this both true, IsSearching() and IsLookingForRoom() are false, yet
    // IsMatching() and IsBusy() stay true.
    bool isBotMatch = false;
    bool energySpentForCurrentMatch = false;
};

}  // namespace kestrun
