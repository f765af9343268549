/*
 * Keeps one alpha for the glow and one for the dimming, which hits push up and time pulls down.
 * `PlayImpact` raises them and sets how long the flicker lasts; `Update` then rolls new colours
 * and brightness until that moment, fades both and hides what has become too faint. Hits combine
 * by maximum, so a weaker one does not dull a flash in progress. `ApplyAlphas` writes the result
 * to the graphics and caps it there.
 */
#include "battle/effects/incoming_bark_impact_ui.h"

#include "engine/application.h"
#include "engine/maths.h"
#include "engine/text.h"

namespace kestrun {
namespace {

constexpr float FaintestAlpha = 0.003f;

QColor MixColors(const QColor& a, const QColor& b, float t) {
    // Alpha is left out of the mix, since `ApplyAlphas` sets it afterwards.
    return QColor::fromRgbF(Lerp(a.redF(), b.redF(), t), Lerp(a.greenF(), b.greenF(), t),
                            Lerp(a.blueF(), b.blueF(), t));
}

QColor WithAlpha(QColor color, float alpha) {
    color.setAlphaF(Clamp01(alpha));
    return color;
}

}  // namespace

void IncomingBarkImpactUI::Initialize() {
    if (std::exchange(initialized, true)) return;
    if (autoFindPanelsByName) {
        if (!panelDimmed && useDimmedPanel) panelDimmed = FindPanelGraphic(dimmedPanelName);
        if (!panelGlow) panelGlow = FindPanelGraphic(glowPanelName);
    }
    if (panelDimmed) panelDimmed->SetRaycastTarget(false);
    if (panelGlow) {
        panelGlow->SetRaycastTarget(false);
        glowBaseScale = panelGlow->LocalScale();
        glowBaseRotation = panelGlow->LocalRotation();
    }
    // This comes after the glow's pose is stored, because the reset writes that pose back to the
    // graphic.
    ResetImpact();
}

Graphic* IncomingBarkImpactUI::FindPanelGraphic(const QString& name) {
    if (IsBlank(name)) return nullptr;
    for (Graphic* graphic : App().scenes.FindAll<Graphic>()) {
        // The name may belong to the graphic itself or to any object above it. The first graphic
        // found with such a name is taken.
        for (const GameObject* object = graphic; object; object = object->Parent()) {
            if (object->Name() == name) return graphic;
        }
    }
    return nullptr;
}

void IncomingBarkImpactUI::PlayImpact(float power, bool isIncomingActive) {
    Initialize();
    power = Clamp01(power);
    if (!isIncomingActive || power < minImpactPower) return;

    const double now = App().time.real;
    // Strong barks may break in early. After a 0.75 the ordinary wait is about 0.071 s by default,
    // but another 0.75 gets through after 0.055 s.
    const bool isStrong = power >= 0.75f && now - lastImpactTime >= minRetriggerSeconds;
    if (now < nextImpactTime && power < lastImpactPower + retriggerPowerDelta && !isStrong) {
        // An absorbed bark lowers the power to beat by at most 8 percent, so a rapid series cannot
        // wipe it out at once.
        lastImpactPower = std::max(power, 0.92f * lastImpactPower);
        return;
    }

    const float strength = SmoothStep(power);
    lastImpactPower = power;
    lastImpactTime = now;
    nextImpactTime = now + Lerp(maxRetriggerSeconds, minRetriggerSeconds, strength);
    nextFlickerStepTime = 0;
    // A later end already set by a stronger bark is kept.
    flickerEndTime = std::max(flickerEndTime,
                              now + Lerp(minLightningFlickerSeconds, maxLightningFlickerSeconds, strength));
    currentFlickerPower = std::max(currentFlickerPower, strength);

    if (useDimmedPanel) {
        dimmedAlpha = std::max(dimmedAlpha, Lerp(minDimmedAlpha, maxDimmedAlpha, strength));
        SetActive(panelDimmed, true);
    }
    glowAlpha = std::max(glowAlpha, Lerp(minGlowAlpha, maxGlowAlpha, strength));
    SetActive(panelGlow, true);

    PickNextGlowColor(strength);
    ApplyGlowJitter(strength);
    ApplyAlphas();
}

void IncomingBarkImpactUI::Update() {
    UpdateImpact(App().time.realDelta);
}

void IncomingBarkImpactUI::UpdateImpact(float dt) {
    const double now = App().time.real;
    const float dimmedFade =
        now - lastImpactTime > inactiveAfterSeconds ? 0.08f : std::max(0.01f, dimmedFadeSeconds);
    // The fade time is meant for the full level, so half the maximum is gone in half that time.
    dimmedAlpha = useDimmedPanel ? MoveTowards(dimmedAlpha, 0, maxDimmedAlpha * dt / dimmedFade) : 0;

    const bool isFlickering = now < flickerEndTime;
    if (isFlickering) {
        if (now >= nextFlickerStepTime) {
            PickNextGlowColor(currentFlickerPower);
            // Both ends of the range respect the floor, so reversed or zero settings still give a
            // positive step.
            const float shortest = std::max(0.006f, flickerStepSeconds.x());
            nextFlickerStepTime =
                now + App().random.Range(shortest, std::max(shortest, flickerStepSeconds.y()));
        }
        // The roll only lifts a glow that has sunk below it; the dips in the flicker come from the
        // fade further down.
        glowAlpha = std::max(
            glowAlpha, App().random.Range(0.52f, 1) * Lerp(minGlowAlpha, maxGlowAlpha, currentFlickerPower));
    } else {
        // At 60 frames per second this factor is 0.2, a fifth of the remaining way to the damage
        // colour.
        currentGlowColor = MixColors(currentGlowColor, damageGlowColor, 12 * dt);
        currentFlickerPower = MoveTowards(currentFlickerPower, 0, 5 * dt);
    }

    glowAlpha = MoveTowards(glowAlpha, 0, maxGlowAlpha * dt / std::max(0.01f, glowFadeSeconds));
    // With the defaults the glow drops to at most 0.405 once the flicker ends. A scale of zero
    // switches this cap off instead of blacking out the glow.
    if (!isFlickering && afterglowAlphaScale > 0) {
        glowAlpha = std::min(glowAlpha, maxGlowAlpha * Clamp01(afterglowAlphaScale));
    }
    // The power to beat wears off as well: a full bark is forgotten after 0.4 s.
    lastImpactPower = MoveTowards(lastImpactPower, 0, 2.5f * dt);

    EaseGlowToBasePose(14 * dt);
    ApplyAlphas();
    SetActive(panelDimmed, dimmedAlpha > FaintestAlpha);
    SetActive(panelGlow, glowAlpha > FaintestAlpha);
}

void IncomingBarkImpactUI::ResetImpact() {
    currentFlickerPower = dimmedAlpha = glowAlpha = lastImpactPower = 0;
    flickerEndTime = nextFlickerStepTime = nextImpactTime = 0;
    lastImpactTime = LongAgo;
    currentGlowColor = damageGlowColor;
    EaseGlowToBasePose(1);
    ApplyAlphas();
    SetActive(panelDimmed, false);
    SetActive(panelGlow, false);
}

void IncomingBarkImpactUI::PickNextGlowColor(float strength) {
    // The chance of a lightning colour grows from 35 percent at no strength to
    // `lightningColorChance` at full strength.
    if (App().random.Value() > Lerp(0.35f, lightningColorChance, strength)) {
        currentGlowColor = damageGlowColor;
        return;
    }
    // White gets 45 percent of the picks, blue 33 and purple 22.
    const float pick = App().random.Value();
    currentGlowColor = pick < 0.45f   ? lightningWhiteColor
                       : pick < 0.78f ? lightningBlueColor
                                      : lightningPurpleColor;
}

void IncomingBarkImpactUI::ApplyGlowJitter(float strength) {
    if (!panelGlow) return;
    Random& random = App().random;
    // Jitter starts from the base pose, so repeated hits do not make the glow grow or turn further
    // and further.
    panelGlow->SetLocalScale(glowBaseScale * (1 + random.Range(0, glowScaleJitter) * strength));
    panelGlow->SetLocalRotation(glowBaseRotation +
                                random.Range(-glowRotationJitter, glowRotationJitter) * strength);
}

void IncomingBarkImpactUI::EaseGlowToBasePose(float fraction) {
    if (!panelGlow) return;
    panelGlow->SetLocalScale(Lerp(panelGlow->LocalScale(), glowBaseScale, fraction));
    panelGlow->SetLocalRotation(Lerp(panelGlow->LocalRotation(), glowBaseRotation, fraction));
}

void IncomingBarkImpactUI::ApplyAlphas() {
    // The dimming keeps its own colour and changes only in alpha, while the glow's colour is
    // replaced entirely.
    if (panelDimmed)
        panelDimmed->SetColor(WithAlpha(panelDimmed->Color(), std::min(dimmedAlpha, maxDimmedAlpha)));
    if (panelGlow) panelGlow->SetColor(WithAlpha(currentGlowColor, std::min(glowAlpha, maxGlowAlpha)));
}

}  // namespace kestrun
