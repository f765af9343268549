/*
 * Eases a battle slot's scale towards a target each frame and switches its dog between an idle and
 * a barking picture. The win share and the bark power are merely stored by their setters; Update
 * combines them, so a change shows gradually. SetBarking hands the stored power to the sound and
 * impact effects, so SetBarkPower has to come first within a frame.
 */
#include "battle/game_player_slot_ui.h"

#include "core/player/match_player_data.h"
#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {

void GamePlayerSlotUI::Awake() {
    if (!motionRoot) motionRoot = &Object();
    if (!scaleRoot) scaleRoot = &Object();
    const QVector2D scale = scaleRoot->LocalScale();
    // Read once, before Update starts writing the scale. A negative axis keeps -1 and a zero axis
    // counts as 1.
    baseScaleSign = QVector2D(scale.x() < 0 ? -1 : 1, scale.y() < 0 ? -1 : 1);
    if (!barkImpactEffect && autoFindBarkImpactEffect) {
        barkImpactEffect = Object().FindInChildren<BarkImpactAnimationEffect>();
    }
}

void GamePlayerSlotUI::Update() {
    if (!scaleRoot || animationLocked) return;
    const GameTime& time = App().time;
    const float pulse = isCurrentlyBarking ? barkPulseAmount * std::sin(time.real * barkPulseSpeed) : 0;
    const float largest = maxScale + barkPowerScaleBoost + barkPulseAmount;
    // With the default fields, power 0.5, a win scale of 1 and no pulse give 1.12; the ceiling is
    // 1.5 + 0.24 + 0.12 = 1.86.
    const float target = std::max(
        minScale, std::min(pulse + currentBarkPower * barkPowerScaleBoost + targetWinScale, largest));
    scaleRoot->SetLocalScale(
        Lerp(scaleRoot->LocalScale(), baseScaleSign * target, time.realDelta * scaleSmoothSpeed));
}

void GamePlayerSlotUI::SetPlayerName(const QString& name) {
    SetText(nameText, MatchPlayerData::FilterPlayerName(name));
}

void GamePlayerSlotUI::SetWaiting() {
    animationLocked = false;
    FallSilent();
}

void GamePlayerSlotUI::SetIdleState() {
    if (barkSoundEffect) barkSoundEffect->ResetSpawnTimer();
    FallSilent();
}

void GamePlayerSlotUI::SetAnimationLocked(bool locked) {
    // Update returns early while this is set, so the scale freezes where it is. SetWaiting also
    // unlocks.
    animationLocked = locked;
    if (locked) StopBarking();
}

void GamePlayerSlotUI::SetBarkPower(float value) {
    currentBarkPower = Clamp01(value);
}

void GamePlayerSlotUI::SetBarking(bool isBarking) {
    isCurrentlyBarking = isBarking;
    if (isBarking) {
        hasBarkedThisRound = true;
        if (barkSoundEffect) barkSoundEffect->TrySpawn(currentBarkPower);
        if (barkImpactEffect) barkImpactEffect->TryPlay(currentBarkPower);
    }
    // With the keep flag set, pauses between barks leave the barking picture up until FallSilent
    // clears hasBarkedThisRound.
    ShowSprite((keepBarkingSpriteUntilRoundEnd ? hasBarkedThisRound : isBarking) ? barkingSprite
                                                                                 : idleSprite);
}

void GamePlayerSlotUI::SetWinAmount(float value) {
    targetWinScale = Lerp(minScale, maxScale, value);
}

void GamePlayerSlotUI::FallSilent() {
    hasBarkedThisRound = false;
    currentBarkPower = 0;
    StopBarking();
    ShowSprite(idleSprite);
}

void GamePlayerSlotUI::StopBarking() {
    isCurrentlyBarking = false;
    if (barkImpactEffect) barkImpactEffect->Stop();
}

void GamePlayerSlotUI::ShowSprite(const Sprite& sprite) {
    if (!sprite.isEmpty()) SetSprite(characterImage, sprite);
}

}  // namespace kestrun
