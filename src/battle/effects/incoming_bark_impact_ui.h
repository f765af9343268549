/*
 * Holds the state of a flash between frames as levels and points in time, raised by `PlayImpact`
 * and worn down by `Update`. `Initialize` does its work once, whether `Awake` or the first impact
 * gets there first. The glow's resting pose is read at that moment, so a panel assigned or moved
 * later is not measured again.
 */
#pragma once

#include "engine/ui/graphic.h"

namespace kestrun {

/// Makes the opponent's barks felt: a glow that flickers like lightning, and an optional dimming.
/// Times are real seconds.
class IncomingBarkImpactUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    // A graphic assigned here is kept; the search by name fills only empty references.
    REFERENCE(Graphic, panelDimmed)
    FIELD(bool, useDimmedPanel, false)
    REFERENCE(Graphic, panelGlow)
    FIELD(bool, autoFindPanelsByName, true)
    FIELD(QString, dimmedPanelName, "PanelDimmed")
    FIELD(QString, glowPanelName, "PanelGlow")
    FIELD(float, minImpactPower, 0.05f)
    FIELD(float, minDimmedAlpha, 0.12f)
    FIELD(float, maxDimmedAlpha, 0.5f)
    FIELD(float, minGlowAlpha, 0.28f)
    FIELD(float, maxGlowAlpha, 0.9f)
    FIELD(float, dimmedFadeSeconds, 0.32f)
    FIELD(float, glowFadeSeconds, 0.12f)
    FIELD(float, inactiveAfterSeconds, 0.5f)
    FIELD(QColor, damageGlowColor, QColor::fromRgbF(1, 0.05f, 0.05f))
    FIELD(QColor, lightningWhiteColor, QColor::fromRgbF(1, 1, 1))
    FIELD(QColor, lightningBlueColor, QColor::fromRgbF(0.42f, 0.9f, 1))
    FIELD(QColor, lightningPurpleColor, QColor::fromRgbF(0.88f, 0.55f, 1))
    FIELD(float, lightningColorChance, 0.72f)
    FIELD(float, minLightningFlickerSeconds, 0.055f)
    FIELD(float, maxLightningFlickerSeconds, 0.18f)
    FIELD(QVector2D, flickerStepSeconds, 0.014f, 0.045f)
    /// After the flicker the glow is held below this share of `maxGlowAlpha`.
    FIELD(float, afterglowAlphaScale, 0.45f)
    FIELD(float, minRetriggerSeconds, 0.055f)
    FIELD(float, maxRetriggerSeconds, 0.16f)
    /// A bark this much stronger than the last restarts the flash at once.
    FIELD(float, retriggerPowerDelta, 0.07f)
    FIELD(float, glowScaleJitter, 0.11f)
    FIELD(float, glowRotationJitter, 4.5f)

    void Initialize();
    // With `isIncomingActive` false the bark is ignored, but a flash already running fades out as
    // usual.
    void PlayImpact(float power, bool isIncomingActive);
    void ResetImpact();

protected:
    void Awake() override { Initialize(); }
    void Update() override;

private:
    // Lies far enough back that a first strong bark is not held up by the retrigger wait.
    static constexpr double LongAgo = -999;

    // Gives null for a blank or unknown name, and the effect then runs without that panel.
    static Graphic* FindPanelGraphic(const QString& name);
    void UpdateImpact(float dt);
    void PickNextGlowColor(float strength);
    void ApplyGlowJitter(float strength);
    // `fraction` is the share of the remaining way to cover; 1 lands on the pose at once.
    void EaseGlowToBasePose(float fraction);
    void ApplyAlphas();

    QVector2D glowBaseScale{1, 1};
    float glowBaseRotation = 0;
    QColor currentGlowColor = Qt::white;
    float dimmedAlpha = 0;
    float glowAlpha = 0;
    double lastImpactTime = LongAgo;
    double nextImpactTime = 0;
    // Not simply the last bark's power: it decays with time, and absorbed barks adjust it too.
    float lastImpactPower = 0;
    double flickerEndTime = 0;
    double nextFlickerStepTime = 0;
    // Smoothed strength of the strongest recent bark, held until the flicker ends and then run
    // down to zero.
    float currentFlickerPower = 0;
    bool initialized = false;
};

}  // namespace kestrun
