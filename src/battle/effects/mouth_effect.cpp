/*
 * Places a new copy at the anchor in world space first, since their parents may differ, and then
 * shifts it by the offset in anchored coordinates.
 */
#include "battle/effects/mouth_effect.h"

#include "engine/application.h"

namespace kestrun {

GameObject* MouthEffect::SpawnAtMouth(QQmlComponent& prefab, QVector2D offset) {
    GameObject* parent = effectParent ? effectParent.data() : mouthAnchor ? mouthAnchor->Parent() : &Object();
    GameObject* copy = App().scenes.Instantiate(prefab, *parent);
    if (!copy) return nullptr;
    copy->SetWorldPosition((mouthAnchor ? mouthAnchor.data() : parent)->WorldPosition());
    copy->SetAnchoredPosition(copy->AnchoredPosition() + offset);
    return copy;
}

}  // namespace kestrun
