/*
 * Turns a bark's power into a single burst at the mouth and takes it away again when its time is
 * up. `TryPlay` spawns and scales the copy, asks `PlayAnimation` how long it will last, and starts
 * `WaitAndDestroy` with that time. That routine ends in `Stop`, which also serves `OnDisable`; it
 * clears the object and the routine, the two things `TryPlay` checks before allowing another
 * burst.
 */
#include "battle/effects/bark_impact_animation_effect.h"

#include "engine/animator.h"
#include "engine/application.h"
#include "engine/log.h"
#include "engine/maths.h"

namespace kestrun {

bool BarkImpactAnimationEffect::TryPlay(float power) {
    power = Clamp01(power);
    if (activeEffect || activeRoutine) {
        Log("Skip: effect is still playing");
        return false;
    }
    if (power < minPowerToPlay) {
        Log(QString::asprintf("Skip: power %.3f < min %.3f", power, minPowerToPlay));
        return false;
    }
    // On an inactive object no timer would run to take the burst away again.
    if (!Object().IsActiveInHierarchy()) return false;
    if (effectPrefab) activeEffect = SpawnAtMouth(*effectPrefab, GetJitter());
    if (!activeEffect) {
        Log("Skip: effect template is missing");
        return false;
    }
    if (disableRaycast) DisableRaycasts();

    // With the default minimum of 0.05, a power of 0.525 lies halfway: strength 0.5, scale 1.25
    // and speed 1.3.
    const float strength = SmoothStep(InverseLerp(minPowerToPlay, 1, power));
    const float scale = Lerp(minScale, maxScale, strength);
    activeEffect->SetLocalScale(activeEffect->LocalScale() * scale);
    activeEffect->SetLocalRotation(App().random.Range(rotationRange));

    const float speed = Lerp(minAnimationSpeed, maxAnimationSpeed, strength);
    const float duration = PlayAnimation(speed);
    activeRoutine = StartRoutine(WaitAndDestroy(duration));
    Log(QString::asprintf("Play: power %.3f scale %.2f speed %.2f duration %.2f", power, scale, speed,
                          duration));
    return true;
}

void BarkImpactAnimationEffect::Stop() {
    activeRoutine.Stop();
    // The member is emptied before the object goes to `Destroy`, so it no longer counts as the
    // running effect.
    App().scenes.Destroy(std::exchange(activeEffect, nullptr));
}

float BarkImpactAnimationEffect::DeltaTime() const {
    return App().time.Delta(useUnscaledTime);
}

QVector2D BarkImpactAnimationEffect::GetJitter() const {
    return positionJitter * QVector2D{App().random.Range(-1, 1), App().random.Range(-1, 1)};
}

void BarkImpactAnimationEffect::DisableRaycasts() {
    for (GameObject* object : activeEffect->FindAllInChildren<GameObject>()) object->SetRaycastTarget(false);
}

float BarkImpactAnimationEffect::PlayAnimation(float speed) {
    constexpr float Shortest = 0.03f;
    auto* animator = activeEffect->FindInChildren<Animator>();
    if (!animator) return std::max(fallbackDuration, Shortest);

    animator->SetEnabled(true);
    // The animator has to follow the same clock as `WaitAndDestroy`, or a slowed game would cut
    // the burst short or leave it standing.
    animator->useUnscaledTime = useUnscaledTime;
    animator->speed = std::max(speed, 0.05f);
    animator->Play(stateName);
    const float length = animator->clips.isEmpty() ? fallbackDuration : animator->clips.first()->length;
    // A 0.35 s clip at speed 1.75 takes 0.2 s. The speed is read back from the animator because
    // the floor of 0.05 may have raised it.
    return std::max(length, Shortest) / animator->speed;
}

Routine BarkImpactAnimationEffect::WaitAndDestroy(float duration) {
    for (float elapsed = 0; elapsed < duration && activeEffect; elapsed += DeltaTime()) co_await NextFrame();
    Stop();
}

void BarkImpactAnimationEffect::Log(const QString& decision) const {
    if (debugLogs) kestrun::Log("[BarkImpactAnimationEffect] " + decision);
}

}  // namespace kestrun
