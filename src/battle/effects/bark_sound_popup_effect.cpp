/*
 * Throws popups out of the mouth, each animated by a routine of its own. `TrySpawn` limits them by
 * real time and by the number alive, and `PlayEffect` keeps that number right from spawn to
 * removal.
 */
#include "battle/effects/bark_sound_popup_effect.h"

#include <QScopeGuard>

#include <numbers>

#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {

void BarkSoundPopupEffect::TrySpawn(float power) {
    const double now = App().time.real;
    if (!soundPrefab || !mouthAnchor || now < nextSpawnTime || aliveCount >= maxAliveEffects) return;

    // A voice without any bark power still gets a middling popup.
    power = power <= 0 ? 0.45f : std::min(power, 1.0f);
    // The pause shrinks with power: at the default interval of 0.16 it is 0.088 s for a full bark
    // and nears 0.192 s for the faintest.
    nextSpawnTime = now + Lerp(1.2f * spawnInterval, 0.55f * spawnInterval, power);
    StartRoutine(PlayEffect(power));
}

Routine BarkSoundPopupEffect::PlayEffect(float power) {
    Random& random = App().random;
    const QPointer<GameObject> popup = SpawnAtMouth(*soundPrefab, random.InsideUnitCircle() * jitterAmount);
    if (!popup) co_return;

    // Also when the routine is stopped, or the popup would hang in the air and keep its place.
    ++aliveCount;
    // The guard refers to `popup`, so it must stay declared after it.
    const auto cleanUp = qScopeGuard([&] {
        --aliveCount;
        App().scenes.Destroy(popup);
    });

    const float side = random.Value() > 0.5f ? 1 : -1;
    const QVector2D flight{side * random.Range(flyXRange), random.Range(flyYRange)};
    const float startScale = random.Range(startScaleRange);
    const float endScale = random.Range(endScaleRange) * Lerp(0.85f, 1.15f, power);
    const float turn = random.Range(rotateRange);
    const QVector2D start = popup->AnchoredPosition();

    for (float elapsed = 0; elapsed < lifeTime && popup;) {
        // Time advances before drawing, so the last pass reaches t = 1, where the popup is fully
        // faded.
        elapsed += App().time.realDelta;
        const float t = Clamp01(elapsed / lifeTime);
        popup->SetAnchoredPosition(start + flight * EaseOutCubic(t));
        popup->SetLocalScale(QVector2D(1, 1) * Lerp(startScale, endScale, 1 - (1 - t) * (1 - t)));
        // The wobble makes two full swings in a lifetime. Using the random turn as its phase too
        // keeps popups from swinging in step.
        popup->SetLocalRotation(10 * std::sin(turn + 4 * std::numbers::pi_v<float> * t) +
                                EaseOutCubic(t) * turn);
        popup->setOpacity(1 - InverseLerp(0.45f, 1, t));
        co_await NextFrame();
    }
}

}  // namespace kestrun
