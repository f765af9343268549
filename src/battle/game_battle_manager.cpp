/*
 * Takes one battle from scene entry to the result and back to the lobby. Start settles whether it
 * is a bot or a room battle, then Update runs the countdown and, in play, pushes the bar from both
 * sides' bark power. A crossed threshold or expired time goes to RequestEndBattle: a bot battle
 * ends at once, while a room battle normally waits until the winner written to the room comes back
 * as a property change. Room notices can arrive in any phase, so battleStarted,
 * battleResultRequested, battleEnded and isReturningToLobby decide which of them still have an
 * effect.
 */
#include "battle/game_battle_manager.h"

#include "battle/voice/photon_friend_voice_manager.h"
#include "community/announcements/battle_win_announcement_manager.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"
#include "core/realtime/photon_pun_idle_disconnect.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/scores/player_stats_tracker.h"
#include "core/settings/manager_setting.h"
#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "economy/ads/battle_interstitial_ad_manager.h"
#include "engine/text.h"

namespace kestrun {
namespace {

QString StoredOpponentName() {
    return App().settings.GetString(MatchPlayerData::MatchOpponentNameKey, "Opponent");
}

void ShowBark(GamePlayerSlotUI* slot, BarkMessage bark) {
    if (!slot) return;
    slot->SetBarkPower(bark.power);
    slot->SetBarking(bark.isBarking);
}

/// The configured effect, else one among the loaded objects, else a new one on `host`.
template <class Effect>
void ResolveEffect(QPointer<Effect>& effect, bool autoCreate, GameObject& host) {
    if (!effect) effect = App().scenes.Find<Effect>();
    // With autoCreate off and nothing found the pointer stays null, so later uses of the effects
    // test it first.
    if (!effect && autoCreate) effect = &host.Add<Effect>();
    if (effect) effect->Initialize();
}

}  // namespace

void GameBattleManager::Awake() {
    // Lets the static RefreshPhotonVoiceMicMode reach the running battle; OnDisable takes the
    // entry back.
    App().State<CurrentBattle>().current = this;
    if (!barkMicDetector) barkMicDetector = Object().Get<BarkMicDetector>();
    ResolveEffect(incomingBarkImpact, autoCreateIncomingBarkImpact, Object());
    ResolveEffect(hitShake, autoCreateHitShake, Object());
}

// On the first enable hasBegun is still false and Start does the listening; an enable after that
// has to listen again here.
void GameBattleManager::OnEnable() {
    // The first frame reads what the room already holds and only then listens, so that no notice comes
    // before the battle is set up.
    if (hasBegun) ListenToRoom();
}

// The kind of match is settled first, because the duration, the voice and the source of the start
// time all depend on it.
void GameBattleManager::Start() {
    SettingsStore& settings = App().settings;
    // Only a scene entered without any hand-over plays the stored defaults as a bot when not in a room.
    const bool isHumanHandedOver = settings.HasKey(MatchPlayerData::MatchOpponentIsBotKey) &&
                                   settings.GetInt(MatchPlayerData::MatchOpponentIsBotKey) != 1;
    // A stored 1 gives a bot battle. A stored 0 counts as a human handed over, so without a room
    // it is no bot battle and is abandoned below. With no key and no room it becomes a bot battle.
    isBotMatch = !isHumanHandedOver &&
                 (settings.GetInt(MatchPlayerData::MatchOpponentIsBotKey) == 1 || !room.Current());
    if (!isBotMatch && !room.Current()) {
        return AbandonBeforeBattle("Room lost before the battle scene started. Back to the lobby.");
    }
    clock.isRoomBattle = !isBotMatch;
    clock.activeBattleDurationSeconds = GetBattleDurationForCurrentMatch();
    ConfigureVoiceForCurrentMatch();
    room.CloseCurrentRoomForGameplay();
    SetupSlots();
    SetRightFill(0.5f);
    ResetIncomingEffects();
    // StartBattle turns listening on; a requested result or FreezeBattle turns it off again.
    if (barkMicDetector) barkMicDetector->SetListening(false);
    SetBattleTimerVisible(false);
    if (resultUI) {
        resultUI->Hide();
        ListenWhileEnabled(resultUI->BackToLobbyButton(), &Button::Clicked,
                           &GameBattleManager::ReturnToLobby);
    }
    hasBegun = true;
    // Comes before SetupPhotonStartTime, since a client that is not the master gets the start time
    // through OnRoomPropertiesChanged.
    ListenToRoom();

    if (!isBotMatch) return SetupPhotonStartTime();
    SetupBotBrain();
    clock.hasStartTime = true;
    // A bot battle runs on local real time and waits for nobody: set up at 100 with the default
    // countdown of 5, it starts at 105.
    clock.localStartTime = App().time.real + countdownSeconds;
}

void GameBattleManager::Update() {
    // While a requested result is pending the bar must stand still, so this also stops the frames
    // between the request and the room's answer.
    if (battleEnded || battleResultRequested || isReturningToLobby) return;
    // Not once it runs, since a corrected server clock may step back a little.
    if (!battleStarted) UpdateCountdown();
    // A second test rather than an else: UpdateCountdown may have just started the battle, whose
    // first step then runs in the same frame.
    if (battleStarted) UpdateBattle();
}

void GameBattleManager::OnDisable() {
    StopBattleResultTimeout();
    PhotonFriendVoiceManager::ClearSharedBarkMicInput(barkMicDetector);
    if (hitShake) hitShake->ResetShake();
    QPointer<GameBattleManager>& current = App().State<CurrentBattle>().current;
    // Clears the entry only if it is still ours, as another battle may have registered itself in
    // the meantime.
    if (current == this) current = nullptr;
}

void GameBattleManager::RefreshPhotonVoiceMicMode() {
    if (GameBattleManager* battle = App().State<CurrentBattle>().current)
        battle->ConfigureVoiceForCurrentMatch();
}

void GameBattleManager::ConfigureVoiceForCurrentMatch() {
    ConfigureSharedBarkMicForVoice();
    if (isBotMatch) {
        PhotonFriendVoiceManager::DisableVoice();
    } else {
        PhotonFriendVoiceManager::EnableFriendVoiceForCurrentRoom();
    }
}

// Runs at the start and again whenever the setting changes in mid-battle, so both outcomes must be
// set in full.
void GameBattleManager::ConfigureSharedBarkMicForVoice() {
    // One capture serves both the detector and the voice, which reads it without changing it.
    if (!isBotMatch && barkMicDetector && ManagerSetting::IsBackupMicModeEnabled()) {
        barkMicDetector->SetMicrophoneEnabled(true);
        barkMicDetector->EnsureMicrophoneStarted();
        PhotonFriendVoiceManager::SetSharedBarkMicInput(barkMicDetector);
    } else {
        // Also reached when the backup mode is switched off during a battle, which takes back a
        // detector shared earlier.
        PhotonFriendVoiceManager::ClearSharedBarkMicInput(barkMicDetector);
    }
}

void GameBattleManager::ListenToRoom() {
    GameRooms* client = &Rooms();
    ListenWhileEnabled(client, &RoomClient::RoomPropertiesChanged,
                       &GameBattleManager::OnRoomPropertiesChanged);
    ListenWhileEnabled(client, &RoomClient::PlayerPropertiesChanged,
                       &GameBattleManager::OnPlayerPropertiesChanged);
    ListenWhileEnabled(client, &RoomClient::MasterClientSwitched, &GameBattleManager::OnMasterClientSwitched);
    ListenWhileEnabled(client, &RoomClient::PlayerLeftRoom, &GameBattleManager::OnPlayerLeftRoom);
    ListenWhileEnabled(client, &RoomClient::LeftRoom, &GameBattleManager::OnLeftRoom);
    ListenWhileEnabled(client, &RoomClient::EventReceived, &GameBattleManager::OnEvent);
    // The answers to what SubmitPoints sends come after the result is settled, and these two
    // handlers correct the figures shown.
    ListenWhileEnabled(&LeaderboardApiClient::EnsureInstance(), &LeaderboardApiClient::ScoreChangeAnswered,
                       &GameBattleManager::OnScoreChangeAnswered);
    ListenWhileEnabled(&LeaderboardApiClient::EnsureInstance(),
                       &LeaderboardApiClient::OpponentScoreChangeAnswered,
                       &GameBattleManager::OnOpponentScoreChangeAnswered);
}

void GameBattleManager::OnRoomPropertiesChanged(const Properties& changes) {
    if (isBotMatch) return;
    // A start that arrives here also ends the wait in WaitForStartTime without abandoning the
    // battle, because that routine looks at hasStartTime when it wakes.
    if (const auto start = BattleRoom::FindStartTime(changes)) {
        clock.startServerTime = *start;
        clock.hasStartTime = true;
    }
    // The usual end of a room battle, on the client that asked for the winner as well as on the
    // other one. A repeated notice does nothing once battleEnded is set.
    if (const auto winner = BattleRoom::TryGetActorNumber(changes)) ApplyPhotonBattleResult(*winner);
}

// The length of a room battle depends on the rules version, which may reach the room only after
// Start has read it. The actor does not matter, since the duration is worked out anew from the
// room.
void GameBattleManager::OnPlayerPropertiesChanged(int /*actorNumber*/, const Properties& changes) {
    if (isBotMatch || !changes.Find(MatchPlayerData::BattleRulesVersionProperty)) return;
    clock.activeBattleDurationSeconds = GetBattleDurationForCurrentMatch();
    UpdateBattleTimerText();
}

// SetupPhotonStartTime looks for a stored start before it writes one, so a start that the old
// master did manage to store is kept.
void GameBattleManager::OnMasterClientSwitched() {
    // The master left before it wrote the start, which is now ours to write.
    if (!isBotMatch && !clock.hasStartTime && room.IsMasterClient()) SetupPhotonStartTime();
}

void GameBattleManager::OnPlayerLeftRoom(int actorNumber) {
    if (battleEnded || battleResultRequested || isReturningToLobby || isBotMatch) return;
    // A winner the room already holds goes before our own view of the bar. If there is none, a
    // player who leaves during the countdown settles nothing here.
    if (TryApplyExistingPhotonBattleResult() || !battleStarted) return;
    const bool didWin = bar.DetermineDidWinByCurrentBar();
    PhotonDebugLog::Log("Opponent left during battle. Freezing result by current bar. LocalWin=" +
                        TrueOrFalse(didWin));
    // The one who left is no longer among the players, so a local loss names them here.
    RequestEndBattle(didWin, actorNumber);
}

// The same notice means different things by phase: the expected end of our own leaving, nothing
// once the battle is over, an abandoned battle before the start, and a battle that does not count
// while it runs or waits for its winner.
void GameBattleManager::OnLeftRoom() {
    if (isReturningToLobby) return LoadLobby();
    // After the end the result stays on screen; ReturnToLobby then finds no room and loads the
    // lobby directly.
    if (isBotMatch || battleEnded) return;
    // A room battle that has not begun has nobody left to play against.
    if (!battleStarted && !battleResultRequested)
        return AbandonBeforeBattle("Room lost before the battle began. Back to the lobby.");
    EndBattleThatDoesNotCount("Room lost during the battle. It does not count.");
}

float GameBattleManager::GetBattleDurationForCurrentMatch() const {
    // A bot battle takes the newer length, 30 seconds by default. The floor of 1 keeps a
    // configured 0 from ending it as soon as it starts.
    if (isBotMatch) return std::max(1.0f, newVersionBattleDurationSeconds);
    return room.GetBattleDurationForCurrentMatch(battleDurationSeconds, newVersionBattleDurationSeconds);
}

void GameBattleManager::SetupSlots() {
    const auto setUp = [](GamePlayerSlotUI* slot, const QString& name) {
        if (!slot) return;
        slot->SetPlayerName(name);
        slot->SetWaiting();
    };
    setUp(leftPlayerSlot, MatchPlayerData::PlayerName());
    setUp(rightPlayerSlot, StoredOpponentName());
    SetAvatarImage(localAvatarImage, MatchPlayerData::PlayerAvatarId());
    SetAvatarImage(opponentAvatarImage, App().settings.GetString(MatchPlayerData::MatchOpponentAvatarIdKey,
                                                                 MatchPlayerData::DefaultAvatarId));
}

void GameBattleManager::SetAvatarImage(Picture* image, const QString& avatarId) {
    SetSprite(image, avatarDatabase ? avatarDatabase->GetAvatarSprite(avatarId) : Sprite());
}

// The model exists only in bot battles, and UpdateBattle dereferences it without a test. Start
// therefore calls this before it sets the start time.
void GameBattleManager::SetupBotBrain() {
    const int strength = App().settings.GetInt(MatchPlayerData::MatchOpponentBotStrengthKey,
                                               BotOpponentProfile::DefaultStrength);
    botModel.emplace(bot, strength, App().time.real, App().random);
}

// Only the master writes the start, so both ends count down to one server time. The others read it
// from the room or wait for the notice.
void GameBattleManager::SetupPhotonStartTime() {
    if (const auto start = room.StoredStartTime()) {
        clock.startServerTime = *start;
        clock.hasStartTime = true;
        room.EnsurePhotonBattleResultProperty();
    } else if (room.IsMasterClient()) {
        clock.startServerTime = room.PublishStartTime(countdownSeconds);
        clock.hasStartTime = true;
    } else {
        StartRoutine(WaitForStartTime());
    }
}

Routine GameBattleManager::WaitForStartTime() {
    // A master that acts writes it on its first frame.
    co_await RealSeconds(BattleRoom::MaxWaitForMasterSeconds);
    // Nothing cancels this routine when the start arrives, so after the wait it must check again
    // whether there is still something to abandon.
    if (clock.hasStartTime || battleEnded || isReturningToLobby) co_return;
    AbandonBeforeBattle("Battle start time never arrived. Leaving the room.");
}

void GameBattleManager::AbandonBeforeBattle(const QString& logMessage) {
    if (isReturningToLobby) return;
    PhotonDebugLog::Log(logMessage);
    // Must be set before the room is left: OnLeftRoom then loads the lobby instead of coming back
    // here. It also stops Update and keeps a second call from showing the toast twice.
    isReturningToLobby = true;
    PhotonFriendVoiceManager::DisableVoice();
    ToastManager::ShowInNextScene(
        KestrunLocalizedText::Get(roomNotRespondingMessage, BattleRoom::RoomNotRespondingFallback));
    // Start can call this before anything listens to the room. It does so only without a room, so
    // no notice of leaving is needed then.
    if (!room.Current()) return LoadLobby();
    // The lobby follows once the room says that we have left.
    Rooms().LeaveRoom();
}

// Hands over both times, since a bot battle is timed by the local clock and a room battle by the
// server's.
BattleClock::Now GameBattleManager::Now() const {
    return {App().time.real, room.ServerTime()};
}

void GameBattleManager::UpdateCountdown() {
    const float secondsLeft = clock.SecondsToStart(Now(), countdownSeconds);
    // Without a known start the seconds left prove nothing, so hasStartTime has to hold as well
    // before the battle may begin.
    if (clock.hasStartTime && secondsLeft <= 0) {
        StartBattle();
        return;
    }
    SetActive(countdownText, true);
    // Rounded up, so that 4.2 seconds left reads 5 and 0.2 reads 1.
    SetText(countdownText, QString::number(CeilToInt(secondsLeft)));
}

void GameBattleManager::StartBattle() {
    // From here on PlayIncomingBarkImpact lets impacts through; barks that arrive during the
    // countdown are stored and shown on the slot but play no effect.
    battleStarted = true;
    SetActive(countdownText, false);
    SetBattleTimerVisible(true);
    UpdateBattleTimerText();
    if (barkMicDetector) barkMicDetector->SetListening(true);
    ResetIncomingEffects();
}

float GameBattleManager::GetBattleTimeRemaining() const {
    return clock.GetBattleTimeRemaining(Now(), battleDurationSeconds);
}

void GameBattleManager::UpdateBattleTimerText() {
    // Rounded up, so that 0.3 seconds left still reads 1, and a value below zero, such as -1.2
    // after a late frame, reads 0.
    SetText(battleTimerText, QString::number(std::max(0, CeilToInt(GetBattleTimeRemaining()))));
}

// One frame of play, in a fixed order: read both sides, push the bar, draw it, then look for an
// end. Testing for an end earlier would judge the bar of the previous frame.
void GameBattleManager::UpdateBattle() {
    UpdateBattleTimerText();

    BarkMessage local;
    if (barkMicDetector) {
        // The multiplier can lift the power above the range, so it is clamped: 0.8 with a
        // multiplier of 1.5 gives 1, not 1.2.
        local.power = Clamp01(barkMicDetector->BarkPower() * tug.playerBarkPowerMultiplier);
        // Voice input that is no bark lights the slot too, but only the power goes into the bar.
        local.isBarking = barkMicDetector->IsBarking() || barkMicDetector->HasAnyVoiceInput();
    }
    // Speaking to a friend shows as barking, though it does not move the bar.
    float voicePower = 0;
    bool isVoiceBarking = false;
    if (!isBotMatch && room.IsFriendMatch() &&
        PhotonFriendVoiceManager::TryGetLocalGameplayVoice(voicePower, isVoiceBarking)) {
        local.isBarking = local.isBarking || isVoiceBarking;
    }
    ShowBark(leftPlayerSlot, local);
    if (isBotMatch) {
        // The bot's bark takes the same path as one from the room, so the slot, the bar and the
        // effects treat both alike.
        TakeOpponentBark(botModel->UpdateBotOpponent(App().time.real));
    } else {
        room.SendBarkData(local, App().time.real, sendBarkInterval);
        // The last power received keeps pushing between messages, so a silent connection has to be
        // cut off. With the defaults, 0.35 against a message every 0.06 seconds, about five
        // missing messages in a row are bridged.
        if (App().time.real - opponentLastBarkTime > remoteBarkTimeout) {
            opponentBarkPower = 0;
            ShowBark(rightPlayerSlot, {});
        }
    }

    bar.Push(tug, local.power, opponentBarkPower, App().time.scaledDelta);
    SetRightFill(bar.rightFillAmount);
    TryEndBattle();
    // A result that was requested but not yet applied leaves battleEnded false; RequestEndBattle
    // then drops the second call by itself.
    if (!battleEnded) TryEndBattleByTime();
}

void GameBattleManager::OnEvent(std::uint8_t code, std::span<const Value> content) {
    if (battleEnded || battleResultRequested || code != BarkEventCode) return;
    // Content that does not decode is ignored and does not renew opponentLastBarkTime, so it
    // cannot hold off the timeout.
    if (const auto bark = BarkMessage::Decode(content)) {
        opponentLastBarkTime = App().time.real;
        TakeOpponentBark(*bark);
    }
}

// The power is kept for the following frames, as UpdateBattle pushes with it until the next bark
// or the timeout replaces it.
void GameBattleManager::TakeOpponentBark(BarkMessage bark) {
    opponentBarkPower = bark.power;
    ShowBark(rightPlayerSlot, bark);
    PlayIncomingBarkImpact(bark.power, bark.isBarking);
}

void GameBattleManager::PlayIncomingBarkImpact(float power, bool isIncomingActive) {
    if (!battleStarted) return;
    if (incomingBarkImpact) incomingBarkImpact->PlayImpact(power, isIncomingActive);
    // The impact display is told of inactive barks as well, the shake only of active ones.
    if (hitShake && isIncomingActive) hitShake->PlayImpact(power);
}

void GameBattleManager::ResetIncomingEffects() {
    if (incomingBarkImpact) incomingBarkImpact->ResetImpact();
    if (hitShake) hitShake->ResetShake();
}

void GameBattleManager::SetRightFill(float value) {
    bar.rightFillAmount = value;
    if (rightFillImage) rightFillImage->SetFillAmount(value);
    if (leftFillImage && !onlyDriveRightFill) leftFillImage->SetFillAmount(1 - value);
    UpdateSlotScaleByBattleBar();
}

void GameBattleManager::UpdateSlotScaleByBattleBar() {
    if (leftPlayerSlot) leftPlayerSlot->SetWinAmount(bar.rightFillAmount);
    if (rightPlayerSlot) rightPlayerSlot->SetWinAmount(1 - bar.rightFillAmount);
}

void GameBattleManager::TryEndBattle() {
    // Gives no value while neither side has reached its threshold. NoWinnerActor here means that
    // no opponent is named in advance.
    if (const auto didWin = bar.ResultByThreshold(tug)) RequestEndBattle(*didWin, NoWinnerActor);
}

void GameBattleManager::TryEndBattleByTime() {
    // When time runs out the bar always names one side, so there is no draw.
    if (GetBattleTimeRemaining() <= 0) RequestEndBattle(bar.DetermineDidWinByCurrentBar(), NoWinnerActor);
}

void GameBattleManager::RequestEndBattle(bool didWin, int opponentActorNumberOverride) {
    if (battleEnded || battleResultRequested) return;
    if (isBotMatch) return EndBattle(didWin);
    if (!room.Current()) return EndBattleThatDoesNotCount("No room to settle the battle. It does not count.");
    // The other client may have settled the battle first; its winner is taken over instead of
    // asking for a second one.
    if (TryApplyExistingPhotonBattleResult()) return;
    const int winner = room.GetWinnerActorNumber(didWin, opponentActorNumberOverride);
    // With no actor to name there is nothing the room could settle, so the local view ends the
    // battle.
    if (winner == NoWinnerActor) return EndBattle(didWin);

    // Stops Update and OnEvent until the answer comes. battleEnded stays false on purpose, because
    // ApplyPhotonBattleResult would otherwise refuse the winner.
    battleResultRequested = true;
    battleStarted = false;
    if (barkMicDetector) barkMicDetector->SetListening(false);
    for (GamePlayerSlotUI* slot : {leftPlayerSlot.data(), rightPlayerSlot.data()}) {
        if (slot) slot->SetBarking(false);
    }
    ResetIncomingEffects();

    const bool sent = room.RequestWinner(winner);
    PhotonDebugLog::Log(
        QString("Battle result requested. WinnerActor=%1 Sent=%2").arg(winner).arg(TrueOrFalse(sent)));
    // An accepted write comes back to us too, and ends the battle there.
    if (sent) {
        StartBattleResultTimeout();
    } else {
        EndBattleThatDoesNotCount("The winner could not be sent. The battle does not count.");
    }
}

void GameBattleManager::ApplyPhotonBattleResult(int winnerActorNumber) {
    // The winner can arrive by a notice, by a stored property or by the check after the timeout.
    // Only the first one may count, or the points would be settled twice.
    if (battleEnded) return;
    // Each client derives its own outcome from the same number: with winner 2, actor 2 has won and
    // actor 1 has lost.
    const bool didWin = room.IsLocalActor(winnerActorNumber);
    PhotonDebugLog::Log(QString("Battle result applied. WinnerActor=%1 LocalWin=%2")
                            .arg(winnerActorNumber)
                            .arg(TrueOrFalse(didWin)));
    EndBattle(didWin);
}

bool GameBattleManager::TryApplyExistingPhotonBattleResult() {
    const std::optional<int> winner = room.StoredWinner();
    if (winner) ApplyPhotonBattleResult(*winner);
    // True whenever the room holds a winner, even if the battle had already ended and nothing was
    // applied, so callers can read it as settled.
    return winner.has_value();
}

void GameBattleManager::StartBattleResultTimeout() {
    StopBattleResultTimeout();
    battleResultTimeoutRoutine = StartRoutine(BattleResultRequestTimeout());
}

Routine GameBattleManager::BattleResultRequestTimeout() {
    // A configured 0 would give up before the room could answer, hence the least wait of 0.25
    // seconds.
    const float wait = std::max(battleResultRequestTimeout, 0.25f);
    co_await RealSeconds(wait);
    // Looks at the room one last time, since a winner may be stored there without having been
    // applied here.
    if (battleEnded || !battleResultRequested || TryApplyExistingPhotonBattleResult()) co_return;
    // The room may have kept another winner, or none: a result of our own would be one it does not keep.
    EndBattleThatDoesNotCount("Battle result request timed out. The battle does not count.");
}

// The part that both kinds of ending share. It leaves the bar as it is, so that
// EndBattleThatDoesNotCount can still read the power percentages from it.
void GameBattleManager::FreezeBattle() {
    battleStarted = false;
    battleEnded = true;
    battleResultRequested = false;
    StopBattleResultTimeout();
    opponentBarkPower = 0;
    if (barkMicDetector) barkMicDetector->SetListening(false);
    ShowBark(leftPlayerSlot, {});
    ShowBark(rightPlayerSlot, {});
    ResetIncomingEffects();
    room.CloseCurrentRoomForGameplay();
    // A published winner can end a battle that has not begun here.
    SetActive(countdownText, false);
    SetBattleTimerVisible(false);
}

void GameBattleManager::EndBattle(bool didWin) {
    FreezeBattle();
    // The room's winner may differ from the side this client's bar favoured, so the bar is moved
    // to match the outcome.
    SetRightFill(didWin ? 1 : 0);

    const bool isFriendMatch = room.IsFriendMatch();
    if (isFriendMatch) {
        PlayerStatsTracker::RegisterFriendMatchPlayed();
    } else {
        PlayerStatsTracker::RegisterPvpMatchPlayed();
    }
    const GameResultData result = SettlePoints(didWin, isFriendMatch);
    // Set before the points are sent, because the answers are compared with the changes stored
    // here.
    settledResult.emplace(result);
    if (!isFriendMatch) SubmitPoints(didWin, result);
    PublishWinAnnouncementIfNeeded(didWin, result.LocalName, result.OpponentName);
    StartRoutine(PlayEndBattleSequence(didWin, result));
}

// Leaves settledResult empty, so no later score answer can alter this result. DidWin is false only
// because a value is needed; Counts tells the popup that neither side won.
void GameBattleManager::EndBattleThatDoesNotCount(const QString& logMessage) {
    if (battleEnded) return;
    PhotonDebugLog::Log(logMessage);
    FreezeBattle();
    const int localScore = MatchPlayerData::PlayerScore();
    const float localPercent = bar.GetResultLocalPowerPercent(bar.DetermineDidWinByCurrentBar());
    const GameResultData result{
        .DidWin = false,
        .LocalName = MatchPlayerData::PlayerName(),
        .OpponentName = StoredOpponentName(),
        .LocalPointChange = 0,
        .OpponentPointChange = 0,
        .LocalScoreAfter = localScore,
        .OpponentScoreAfter = App().settings.GetInt(MatchPlayerData::MatchOpponentScoreKey),
        .LocalPowerPercent = localPercent,
        .OpponentPowerPercent = 100 - localPercent,
        .Counts = false};
    // Without an agreed winner there is no ram to play, only the delay before the popup.
    StartRoutine(ShowResultAfterDelay(result));
}

Routine GameBattleManager::ShowResultAfterDelay(GameResultData resultData) {
    co_await RealSeconds(ending.resultPopupDelayAfterReturn);
    if (resultUI) resultUI->Show(resultData, rankConfig);
}

Random GameBattleManager::SharedPointsRandom() const {
    // Both ends know the start and both ids; each draws for the same roles in the same order.
    const QString mine = MatchPlayerData::PlayerUid();
    const QString theirs = App().settings.GetString(MatchPlayerData::MatchOpponentUidKey);
    // Sorting the ids gives both ends the same text: with start 5000 and the ids a7 and b2, each
    // builds 5000a7b2 whichever id is its own.
    const QString key =
        QString::number(clock.startServerTime) + std::min(mine, theirs) + std::max(mine, theirs);
    std::uint32_t seed = 2'166'136'261U;
    // Unsigned arithmetic wraps at 32 bits in the same way on both ends. Changing the key, the
    // constants or the order of the units on one side alone would make the two results disagree.
    for (const QChar unit : key) seed = (seed ^ unit.unicode()) * 16'777'619U;
    return Random(seed);
}

GameResultData GameBattleManager::SettlePoints(bool didWin, bool isFriendMatch) {
    SettingsStore& settings = App().settings;
    const int localScore = MatchPlayerData::PlayerScore();
    const int opponentScore = settings.GetInt(MatchPlayerData::MatchOpponentScoreKey);
    std::optional<Random> shared;
    // A bot battle has no second client to agree with, so it draws from the app's own generator.
    if (!isBotMatch) shared = SharedPointsRandom();
    Random& random = shared ? *shared : App().random;
    const PointChanges changes =
        isFriendMatch ? PointChanges{} : DrawPointChanges(scoring, didWin, localScore, opponentScore, random);
    const float localPercent = bar.GetResultLocalPowerPercent(didWin);
    // If a score of 8 meets a drawn change of -20 it ends at 0, and the result reports -8.
    const int localAfter = ScoreAfter(localScore, changes.local);
    const int opponentAfter = ScoreAfter(opponentScore, changes.opponent);
    // What the scores really take: a loss at 0 costs nothing.
    const GameResultData result{.DidWin = didWin,
                                .LocalName = MatchPlayerData::PlayerName(),
                                .OpponentName = StoredOpponentName(),
                                .LocalPointChange = localAfter - localScore,
                                .OpponentPointChange = opponentAfter - opponentScore,
                                .LocalScoreAfter = localAfter,
                                .OpponentScoreAfter = opponentAfter,
                                .LocalPowerPercent = localPercent,
                                .OpponentPowerPercent = 100 - localPercent};

    // In this order one save writes both scores.
    settings.SetInt(MatchPlayerData::MatchOpponentScoreKey, result.OpponentScoreAfter);
    MatchPlayerData::SavePlayerScore(result.LocalScoreAfter);
    return result;
}

bool GameBattleManager::CanUseWinnerAuthoritativeScoring() const {
    const SettingsStore& settings = App().settings;
    // The winner can submit for both only if it knows whose score to change and the opponent's
    // version leaves that to the winner. An older opponent submits its own loss, which would then
    // count twice.
    return !isBotMatch && !room.IsFriendMatch() &&
           !IsBlank(settings.GetString(MatchPlayerData::MatchOpponentUidKey)) &&
           settings.GetInt(MatchPlayerData::MatchOpponentBattleRulesVersionKey) >=
               MatchPlayerData::WinnerAuthoritativeScoringRulesVersion;
}

void GameBattleManager::SubmitPoints(bool didWin, const GameResultData& result) {
    const SettingsStore& settings = App().settings;
    if (isBotMatch) {
        LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(result.LocalPointChange);
        // A bot has no client of its own, so this one sends its score too.
        LeaderboardApiClient::SubmitBotScore(settings.GetString(MatchPlayerData::MatchOpponentBotUidKey),
                                             result.OpponentScoreAfter, result.OpponentPointChange);
    } else if (!CanUseWinnerAuthoritativeScoring()) {
        // Here each client answers for its own change only.
        LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(result.LocalPointChange);
    } else if (didWin) {
        // Both changes in one request, so that points move once.
        LeaderboardApiClient::SubmitMatchResult(
            result.LocalPointChange, settings.GetString(MatchPlayerData::MatchOpponentUidKey),
            result.OpponentPointChange, result.OpponentScoreAfter, StoredOpponentName(),
            settings.GetString(MatchPlayerData::MatchOpponentAvatarIdKey, MatchPlayerData::DefaultAvatarId));
    } else {
        // Nothing is sent, but SettlePoints has already saved the new score on this client.
        PhotonDebugLog::Log("Rank submit skipped on loser client. Winner will submit both score deltas.");
    }
}

// Both clients of a room get here with opposite outcomes, so the test of didWin lets a win be
// announced once instead of twice.
void GameBattleManager::PublishWinAnnouncementIfNeeded(bool didWin, const QString& localName,
                                                       const QString& opponentName) {
    if (!announceWinsToLobby || MatchPlayerData::IsPlayerBanned()) return;
    // A bot's win is announced too, with the bot as the winner; a room's only by its winner.
    const bool shouldAnnounce = isBotMatch
                                    ? announceBotWins
                                    : didWin && (room.IsFriendMatch() ? announceFriendWins : announcePvpWins);
    if (!shouldAnnounce) return;
    BattleWinAnnouncementManager::PublishBattleWin(didWin ? localName : opponentName,
                                                   didWin ? opponentName : localName);
}

Routine GameBattleManager::PlayEndBattleSequence(bool didWin, GameResultData resultData) {
    // The slots are held by QPointer because the animation spans many frames, and a slot destroyed
    // meanwhile must read as null.
    const QPointer<GamePlayerSlotUI> winner = didWin ? leftPlayerSlot : rightPlayerSlot;
    const QPointer<GamePlayerSlotUI> loser = didWin ? rightPlayerSlot : leftPlayerSlot;
    co_await PlayEndAnimation(this, ending, winner, loser);
    co_await RealSeconds(ending.resultPopupDelayAfterReturn);
    // Read only after the waits: an answer from the server may have replaced the figures while the
    // animation ran.
    if (resultUI) resultUI->Show(settledResult ? *settledResult : resultData, rankConfig);
}

void GameBattleManager::OnScoreChangeAnswered(int asked, int applied, const QString& why) {
    // An answer is matched to the battle by the amount asked for, and one that counted in full
    // needs no correction. After a correction from 20 to 12 a repeated answer for 20 no longer
    // matches.
    if (!settledResult || asked != settledResult->LocalPointChange || applied == asked) return;
    const GameResultData& shown = *settledResult;
    PhotonDebugLog::Log(
        QString("The server counted %1 of the battle's %2 points: %3").arg(applied).arg(asked).arg(why));
    ShowServersFigures(
        {.DidWin = shown.DidWin,
         .LocalName = shown.LocalName,
         .OpponentName = shown.OpponentName,
         .LocalPointChange = applied,
         .OpponentPointChange = shown.OpponentPointChange,
         .LocalScoreAfter = MatchPlayerData::PlayerScore(),
         .OpponentScoreAfter = shown.OpponentScoreAfter,
         .LocalPowerPercent = shown.LocalPowerPercent,
         .OpponentPowerPercent = shown.OpponentPowerPercent},
        KestrunLocalizedText::Get("result.server_counted", "The server counted {0} points for this battle")
            .replace("{0}", QString::asprintf("%+d", applied)));
}

// The opponent's score is corrected by the difference: shown as 1020 with 20 asked and 12 applied,
// it becomes 1012, and never less than 0.
void GameBattleManager::OnOpponentScoreChangeAnswered(int asked, int applied, const QString& why) {
    if (!settledResult || asked != settledResult->OpponentPointChange || applied == asked) return;
    const GameResultData& shown = *settledResult;
    PhotonDebugLog::Log(
        QString("The server counted %1 of the opponent's %2 points: %3").arg(applied).arg(asked).arg(why));
    ShowServersFigures({.DidWin = shown.DidWin,
                        .LocalName = shown.LocalName,
                        .OpponentName = shown.OpponentName,
                        .LocalPointChange = shown.LocalPointChange,
                        .OpponentPointChange = applied,
                        .LocalScoreAfter = shown.LocalScoreAfter,
                        .OpponentScoreAfter = std::max(0, shown.OpponentScoreAfter - asked + applied),
                        .LocalPowerPercent = shown.LocalPowerPercent,
                        .OpponentPowerPercent = shown.OpponentPowerPercent},
                       KestrunLocalizedText::Get("result.server_counted_opponent",
                                                 "The server counted {0} points for your opponent")
                           .replace("{0}", QString::asprintf("%+d", applied)));
}

void GameBattleManager::ShowServersFigures(const GameResultData& counted, const QString& toast) {
    // Destroys the old result, so the argument must not refer into settledResult; both callers
    // pass a newly built one.
    settledResult.emplace(counted);
    ToastManager::Show(toast);
    // A popup that is not open yet needs no redraw, since PlayEndBattleSequence reads
    // settledResult when it shows it.
    if (resultUI && resultUI->resultPopup && resultUI->resultPopup->IsActive())
        resultUI->Show(*settledResult, rankConfig);
}

void GameBattleManager::ReturnToLobby() {
    PhotonFriendVoiceManager::DisableVoice();
    BattleInterstitialAdManager::ShowAfterMatch();
    if (!room.Current()) return LoadLobby();
    // Set before leaving, so that OnLeftRoom takes the notice as our own and loads the lobby.
    isReturningToLobby = true;
    room.CloseCurrentRoomForGameplay();
    // The lobby follows once the room says that we have left.
    Rooms().LeaveRoom();
}

void GameBattleManager::LoadLobby() {
    // Requested before the load, because it is meant for the lobby that opens next.
    PhotonPunIdleDisconnect::RequestDisconnectOnNextLobby(lobbySceneName);
    App().scenes.Load(lobbySceneName);
}

}  // namespace kestrun
