#include "battle/game_battle_manager.h"

#include "core/player/match_player_data.h"
#include "core/scores/leaderboard_api_client.h"
#include "core/scores/player_stats_tracker.h"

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
    if (!effect && autoCreate) effect = &host.Add<Effect>();
    if (effect) effect->Initialize();
}

}  // namespace

void GameBattleManager::Awake() {
    if (!barkMicDetector) barkMicDetector = Object().Get<BarkMicDetector>();
    ResolveEffect(incomingBarkImpact, autoCreateIncomingBarkImpact, Object());
    ResolveEffect(hitShake, autoCreateHitShake, Object());
}

void GameBattleManager::Start() {
    activeBattleDurationSeconds = std::max(1.0f, newVersionBattleDurationSeconds);
    SetupSlots();
    SetRightFill(0.5f);
    ResetIncomingEffects();
    if (barkMicDetector) barkMicDetector->SetListening(false);
    SetBattleTimerVisible(false);
    if (resultUI) {
        resultUI->Hide();
        ListenWhileEnabled(resultUI->BackToLobbyButton(), &Button::Clicked,
                           &GameBattleManager::ReturnToLobby);
    }
    SetupBotBrain();
    localStartTime = App().time.real + countdownSeconds;
}

void GameBattleManager::Update() {
    if (battleEnded) return;
    if (!battleStarted) UpdateCountdown();
    if (battleStarted) UpdateBattle();
}

void GameBattleManager::OnDisable() {
    if (hitShake) hitShake->ResetShake();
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

void GameBattleManager::SetupBotBrain() {
    const int strength = App().settings.GetInt(MatchPlayerData::MatchOpponentBotStrengthKey,
                                               BotOpponentProfile::DefaultStrength);
    botModel.emplace(bot, strength, App().time.real, App().random);
}

void GameBattleManager::UpdateCountdown() {
    // Narrowed, so that a whole number of seconds is not rounded up for the sum's last bit.
    const auto secondsLeft = static_cast<float>(localStartTime - App().time.real);
    if (secondsLeft <= 0) {
        StartBattle();
        return;
    }
    SetActive(countdownText, true);
    SetText(countdownText, QString::number(CeilToInt(secondsLeft)));
}

void GameBattleManager::StartBattle() {
    battleStarted = true;
    SetActive(countdownText, false);
    SetBattleTimerVisible(true);
    UpdateBattleTimerText();
    if (barkMicDetector) barkMicDetector->SetListening(true);
    ResetIncomingEffects();
}

float GameBattleManager::GetBattleTimeRemaining() const {
    return static_cast<float>(activeBattleDurationSeconds + (localStartTime - App().time.real));
}

void GameBattleManager::UpdateBattleTimerText() {
    SetText(battleTimerText, QString::number(std::max(0, CeilToInt(GetBattleTimeRemaining()))));
}

void GameBattleManager::UpdateBattle() {
    UpdateBattleTimerText();

    BarkMessage local;
    if (barkMicDetector) {
        local.power = Clamp01(barkMicDetector->BarkPower() * tug.playerBarkPowerMultiplier);
        local.isBarking = barkMicDetector->IsBarking() || barkMicDetector->HasAnyVoiceInput();
    }
    ShowBark(leftPlayerSlot, local);
    TakeOpponentBark(botModel->UpdateBotOpponent(App().time.real));

    bar.Push(tug, local.power, opponentBarkPower, App().time.scaledDelta);
    SetRightFill(bar.rightFillAmount);
    TryEndBattle();
    if (!battleEnded) TryEndBattleByTime();
}

void GameBattleManager::OnEvent(std::uint8_t code, std::span<const Value> content) {
    if (battleEnded || code != BarkEventCode) return;
    if (const auto bark = BarkMessage::Decode(content)) TakeOpponentBark(*bark);
}

void GameBattleManager::TakeOpponentBark(BarkMessage bark) {
    opponentBarkPower = bark.power;
    ShowBark(rightPlayerSlot, bark);
    PlayIncomingBarkImpact(bark.power, bark.isBarking);
}

void GameBattleManager::PlayIncomingBarkImpact(float power, bool isIncomingActive) {
    if (!battleStarted) return;
    if (incomingBarkImpact) incomingBarkImpact->PlayImpact(power, isIncomingActive);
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
    if (const auto didWin = bar.ResultByThreshold(tug)) EndBattle(*didWin);
}

void GameBattleManager::TryEndBattleByTime() {
    if (GetBattleTimeRemaining() <= 0) EndBattle(bar.DetermineDidWinByCurrentBar());
}

void GameBattleManager::EndBattle(bool didWin) {
    battleStarted = false;
    battleEnded = true;
    opponentBarkPower = 0;
    if (barkMicDetector) barkMicDetector->SetListening(false);
    ShowBark(leftPlayerSlot, {});
    ShowBark(rightPlayerSlot, {});
    ResetIncomingEffects();
    SetBattleTimerVisible(false);
    SetRightFill(didWin ? 1 : 0);
    PlayerStatsTracker::RegisterPvpMatchPlayed();
    const GameResultData result = SettlePoints(didWin);
    LeaderboardApiClient::SubmitCurrentPlayerScoreDelta(result.LocalPointChange);
    LeaderboardApiClient::SubmitBotScore(App().settings.GetString(MatchPlayerData::MatchOpponentBotUidKey),
                                         result.OpponentScoreAfter);
    StartRoutine(PlayEndBattleSequence(didWin, result));
}

GameResultData GameBattleManager::SettlePoints(bool didWin) {
    SettingsStore& settings = App().settings;
    const int localScore = MatchPlayerData::PlayerScore();
    const int opponentScore = settings.GetInt(MatchPlayerData::MatchOpponentScoreKey);
    const PointChanges changes = DrawPointChanges(scoring, didWin, localScore, opponentScore, App().random);
    const float localPercent = bar.GetResultLocalPowerPercent(didWin);
    const GameResultData result{.DidWin = didWin,
                                .LocalName = MatchPlayerData::PlayerName(),
                                .OpponentName = StoredOpponentName(),
                                .LocalPointChange = changes.local,
                                .OpponentPointChange = changes.opponent,
                                .LocalScoreAfter = ScoreAfter(localScore, changes.local),
                                .OpponentScoreAfter = ScoreAfter(opponentScore, changes.opponent),
                                .LocalPowerPercent = localPercent,
                                .OpponentPowerPercent = 100 - localPercent};

    // In this order one save writes both scores.
    settings.SetInt(MatchPlayerData::MatchOpponentScoreKey, result.OpponentScoreAfter);
    MatchPlayerData::SavePlayerScore(result.LocalScoreAfter);
    return result;
}

Routine GameBattleManager::PlayEndBattleSequence(bool didWin, GameResultData resultData) {
    const QPointer<GamePlayerSlotUI> winner = didWin ? leftPlayerSlot : rightPlayerSlot;
    const QPointer<GamePlayerSlotUI> loser = didWin ? rightPlayerSlot : leftPlayerSlot;
    co_await PlayEndAnimation(this, ending, winner, loser);
    co_await RealSeconds(ending.resultPopupDelayAfterReturn);
    if (resultUI) resultUI->Show(resultData, rankConfig);
}

void GameBattleManager::ReturnToLobby() {
    App().scenes.Load(lobbySceneName);
}

}  // namespace kestrun
