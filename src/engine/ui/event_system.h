#pragma once

#include "engine/behaviour.h"

namespace kestrun {

/// Feeds mouse and touch to the event system on its object.
class InputModule : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
};

/// Lets pointer events reach the widgets: a scene without one takes no taps.
class EventSystem : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// Not 0 for a system that belongs to a tool instead of the game.
    FIELD(int, hideFlags, 0)

    /// The enabled system that was last made current, else the one enabled longest; null without any.
    static EventSystem* Current();
    void MakeCurrent();

    /// Whether there is a current system, with an enabled input module.
    static bool DeliversInput();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kestrun
