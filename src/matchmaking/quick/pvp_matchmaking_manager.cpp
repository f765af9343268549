/*
 * Runs quick matchmaking from the button in the lobby to the loading of the battle. A click passes
 * the ban, energy and microphone checks, then the search asks for a two-player room while a timer
 * runs towards a bot. The first opponent taken, human or bot, sets isEnteringGame; the energy is
 * spent, and after a delay the scene loads. Room events and routines share isMatching,
 * isEnteringGame and isBotMatch, so the order in which these change matters. A failed spend or a
 * silent master leads back through CancelMatching, which works only once isEnteringGame is false.
 */
#include "matchmaking/quick/pvp_matchmaking_manager.h"

#include <tuple>
#include <utility>

#include "battle/voice/photon_friend_voice_manager.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "core/ui/toast_manager.h"
#include "economy/energy/lobby_energy_manager.h"
#include "matchmaking/animated_dots.h"
#include "matchmaking/opponent_identity.h"
#include "matchmaking/permission/microphone_permission_helper.h"
#include "protocol/api/energy.h"

namespace kestrun {
namespace {

constexpr auto QuickLobbySceneName = "Sanh";

void QuickLog(const QString& message) {
    PhotonDebugLog::Log(message);
}

// Feeds log lines only; whether there is enough energy is decided from the server's reply. A
// missing manager counts as 0.
int CurrentEnergyOrZero() {
    const LobbyEnergyManager* energy = LobbyEnergyManager::Instance();
    return energy ? energy->CurrentEnergy() : 0;
}

// A room without the property, or with another type, is not a quick room.
bool IsQuickRoom(const Room& room) {
    const std::string* type = room.properties.FindString(MatchPlayerData::MatchTypeProperty);
    return type && *type == MatchPlayerData::QuickMatchType;
}

}  // namespace

// The request gets the condition for connecting, and the entry gets the condition for still
// waiting, which holds from the moment an opponent is taken. The entry keeps
// sceneSyncFallbackDelay by reference, so a changed value applies from the next check on.
PvpMatchmakingManager::PvpMatchmakingManager()
    : request(*this,
              {.alreadyInRoom = "Already in room ",
               .alreadyInRoomEnd = ", leaving before matchmaking",
               .readyOnMaster = "Ready on Master, running matchmaking",
               .loadingConfig = "Loading Photon config before connect",
               .waitingForMaster = "Waiting for Master before matchmaking. ",
               .disconnecting = "Connected on %1, disconnecting to return Master",
               .timeout = "PvP network request timeout. ",
               .recovered = "PvP recovered in-room state. Room=%1 Players=%2"},
              [this] { return CanConnectForMatchmaking(); }),
      entry(
          *this, "PvP", [this] { return IsSearching() && isEnteringGame; }, sceneSyncFallbackDelay,
          [this] { GiveUpOnSilentMaster(); }) {}

QString PvpMatchmakingManager::GetLocalizedText(const LocalizedString& reference, const QString& fallback) {
    return KestrunLocalizedText::Get(reference, fallback);
}

bool PvpMatchmakingManager::CanConnectForMatchmaking() const {
    return IsLookingForRoom() && !Rooms().IsConnected();
}

// The type property is the same one that JoinOrCreateMatch filters by, so a room made here can be
// found by the next player who searches. IsQuickRoom also recognises the room by it.
rooms::RoomOptions PvpMatchmakingManager::CreateQuickMatchRoomOptions() {
    return {
        .maxPlayers = 2,
        .isVisible = true,
        .isOpen = true,
        .properties = {{MatchPlayerData::MatchTypeProperty, std::string(MatchPlayerData::QuickMatchType)}}};
}

void PvpMatchmakingManager::Awake() {
    RoomCallbacks::Awake();
    BannerAdPopupBlocker::EnsureOn(playMatchingPopup);
}

void PvpMatchmakingManager::OnEnable() {
    RoomCallbacks::OnEnable();
    MatchFlows::Add(*this);
    ListenWhileEnabled(pvpButton, &Button::Clicked, &PvpMatchmakingManager::StartPvpMatching);
    ListenWhileEnabled(closeButton, &Button::Clicked, &PvpMatchmakingManager::CancelMatching);
}

void PvpMatchmakingManager::OnDisable() {
    startMatchingRoutine.Stop();
    entry.StopSceneSyncFallback();
    // The list holds plain pointers, so a flow must leave it before it goes away; once out, it is
    // neither asked nor cancelled by the others.
    MatchFlows::Remove(*this);
}

// The start: ban, energy, microphone.

void PvpMatchmakingManager::StartPvpMatching() {
    QuickLog("PvP button clicked");
    // Two guards for two phases: startMatchingRoutine covers the wait for the energy server,
    // isMatching the search itself. A second click in either is ignored.
    if (isMatching || startMatchingRoutine) return QuickLog("PvP ignored: already matching");
    if (LeaderboardApiClient::IsCurrentPlayerBanned()) return QuickLog("PvP blocked: account banned");
    if (microphonePermissionRoutine) return QuickLog("PvP ignored: waiting microphone permission");
    if (MatchFlows::OtherIsEntering(*this))
        return QuickLog("PvP ignored: another match is entering the battle");
    startMatchingRoutine = StartRoutine(StartPvpMatchingFlow());
}

// Only asks whether the energy would be enough; it is spent once an opponent has been taken. A
// cost of 0 or less skips the question and goes straight on to the microphone.
Routine PvpMatchmakingManager::StartPvpMatchingFlow() {
    // Both start as true, so that a free match passes the two checks below without a reply.
    bool hasEnoughEnergy = true;
    bool hasReply = true;
    if (randomMatchEnergyCost > 0) {
        LobbyEnergyManager* energy = LobbyEnergyManager::Instance();
        if (!energy) {
            ShowNotEnoughEnergy("PvP blocked: LobbyEnergyManager missing");
            co_return;
        }
        // Shared, since the answer may come after this routine has been stopped.
        const auto answer = std::make_shared<std::optional<std::pair<bool, bool>>>();
        // The stored pair is "enough energy" and "the server replied".
        energy->SendEnergyRequest(
            api::StatusAction, 0,
            {this, [answer, cost = randomMatchEnergyCost](bool isOk, const EnergyServerResponse* reply) {
                 // Looks the manager up again when the answer comes, rather than keep a pointer
                 // across the wait. A reply after which HasEnergy(cost) is false gives {false,
                 // true} and the energy toast; a null reply gives a false second value and the
                 // unreachable toast.
                 const LobbyEnergyManager* manager = LobbyEnergyManager::Instance();
                 *answer = {isOk && manager && manager->HasEnergy(cost), reply != nullptr};
             }});
        while (!answer->has_value()) co_await NextFrame();
        std::tie(hasEnoughEnergy, hasReply) = **answer;
    }
    // The energy wait is over; from here the microphone's own handle keeps repeated clicks out.
    startMatchingRoutine = {};
    if (!hasReply) {
        // Without an answer nothing is known of the energy, so the meter is not blamed.
        QuickLog("PvP blocked: energy server unreachable");
        ToastManager::Show(GetLocalizedText(serverUnreachableMessage, ServerUnreachableFallback));
        co_return;
    }
    if (!hasEnoughEnergy) {
        ShowNotEnoughEnergy(QString("PvP blocked: not enough server energy. Need=%1 Current=%2")
                                .arg(randomMatchEnergyCost)
                                .arg(CurrentEnergyOrZero()));
        co_return;
    }
    // Checked again, since StartPvpMatching looked at it before the wait for the server.
    if (microphonePermissionRoutine) {
        QuickLog("PvP ignored: waiting microphone permission");
        co_return;
    }
    microphonePermissionRoutine = StartRoutine(MicrophonePermissionHelper::RequestPermission(
        {this, [this](bool granted) { OnMicrophonePermissionResult(granted); }}));
}

void PvpMatchmakingManager::ShowNotEnoughEnergy(const QString& logMessage) {
    QuickLog(logMessage);
    ToastManager::Show(GetLocalizedText(notEnoughEnergyMessage, NotEnoughEnergyFallback));
}

void PvpMatchmakingManager::OnMicrophonePermissionResult(bool granted) {
    // Cleared on either answer, so that a player who refused can click again and be asked anew.
    microphonePermissionRoutine = {};
    QuickLog("PvP microphone permission: " + TrueOrFalse(granted));
    if (granted) {
        StartPvpMatchingAfterMicrophonePermission();
    } else {
        ToastManager::Show(
            MicrophonePermissionHelper::RefusalText(microphoneRequiredMessage, MicrophoneRequiredFallback));
    }
}

// The search.

void PvpMatchmakingManager::StartPvpMatchingAfterMicrophonePermission() {
    // The friend room may have found its opponent while we asked.
    if (MatchFlows::OtherIsEntering(*this))
        return QuickLog("PvP ignored: another match is entering the battle");
    // Relies on the check above, since CancelOthers must not meet a flow that is already entering.
    MatchFlows::CancelOthers(*this);

    QuickLog("PvP start matching");
    PhotonFriendVoiceManager::DisableVoice();
    MatchPlayerData::SaveCurrentMatchType(MatchPlayerData::QuickMatchType);
    // Clears what an earlier match may have left. A stale energySpentForCurrentMatch would make
    // SpendEnergyThenEnterGame skip the payment.
    isEnteringGame = isBotMatch = energySpentForCurrentMatch = false;
    // Closes a request left open, which would make Begin refuse the new search.
    request.End();
    isMatching = true;
    if (playMatchingPopup) {
        // Begin here is paired with End in CancelMatching, so opening and closing the popup must
        // go together with these calls.
        BannerAdPopupBlocker::Begin(playMatchingPopup);
        playMatchingPopup->SetActive(true);
        QuickLog("Play_Matching popup opened for PvP search");
    }
    ShowLocalPlayer();
    HideOpponent();
    StartLookingText();
    // Set before the request below, so that the name is in place when a room is joined.
    Rooms().nickName = MatchPlayerData::PlayerName();
    ConnectOrRunMatchmaking();
    // Runs beside the connection and does not depend on it, so a player who finds no room can
    // still get a bot.
    StartBotFallback();
}

void PvpMatchmakingManager::ShowLocalPlayer() {
    if (localUserInfo) {
        localUserInfo->Show(MatchPlayerData::PlayerName(), MatchPlayerData::PlayerScore(), rankConfig,
                            MatchPlayerData::PlayerAvatarId());
    }
}

void PvpMatchmakingManager::HideOpponent() {
    if (opponentUserInfo) opponentUserInfo->Hide();
    if (lookingForOpponentText) lookingForOpponentText->SetActive(true);
}

void PvpMatchmakingManager::ShowOpponent(const QString& opponentName, int opponentScore,
                                         const QString& opponentAvatarId) {
    if (opponentUserInfo) opponentUserInfo->Show(opponentName, opponentScore, rankConfig, opponentAvatarId);
    StopLookingText();
    if (lookingForOpponentText) lookingForOpponentText->SetActive(false);
}

void PvpMatchmakingManager::StartLookingText() {
    StopLookingText();
    lookingTextRoutine = StartRoutine(
        AnimatedDots::Animate(lookingForOpponentText, lookingForOpponentMessage, LookingForOpponentFallback));
}

// Called at the start, on reaching the master and after leaving a room, so a search that is still
// on picks up again at each of these points.
void PvpMatchmakingManager::ConnectOrRunMatchmaking() {
    request.ConnectOrRun({}, [this] { JoinOrCreateMatch(); });
}

void PvpMatchmakingManager::JoinOrCreateMatch() {
    // Begin refuses while another request is open, which keeps a second join from being sent on
    // top of the first. The callback handles the case where the client turns out to be in a room
    // already.
    if (!request.Begin([this] { TryShowHumanOpponent(); })) {
        return QuickLog("PvP matchmaking skipped: network operation in progress");
    }
    QuickLog("JoinRandomOrCreateRoom quick");
    const Properties filter{
        {MatchPlayerData::MatchTypeProperty, std::string(MatchPlayerData::QuickMatchType)}};
    if (!Rooms().JoinRandomOrCreateRoom(filter, CreateQuickMatchRoomOptions())) {
        // Nothing was sent, so no room event will come to close the request; without this, the
        // next Begin would be refused.
        request.End();
        QuickLog("JoinRandomOrCreateRoom request was not sent. " + PhotonDebugLog::Connection());
    }
}

// End must come first, or Begin in JoinOrCreateMatch would refuse the retry as still in progress.
void PvpMatchmakingManager::RetryAfterFailure() {
    request.End();
    if (IsLookingForRoom()) JoinOrCreateMatch();
}

void PvpMatchmakingManager::CancelMatching() {
    QuickLog("PvP cancel matching");
    // From the moment an opponent is taken, here or in a friend room, the way back is closed.
    if (isEnteringGame || MatchFlows::OtherIsEntering(*this)) return;

    // Cleared before LeaveRoom below: OnLeftRoom goes on searching if it finds the search still
    // on.
    isMatching = isBotMatch = energySpentForCurrentMatch = false;
    request.End();
    StopLookingText();
    StopBotFallback();
    enterGameRoutine.Stop();
    energySpendRoutine.Stop();
    entry.StopSceneSyncFallback();
    // Covers a cancel that comes while the energy status is still being asked.
    startMatchingRoutine.Stop();
    if (playMatchingPopup) {
        BannerAdPopupBlocker::End(playMatchingPopup);
        playMatchingPopup->SetActive(false);
    }

    // In a room, the idle disconnect has to wait until the room is left, and OnLeftRoom does it
    // then. Outside a room no such event follows, so it happens here.
    if (Rooms().InRoom()) {
        PhotonFriendVoiceManager::DisableVoice();
        Rooms().LeaveRoom();
    } else {
        PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(QuickLobbySceneName);
    }
}

// The room service's events.

void PvpMatchmakingManager::OnConnectedToMaster() {
    QuickLog("Connected to Master. Region=" + Rooms().Region());
    if (IsLookingForRoom()) ConnectOrRunMatchmaking();
}

void PvpMatchmakingManager::OnDisconnected(DisconnectCause cause) {
    QuickLog("Disconnected. Cause=" + ToString(cause));
    // The request went with the connection, so the reconnect must send it anew.
    request.End();
    if (IsLookingForRoom()) request.Connect();
}

void PvpMatchmakingManager::OnLeftRoom() {
    QuickLog("Left room");
    // Closed before the branch, so that a search that is still on can send its next request.
    request.End();
    if (IsLookingForRoom()) {
        ConnectOrRunMatchmaking();
    } else {
        PhotonPunIdleDisconnect::DisconnectIfIdleInLobby(QuickLobbySceneName);
    }
}

void PvpMatchmakingManager::OnJoinRandomFailed(int code, const QString& message) {
    QuickLog(QString("Join random failed. Code=%1 Message=%2").arg(code).arg(message));
    RetryAfterFailure();
}

void PvpMatchmakingManager::OnCreateRoomFailed(int code, const QString& message) {
    QuickLog(QString("Create room failed. Code=%1 Message=%2").arg(code).arg(message));
    // The combined request can fail while joining or while creating, and both failures are
    // answered with the same retry.
    RetryAfterFailure();
}

void PvpMatchmakingManager::OnJoinedRoom() {
    const Room* room = Rooms().CurrentRoom();
    QuickLog(
        QString("Joined room %1. Players=%2").arg(PhotonDebugLog::RoomName(), PhotonDebugLog::Players()));
    // An answer that comes after the bot was taken leaves us in a room that a stranger would join and
    // wait in, while we battle the bot.
    if (room && IsQuickRoom(*room) && isMatching && isBotMatch) {
        QuickLog("Leaving quick room joined after the bot was taken");
        // Returns without publishing properties or looking for an opponent, and leaves isMatching
        // alone, since the bot match goes on.
        Rooms().LeaveRoom();
        return;
    }
    // A join that does not belong to this search, such as one into a friend room, is left alone.
    if (!isMatching) return;
    request.End();
    // Publishes this player's data, which the other client needs in order to show and save its
    // opponent.
    Rooms().SetLocalPlayerProperties(MatchPlayerData::CreateLocalPlayerProperties());
    // Whoever joins an existing room finds the opponent already there. The one who created it
    // finds nobody yet and gets here again through OnPlayerEnteredRoom.
    TryShowHumanOpponent();
}

void PvpMatchmakingManager::OnPlayerEnteredRoom(int actorNumber) {
    QuickLog(
        QString("Player entered room. Actor=%1 Players=%2").arg(actorNumber).arg(PhotonDebugLog::Players()));
    TryShowHumanOpponent();
}

void PvpMatchmakingManager::OnPlayerPropertiesUpdate(int actorNumber) {
    QuickLog(QString("Player properties updated. Actor=%1").arg(actorNumber));
    // The opponent may have been shown with default values before their properties came. Running
    // this again refreshes the screen and the saved identity, while StartEnterGameCountdown
    // ignores the repeat.
    TryShowHumanOpponent();
}

void PvpMatchmakingManager::OnPlayerLeftRoom(int actorNumber) {
    QuickLog(QString("PvP player left room. Actor=%1 Entering=%2 Master=%3")
                 .arg(actorNumber)
                 .arg(TrueOrFalse(isEnteringGame), TrueOrFalse(Rooms().IsMasterClient())));
    // Matters only while entering: it starts the periodic check, so that a player left behind
    // still gets into the battle.
    entry.OnPlayerLeft();
}

void PvpMatchmakingManager::OnMasterClientSwitched(int actorNumber) {
    QuickLog(QString("PvP master switched. NewMaster=%1 LocalMaster=%2 Entering=%3")
                 .arg(actorNumber)
                 .arg(TrueOrFalse(Rooms().IsMasterClient()), TrueOrFalse(isEnteringGame)));
    // While entering, a client that has become master loads the scene at once, without waiting for
    // the fallback's next check.
    entry.OnMasterClientSwitched("Local client became PvP master while entering game. Loading Game scene.");
}

// The opponent.

void PvpMatchmakingManager::TryShowHumanOpponent() {
    // Several room events lead here, in no fixed order, so the method must bear being called again
    // for the same opponent. Without a search or a room it does nothing.
    if (!IsSearching() || !Rooms().CurrentRoom()) return;
    const RoomPlayer* opponent = GetOpponentPlayer();
    if (!opponent) return QuickLog("PvP room has no opponent yet. Players=" + PhotonDebugLog::Players());

    const OpponentIdentity identity = OpponentIdentity::Read(*opponent);
    QuickLog("Matched human opponent: " + identity.Describe());
    // In the lobby this only notes the room: voice starts with the battle scene.
    PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    ShowOpponent(identity.name, identity.score, identity.avatarId);
    // Saved before the countdown starts, so that the battle has the opponent's data whichever path
    // loads the scene.
    identity.Save();
    // A human takes precedence: once one is found, the bot timer must not replace them.
    StopBotFallback();
    StartEnterGameCountdown();
}

// Only shows the popup with both players filled in; it starts no search and changes none of the
// match flags.
void PvpMatchmakingManager::ShowMatchedPlayers(const QString& opponentName, int opponentScore,
                                               const QString& opponentAvatarId) {
    if (playMatchingPopup) {
        BannerAdPopupBlocker::Begin(playMatchingPopup);
        playMatchingPopup->SetActive(true);
        QuickLog("Play_Matching popup opened");
    } else {
        QuickLog("Play_Matching popup missing reference");
    }
    ShowLocalPlayer();
    ShowOpponent(opponentName, opponentScore, opponentAvatarId);
}

void PvpMatchmakingManager::HideMatchedPlayers() {
    // A popup that belongs to a running flow stays open; CancelMatching closes that one.
    if (IsBusy() || !playMatchingPopup) return;
    BannerAdPopupBlocker::End(playMatchingPopup);
    playMatchingPopup->SetActive(false);
}

// The bot.

void PvpMatchmakingManager::StartBotFallback() {
    StopBotFallback();
    // A fresh random wait between the two bounds is drawn each time, also when the bot service had
    // nobody to offer.
    botFallbackRoutine =
        StartRoutine(EnterBotMatchAfterDelay(App().random.Range(botMinWaitTime, botMaxWaitTime)));
}

Routine PvpMatchmakingManager::EnterBotMatchAfterDelay(float delay) {
    co_await RealSeconds(delay);
    // One who is in the room already counts, even before we have shown them.
    if (!isMatching || isEnteringGame || GetOpponentPlayer()) co_return;

    // The outer optional says that an answer has come, the inner one whether it holds a bot. A
    // found profile fills both, while emplace() in the error callback fills only the outer, which
    // ends the wait with no bot.
    const auto bot = std::make_shared<std::optional<std::optional<BotOpponentProfile>>>();
    LeaderboardApiClient::LoadBotOpponent({this, [bot](const BotOpponentProfile& found) { *bot = found; }},
                                          {this, [bot](const QString&) { bot->emplace(); }});
    while (!bot->has_value()) co_await NextFrame();

    // A human match or a cancel during the wait calls StopBotFallback, so reaching this point
    // means that the search still wants a bot.
    if (!**bot) {
        QuickLog("Bot API returned no opponent. Keeping player in matchmaking queue.");
        StartBotFallback();
        co_return;
    }
    TakeBot(***bot);
}

void PvpMatchmakingManager::TakeBot(const BotOpponentProfile& bot) {
    // Set before LeaveRoom and the countdown: OnJoinedRoom uses it to leave a room that is joined
    // too late, and EnterGameAfterDelay to load the scene locally.
    isBotMatch = true;
    QuickLog("Bot matched: " + bot.BotName());
    PhotonFriendVoiceManager::DisableVoice();
    MatchPlayerData::SaveBotOpponent(&bot);
    ShowOpponent(bot.BotName(), bot.Score(), bot.AvatarId());
    // The room is given up so that no stranger joins it and waits for a player who is battling a
    // bot.
    if (Rooms().InRoom()) Rooms().LeaveRoom();
    StartEnterGameCountdown();
}

// Into the battle.

void PvpMatchmakingManager::StartEnterGameCountdown() {
    // Once in a search: a cancel or a refused spend is the only way to clear it.
    if (isEnteringGame || enterGameRoutine || energySpendRoutine) return;
    // Set before the energy is spent, so the wait for the server is already covered:
    // CancelMatching returns early, and other flows see this one as entering.
    isEnteringGame = true;
    energySpendRoutine = StartRoutine(SpendEnergyThenEnterGame());
}

Routine PvpMatchmakingManager::SpendEnergyThenEnterGame() {
    bool succeeded = true;
    bool hasReply = true;
    // Energy already paid for this match is not asked for again, and a free match sends no
    // request. In both cases succeeded stays true.
    if (!energySpentForCurrentMatch && randomMatchEnergyCost > 0) {
        if (LobbyEnergyManager* energy = LobbyEnergyManager::Instance()) {
            const auto answer = std::make_shared<std::optional<std::pair<bool, bool>>>();
            energy->SendEnergyRequest(api::SpendAction, randomMatchEnergyCost,
                                      {this, [answer](bool isOk, const EnergyServerResponse* reply) {
                                           *answer = {isOk, reply != nullptr};
                                       }});
            while (!answer->has_value()) co_await NextFrame();
            std::tie(succeeded, hasReply) = **answer;
        } else {
            QuickLog("PvP cannot spend energy: LobbyEnergyManager missing");
            // hasReply stays true here, so a missing manager ends in the energy toast and not in
            // the one about the server.
            succeeded = false;
        }
    }
    // Cleared before CancelMatching below, which stops this handle and would otherwise stop the
    // very routine that is calling it.
    energySpendRoutine = {};
    if (succeeded) {
        // Set only after success, so a refused spend leaves nothing marked as paid.
        energySpentForCurrentMatch = true;
        QuickLog(QString("PvP spent %1 server energy").arg(randomMatchEnergyCost));
        enterGameRoutine = StartRoutine(EnterGameAfterDelay());
        co_return;
    }
    if (hasReply) {
        ShowNotEnoughEnergy(QString("PvP enter game cancelled: not enough server energy. Need=%1 Current=%2")
                                .arg(randomMatchEnergyCost)
                                .arg(CurrentEnergyOrZero()));
    } else {
        QuickLog("PvP enter game cancelled: energy server unreachable");
        ToastManager::Show(GetLocalizedText(serverUnreachableMessage, ServerUnreachableFallback));
    }
    // Must come before CancelMatching, which returns at once while the flag is set and would leave
    // the popup open and the room joined.
    isEnteringGame = false;
    CancelMatching();
}

Routine PvpMatchmakingManager::EnterGameAfterDelay() {
    co_await RealSeconds(enterGameDelay);
    // The bot comes first, because the room that TakeBot left may not be gone yet, and asking the
    // room service could then send the player down the path for two humans.
    if (isBotMatch) {
        entry.LoadGameSceneLocally("Loading Game scene vs bot");
    } else if (Rooms().IsMasterClient()) {
        // Asked before InRoom, since the master is in the room too and would otherwise wait for
        // itself.
        entry.LoadGameSceneAsMaster("PvP master loading Game scene");
    } else if (Rooms().InRoom()) {
        QuickLog("PvP non-master waiting for synced Game scene");
        StartSceneSyncFallback();
    } else {
        // The room was lost during the delay, so nobody is left to load the scene for this client.
        entry.LoadGameSceneLocally("Not in room, loading Game scene locally");
    }
}

void PvpMatchmakingManager::StartSceneSyncFallback() {
    // A bot match has no master to wait for.
    if (!isBotMatch) entry.StartSceneSyncFallback();
}

// Called by the entry's fallback once the master has stayed silent for too long. It clears
// isEnteringGame first, because CancelMatching does nothing while that is set; the cancel then
// closes the popup and leaves the room.
void PvpMatchmakingManager::GiveUpOnSilentMaster() {
    // No battle was played, so no points move; the spent energy stays with the server.
    isEnteringGame = false;
    CancelMatching();
    ToastManager::Show(GetLocalizedText(roomNotRespondingMessage, BattleRoom::RoomNotRespondingFallback));
}

}  // namespace kestrun
