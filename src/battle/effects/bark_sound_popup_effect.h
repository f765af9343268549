#pragma once

#include "battle/effects/mouth_effect.h"

namespace kestrun {

/// Sound words that pop out of the mouth, fly off, wobble and fade. A stronger bark sends them faster
/// and larger.
class BarkSoundPopupEffect : public MouthEffect {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(QQmlComponent, soundPrefab)
    FIELD(float, spawnInterval, 0.16f)
    FIELD(int, maxAliveEffects, 12)
    FIELD(float, lifeTime, 0.7f)
    FIELD(QVector2D, startScaleRange, 0.45f, 0.75f)
    FIELD(QVector2D, endScaleRange, 1.15f, 1.65f)
    FIELD(QVector2D, flyXRange, 45, 150)
    FIELD(QVector2D, flyYRange, 25, 130)
    FIELD(QVector2D, rotateRange, -220, 220)
    FIELD(float, jitterAmount, 24)

    void TrySpawn(float power);
    void ResetSpawnTimer() { nextSpawnTime = 0; }

private:
    Routine PlayEffect(float power);

    double nextSpawnTime = 0;
    int aliveCount = 0;
};

}  // namespace kestrun
