/*
 * Cycles a label through one, two and three dots after its text, in an endless coroutine that
 * takes its parameters by value because it outlives the call.
 */
#include "matchmaking/animated_dots.h"

#include "core/text/kestrun_localized_text.h"

namespace kestrun {

Routine AnimatedDots::Animate(QPointer<Label> label, LocalizedString message, QString fallback) {
    for (int index = 0;; index = (index + 1) % 3) {
        SetText(label, KestrunLocalizedText::Get(message, fallback) + QString(index + 1, '.'));
        co_await RealSeconds(StepSeconds);
    }
}

}  // namespace kestrun
