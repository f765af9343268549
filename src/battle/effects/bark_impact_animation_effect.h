#pragma once

#include "battle/effects/mouth_effect.h"

namespace kestrun {

/// One animated burst at the mouth at a time, larger and quicker for a stronger bark.
class BarkImpactAnimationEffect : public MouthEffect {
    Q_OBJECT
    QML_ELEMENT

public:
    // Prefab
    REFERENCE(QQmlComponent, effectPrefab)
    /// The clip to play; blank means the first.
    FIELD(QString, stateName)

    // Scale
    FIELD(float, minPowerToPlay, 0.05f)
    FIELD(float, minScale, 1)
    FIELD(float, maxScale, 1.5f)

    // Animation Speed
    FIELD(float, minAnimationSpeed, 0.85f)
    FIELD(float, maxAnimationSpeed, 1.75f)
    FIELD(float, fallbackDuration, 0.35f)

    // Placement
    FIELD(QVector2D, positionJitter, 8, 8)
    FIELD(QVector2D, rotationRange, -16, 16)

    // Lifecycle
    FIELD(bool, useUnscaledTime, true)
    FIELD(bool, disableRaycast, true)
    FIELD(bool, debugLogs, false)

    /// Whether a burst was started.
    bool TryPlay(float power);
    void Stop();
    void TestPlay() { TryPlay(1); }

protected:
    void OnDisable() override { Stop(); }

private:
    float DeltaTime() const;
    QVector2D GetJitter() const;
    void DisableRaycasts();
    /// Gives the seconds that it will take.
    float PlayAnimation(float speed);
    Routine WaitAndDestroy(float duration);
    void Log(const QString& decision) const;

    QPointer<GameObject> activeEffect;
    RoutineHandle activeRoutine;
};

}  // namespace kestrun
