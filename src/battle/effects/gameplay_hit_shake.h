#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// Jolts the background when the opponent's bark lands: a kick with noise on top and a small tilt.
class GameplayHitShake : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(GameObject, panelRoot)
    FIELD(bool, autoFindPanelRoot, true)
    FIELD(QString, panelRootName, "Nen")
    FIELD(QString, fallbackPanelRootName, "Game")
    FIELD(float, minPowerToShake, 0.08f)
    FIELD(float, minDuration, 0.035f)
    FIELD(float, maxDuration, 0.13f)
    FIELD(float, retriggerSeconds, 0.045f)
    /// A bark this much stronger than the last restarts the shake at once.
    FIELD(float, powerSpikeDelta, 0.06f)
    FIELD(QVector2D, hitDirection, -1, 0.18f)
    FIELD(float, minPanelPixels, 1.2f)
    FIELD(float, maxPanelPixels, 8)
    FIELD(float, maxRotationDegrees, 0.55f)
    FIELD(float, hitKickBias, 0.62f)
    FIELD(float, noiseSpeed, 34)
    FIELD(float, noiseBlend, 0.42f)
    FIELD(bool, useUnscaledTime, true)

    void Initialize();
    void PlayImpact(float power);
    void ResetShake();
    void TestShake() { PlayImpact(1); }

protected:
    void Awake() override { Initialize(); }
    void Update() override;
    void OnDisable() override { ResetShake(); }

private:
    void CaptureBasePose();
    void ApplyOffset(QVector2D offset, float tilt);

    QVector2D basePosition;
    float baseRotation = 0;
    QVector2D impactDirection;
    float shakeElapsed = 0;
    float shakeDuration = 0;
    float offsetAmplitude = 0;
    float tiltAmplitude = 0;
    double lastShakeTime = -999;
    float lastPower = 0;
    float seedX = 0;
    float seedY = 0;
    float seedTilt = 0;
    bool initialized = false;
    bool isShaking = false;
};

}  // namespace kestrun
