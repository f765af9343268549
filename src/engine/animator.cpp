/*
 * Moves the chosen clip's progress towards 1 by the share of its length that each frame covers.
 */
#include "engine/animator.h"

#include "engine/application.h"
#include "engine/maths.h"
#include "engine/text.h"

namespace kestrun {

void Animator::Play(const QString& clipName) {
    const auto clip =
        IsBlank(clipName) ? clips.begin() : std::ranges::find(clips, clipName, &AnimationClip::name);
    playing = clip == clips.end() ? nullptr : *clip;
    if (playing) playing->SetProgress(0);
}

void Animator::Update() {
    if (!playing) return;
    // At speed 1, 0.5 seconds of a 2-second clip add 0.25; a length of 0 finishes at once.
    const float step = playing->length > 0 ? App().time.Delta(useUnscaledTime) * speed / playing->length : 1;
    playing->SetProgress(Clamp01(playing->Progress() + step));
}

}  // namespace kestrun
