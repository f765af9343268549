#pragma once

#include <QQmlComponent>

#include "engine/game_object.h"

namespace kestrun {

/// What the effects at a dog's mouth share: where their copies appear.
class MouthEffect : public Behaviour {
    Q_OBJECT
    QML_ANONYMOUS

public:
    REFERENCE(GameObject, mouthAnchor)
    REFERENCE(GameObject, effectParent)

protected:
    /// A copy of the template, `offset` away from the mouth. It goes under `effectParent`, else beside
    /// the anchor, else under this effect's own object.
    GameObject* SpawnAtMouth(QQmlComponent& prefab, QVector2D offset);
};

}  // namespace kestrun
