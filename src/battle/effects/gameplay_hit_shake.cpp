/*
 * Shakes a panel around its resting pose after a hit. `PlayImpact` fixes the duration, strength
 * and direction, and `Update` applies a shrinking offset per frame until the time runs out and
 * `ResetShake` restores the pose. Offsets are added to the stored pose rather than to the current
 * one, so they do not pile up.
 */
#include "battle/effects/gameplay_hit_shake.h"

#include <numbers>

#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {
namespace {

/// Too short to point anywhere.
bool IsTiny(QVector2D vector) {
    // The length is compared squared, so the limit is a length of 0.01.
    return vector.lengthSquared() <= 0.0001f;
}

}  // namespace

void GameplayHitShake::Initialize() {
    if (std::exchange(initialized, true)) return;
    if (!panelRoot && autoFindPanelRoot) panelRoot = App().scenes.FindByName(panelRootName);
    if (!panelRoot && autoFindPanelRoot) panelRoot = App().scenes.FindByName(fallbackPanelRootName);
    // The pose must be stored before `ResetShake` writes it back, or the panel would jump to zero.
    CaptureBasePose();
    ResetShake();
}

void GameplayHitShake::PlayImpact(float power) {
    Initialize();
    power = Clamp01(power);
    if (power < minPowerToShake) return;

    const double now = App().time.Now(useUnscaledTime);
    // After a 0.5, a 0.52 arriving 20 ms later is absorbed, while a 0.6 restarts the shake. An
    // absorbed weaker bark lowers the bar by at most 12 percent.
    if (isShaking && power < lastPower + powerSpikeDelta && now - lastShakeTime < retriggerSeconds) {
        lastPower = std::max(power, 0.88f * lastPower);
        return;
    }
    // In mid-shake the panel is displaced, and capturing it then would make that offset permanent.
    if (!isShaking) CaptureBasePose();

    const float strength = SmoothStep(InverseLerp(minPowerToShake, 1, power));
    shakeElapsed = 0;
    shakeDuration = Lerp(minDuration, maxDuration, strength);
    offsetAmplitude = Lerp(minPanelPixels, maxPanelPixels, strength);
    tiltAmplitude = strength * maxRotationDegrees;

    Random& random = App().random;
    const QVector2D kick = IsTiny(hitDirection) ? QVector2D(-1, 0) : hitDirection.normalized();
    // The random part is at most 0.35 long against a kick of length 1, so the two cannot cancel
    // out.
    impactDirection = (kick + 0.35f * random.InsideUnitCircle()).normalized();
    for (float* seed : {&seedX, &seedY, &seedTilt}) *seed = random.Range(0, 1000);
    lastShakeTime = now;
    lastPower = power;
    isShaking = true;
}

void GameplayHitShake::Update() {
    if (!isShaking) return;
    shakeElapsed += std::max(0.0f, App().time.Delta(useUnscaledTime));
    if (shakeElapsed >= shakeDuration) {
        ResetShake();
        return;
    }

    const double along = App().time.Now(useUnscaledTime) * noiseSpeed;
    QVector2D noise(PerlinNoise(seedX, along) - 0.5f, PerlinNoise(seedY, along) - 0.5f);
    if (IsTiny(noise)) noise = App().random.InsideUnitCircle();
    QVector2D direction = impactDirection * hitKickBias + noise.normalized() * noiseBlend;
    if (IsTiny(direction)) direction = {1, 0};

    const float progress = Clamp01(shakeElapsed / std::max(0.001f, shakeDuration));
    // Squaring makes the shake die down early: halfway through, a quarter of the strength is left.
    const float decay = (1 - progress) * (1 - progress);
    const float wobble = 0.65f + 0.35f * std::abs(std::sin(5 * std::numbers::pi_v<float> * progress));
    // The direction has length 1 and both factors stay at or below 1, so the panel moves no
    // further than `offsetAmplitude`.
    ApplyOffset(direction.normalized() * wobble * decay * offsetAmplitude,
                decay * tiltAmplitude * 2 * (PerlinNoise(seedTilt, along) - 0.5f));
}

void GameplayHitShake::ResetShake() {
    // Before `Initialize` there is no stored pose to go back to.
    if (!initialized) return;
    isShaking = false;
    shakeElapsed = shakeDuration = lastPower = 0;
    ApplyOffset({}, 0);
}

void GameplayHitShake::CaptureBasePose() {
    if (!panelRoot) return;
    basePosition = panelRoot->AnchoredPosition();
    baseRotation = panelRoot->LocalRotation();
}

void GameplayHitShake::ApplyOffset(QVector2D offset, float tilt) {
    if (!panelRoot) return;
    panelRoot->SetAnchoredPosition(basePosition + offset);
    panelRoot->SetLocalRotation(baseRotation + tilt);
}

}  // namespace kestrun
