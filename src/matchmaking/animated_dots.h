#pragma once

#include "engine/localization.h"
#include "engine/ui/label.h"

namespace kestrun {

/// A translated text followed by ".", "..", "..." in turn, one step every `StepSeconds`, the first at
/// once. It runs until it is stopped, and reads the text anew each step, so it follows the language.
class AnimatedDots {
public:
    static constexpr double StepSeconds = 0.45;

    static Routine Animate(QPointer<Label> label, LocalizedString message, QString fallback);
};

}  // namespace kestrun
