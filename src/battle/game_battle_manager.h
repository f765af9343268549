#pragma once

#include "battle/detector/bark_mic_detector.h"
#include "battle/effects/gameplay_hit_shake.h"
#include "battle/effects/incoming_bark_impact_ui.h"
#include "battle/end_animation.h"
#include "battle/game_result_ui.h"
#include "battle/rules/bot_model.h"
#include "battle/rules/scoring.h"
#include "battle/rules/tug_of_war.h"
#include "core/player/avatar_database.h"

namespace kestrun {

/// Runs one battle, from the countdown to the way back to the lobby. The rules are in rules/; this class
/// feeds them and shows what comes out. The local player is on the left.
class GameBattleManager : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr std::uint8_t BarkEventCode = 31;

    REFERENCE(GamePlayerSlotUI, leftPlayerSlot)
    REFERENCE(GamePlayerSlotUI, rightPlayerSlot)
    REFERENCE(AvatarDatabase, avatarDatabase)
    REFERENCE(Picture, localAvatarImage)
    REFERENCE(Picture, opponentAvatarImage)

    REFERENCE(Label, countdownText)
    FIELD(float, countdownSeconds, 5)
    REFERENCE(Label, battleTimerText)
    /// The length under the first version of the rules.
    FIELD(float, battleDurationSeconds, 60)
    FIELD(float, newVersionBattleDurationSeconds, 30)

    /// The opponent's part of the bar.
    REFERENCE(Picture, leftFillImage)
    /// The local player's part.
    REFERENCE(Picture, rightFillImage)
    FIELD(bool, onlyDriveRightFill, true)

    REFERENCE(GameResultUI, resultUI)
    REFERENCE(RankProgressionConfig, rankConfig)
    FIELD(QString, lobbySceneName, "Sanh")

    FIELD(kestrun::TugRules, tug)
    FIELD(kestrun::BotRules, bot)
    FIELD(kestrun::ScoringRules, scoring)
    FIELD(kestrun::EndAnimationRules, ending)

    // Battles in a room
    FIELD(float, battleResultRequestTimeout, 2)
    FIELD(float, sendBarkInterval, 0.06f)
    FIELD(float, remoteBarkTimeout, 0.35f)

    // Announcements
    FIELD(bool, announceWinsToLobby, true)
    FIELD(bool, announcePvpWins, true)
    FIELD(bool, announceFriendWins, true)
    FIELD(bool, announceBotWins, true)

    REFERENCE(BarkMicDetector, barkMicDetector)
    REFERENCE(IncomingBarkImpactUI, incomingBarkImpact)
    FIELD(bool, autoCreateIncomingBarkImpact, true)
    REFERENCE(GameplayHitShake, hitShake)
    FIELD(bool, autoCreateHitShake, true)

    /// An event from the other player's client.
    void OnEvent(std::uint8_t code, std::span<const Value> content);

    void ReturnToLobby();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void SetupSlots();
    void SetAvatarImage(Picture* image, const QString& avatarId);
    void SetupBotBrain();

    void UpdateCountdown();
    void StartBattle();
    float GetBattleTimeRemaining() const;
    void UpdateBattleTimerText();
    void SetBattleTimerVisible(bool visible) { SetActive(battleTimerText, visible); }

    void UpdateBattle();
    void TakeOpponentBark(BarkMessage bark);
    void PlayIncomingBarkImpact(float power, bool isIncomingActive);
    void ResetIncomingEffects();
    void SetRightFill(float value);
    void UpdateSlotScaleByBattleBar();
    void TryEndBattle();
    void TryEndBattleByTime();

    void EndBattle(bool didWin);
    GameResultData SettlePoints(bool didWin);
    Routine PlayEndBattleSequence(bool didWin, GameResultData resultData);

    TugOfWar bar;
    std::optional<BotModel> botModel;
    double localStartTime = 0;
    float opponentBarkPower = 0;
    float activeBattleDurationSeconds = 0;
    bool battleStarted = false;
    bool battleEnded = false;
};

}  // namespace kestrun
