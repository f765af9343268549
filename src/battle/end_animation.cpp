/*
 * Plays the closing ram: the winner dashes at the loser, knocks it away spinning and returns home.
 * `PlayEndAnimation` runs the phases in order and leaves the movement to two helper routines.
 * Slots can disappear between frames, so the pointers are checked again after waits. At the end
 * only the winner is unlocked; the loser stays locked where it landed.
 */
#include "battle/end_animation.h"

#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {
namespace {

Routine MoveTransform(QPointer<GameObject> target, QVector2D start, QVector2D end, float duration) {
    for (float elapsed = 0; elapsed < duration && target;) {
        elapsed += App().time.realDelta;
        target->SetWorldPosition(Lerp(start, end, SmoothStep(elapsed / duration)));
        // The final step does not wait, so the next phase begins in the same frame.
        if (elapsed < duration) co_await NextFrame();
    }
    // Also covers a duration of zero, where the loop never runs.
    if (target) target->SetWorldPosition(end);
}

Routine FlyAndSpinLoser(EndAnimationRules rules, QPointer<GameObject> loser, float direction) {
    if (!loser) co_return;
    const QVector2D start = loser->WorldPosition();
    const float startRotation = loser->LocalRotation();
    for (float elapsed = 0; elapsed < rules.loserFlyDuration && loser;) {
        elapsed += App().time.realDelta;
        // The sign is part of the progress, so flight and spin are mirrored together.
        const float progress = direction * EaseOutCubic(elapsed / rules.loserFlyDuration);
        loser->SetWorldPosition(start + QVector2D(progress * rules.loserFlyDistance, 0));
        loser->SetLocalRotation(startRotation + progress * rules.loserSpinDegrees);
        co_await NextFrame();
    }
}

}  // namespace

Routine PlayEndAnimation(Behaviour* runner, EndAnimationRules rules, QPointer<GamePlayerSlotUI> winner,
                         QPointer<GamePlayerSlotUI> loser) {
    if (!rules.playEndAnimation || !winner || !loser) co_return;
    for (GamePlayerSlotUI* slot : {winner.data(), loser.data()}) {
        slot->SetAnimationLocked(true);
        slot->SetIdleState();
    }

    const QPointer<GameObject> winnerRoot = &winner->MotionRoot();
    const QPointer<GameObject> loserRoot = &loser->MotionRoot();
    const QVector2D home = winnerRoot->WorldPosition();
    const float loserX = loserRoot->WorldPosition().x();
    const float direction = home.x() <= loserX ? 1 : -1;
    // The winner stops short of the loser and keeps its own height: with the loser at x = 500 and
    // an offset of 80, coming from the left, it stops at 420.
    const QVector2D impact(loserX - direction * rules.ramImpactOffset, home.y());

    co_await MoveTransform(winnerRoot, home, impact, rules.ramDuration);
    // Started without waiting, so the loser flies while the winner is already on its way back.
    const RoutineHandle flight = runner->StartRoutine(FlyAndSpinLoser(rules, loserRoot, direction));
    co_await MoveTransform(winnerRoot, impact, home, rules.winnerReturnDuration);
    while (flight) co_await NextFrame();

    if (!winner) co_return;
    winner->SetIdleState();
    winner->SetAnimationLocked(false);
    winner->SetNeutralScale();
}

}  // namespace kestrun
