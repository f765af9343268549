#pragma once

#include "battle/battle_room.h"
#include "battle/detector/bark_mic_detector.h"
#include "battle/effects/gameplay_hit_shake.h"
#include "battle/effects/incoming_bark_impact_ui.h"
#include "battle/end_animation.h"
#include "battle/game_result_ui.h"
#include "battle/rules/battle_clock.h"
#include "battle/rules/bot_model.h"
#include "battle/rules/scoring.h"
#include "battle/rules/tug_of_war.h"
#include "core/player/avatar_database.h"
#include "engine/localization.h"
#include "services/rooms/game_rooms.h"

namespace kestrun {

/// Runs one battle, from the countdown to the way back to the lobby, against a bot or the other player of
/// the room. The rules are in rules/ and the room's part in BattleRoom; this class feeds them and shows
/// what comes out. The local player is on the left.
class GameBattleManager : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr std::uint8_t BarkEventCode = BattleRoom::BarkEventCode;
    static constexpr auto StartServerTimeProperty = BattleRoom::StartServerTimeProperty;
    static constexpr auto BattleWinnerActorProperty = BattleRoom::BattleWinnerActorProperty;
    static constexpr int NoWinnerActor = BattleRoom::NoWinnerActor;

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
    /// How long to wait for the published winner before the local result counts; at least 0.25.
    FIELD(float, battleResultRequestTimeout, 2)
    FIELD(float, sendBarkInterval, 0.06f)
    FIELD(float, remoteBarkTimeout, 0.35f)
    FIELD(kestrun::LocalizedString, roomNotRespondingMessage, "room.not_responding")

    // Wins told to the lobby: the master switch, then one per kind of match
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

    /// Applies the backup microphone setting to the running battle's voice; nothing outside a battle.
    static void RefreshPhotonVoiceMicMode();
    void ConfigureVoiceForCurrentMatch();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    void ConfigureSharedBarkMicForVoice();
    void ListenToRoom();
    void OnRoomPropertiesChanged(const Properties& changes);
    void OnPlayerPropertiesChanged(int actorNumber, const Properties& changes);
    void OnMasterClientSwitched();
    void OnPlayerLeftRoom(int actorNumber);
    void OnLeftRoom();

    float GetBattleDurationForCurrentMatch() const;
    void SetupSlots();
    void SetAvatarImage(Picture* image, const QString& avatarId);
    void SetupBotBrain();
    void SetupPhotonStartTime();
    Routine WaitForStartTime();
    /// Back to the lobby before any battle was played: nothing is counted, scored or announced.
    void AbandonBeforeBattle(const QString& logMessage);

    BattleClock::Now Now() const;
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

    // Each client sees its own end; the room settles one winner.
    void RequestEndBattle(bool didWin, int opponentActorNumberOverride);
    void ApplyPhotonBattleResult(int winnerActorNumber);
    bool TryApplyExistingPhotonBattleResult();
    void StartBattleResultTimeout();
    void StopBattleResultTimeout() { battleResultTimeoutRoutine.Stop(); }
    Routine BattleResultRequestTimeout();

    void EndBattle(bool didWin);
    /// The server's figure replaces ours on the result, and the player is told, when it counted less.
    void OnScoreChangeAnswered(int asked, int applied, const QString& why);
    void OnOpponentScoreChangeAnswered(int asked, int applied, const QString& why);
    /// The result as the server counted it, with a toast that says so.
    void ShowServersFigures(const GameResultData& counted, const QString& toast);
    /// The room went away before a winner was agreed on, so nobody's points move and nobody is told of a win.
    void EndBattleThatDoesNotCount(const QString& logMessage);
    void FreezeBattle();
    GameResultData SettlePoints(bool didWin, bool isFriendMatch);
    /// The same draws on both ends of a room battle, so that both show the points that move.
    Random SharedPointsRandom() const;
    bool CanUseWinnerAuthoritativeScoring() const;
    void SubmitPoints(bool didWin, const GameResultData& result);
    void PublishWinAnnouncementIfNeeded(bool didWin, const QString& localName, const QString& opponentName);
    Routine PlayEndBattleSequence(bool didWin, GameResultData resultData);
    Routine ShowResultAfterDelay(GameResultData resultData);
    void LoadLobby();

    BattleRoom room{Rooms()};
    BattleClock clock;
    TugOfWar bar;
    std::optional<BotModel> botModel;
    float opponentBarkPower = 0;
    double opponentLastBarkTime = 0;
    RoutineHandle battleResultTimeoutRoutine;
    /// What the result shows, once the battle has ended.
    std::optional<GameResultData> settledResult;
    bool isBotMatch = false;
    bool hasBegun = false;
    bool battleStarted = false;
    bool battleEnded = false;
    bool battleResultRequested = false;
    bool isReturningToLobby = false;
};

/// The battle of the running battle scene.
struct CurrentBattle {
    QPointer<GameBattleManager> current;
};

}  // namespace kestrun
