#pragma once

#include "battle/effects/bark_impact_animation_effect.h"
#include "battle/effects/bark_sound_popup_effect.h"
#include "engine/ui/label.h"
#include "engine/ui/picture.h"

namespace kestrun {

/// One side's dog: it grows with its share of the bar, and swells and pulses while it barks.
class GamePlayerSlotUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// What the end animation moves; this object when unset.
    REFERENCE(GameObject, motionRoot)
    REFERENCE(Picture, characterImage)
    FIELD(QString, idleSprite)
    FIELD(QString, barkingSprite)
    REFERENCE(Label, nameText)
    FIELD(bool, keepBarkingSpriteUntilRoundEnd, true)
    REFERENCE(BarkSoundPopupEffect, barkSoundEffect)
    REFERENCE(BarkImpactAnimationEffect, barkImpactEffect)
    FIELD(bool, autoFindBarkImpactEffect, true)
    /// What grows; this object when unset.
    REFERENCE(GameObject, scaleRoot)
    FIELD(float, minScale, 0.7f)
    FIELD(float, maxScale, 1.5f)
    FIELD(float, scaleSmoothSpeed, 11.4f)
    FIELD(float, barkPulseAmount, 0.12f)
    FIELD(float, barkPulseSpeed, 14.3f)
    FIELD(float, barkPowerScaleBoost, 0.24f)

    GameObject& MotionRoot() const { return motionRoot ? *motionRoot : Object(); }

    void SetPlayerName(const QString& name);
    void SetWaiting();
    void SetIdleState();
    /// A locked slot keeps its size.
    void SetAnimationLocked(bool locked);
    void SetNeutralScale() { targetWinScale = 1; }
    void SetBarkPower(float value);
    void SetBarking(bool isBarking);
    /// This side's share of the bar.
    void SetWinAmount(float value);

protected:
    void Awake() override;
    void Update() override;

private:
    void FallSilent();
    void StopBarking();
    void ShowSprite(const Sprite& sprite);

    bool hasBarkedThisRound = false;
    float targetWinScale = 1;
    float currentBarkPower = 0;
    bool isCurrentlyBarking = false;
    bool animationLocked = false;
    /// Keeps a mirrored dog mirrored.
    QVector2D baseScaleSign{1, 1};
};

}  // namespace kestrun
