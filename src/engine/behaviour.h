#pragma once

#include <QObject>

#include <vector>

#include "engine/field.h"
#include "engine/routine.h"

namespace kestrun {

class GameObject;

/// A piece of logic that lives on a `GameObject`. In a scene it is declared inside its object.
class Behaviour : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool enabled READ IsEnabled WRITE SetEnabled)

public:
    GameObject& Object() const;

    /// A disabled behaviour gets no frames, but its routines go on.
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value);
    bool IsActiveAndEnabled() const { return running; }

    /// Runs the routine's first step now. It stops when the object is deactivated or this behaviour is
    /// destroyed, and never starts on an inactive object.
    RoutineHandle StartRoutine(Routine routine);

protected:
    /// Once, when the object is first active. The scene's references are already set.
    virtual void Awake() {}
    virtual void OnEnable() {}
    /// Once, before the first `Update`.
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    /// Only for a behaviour that has woken.
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*isPaused*/) {}
    virtual void OnApplicationQuit() {}

    /// Connects until this behaviour is next disabled. A missing sender is skipped.
    template <class Sender, class Signal, class Slot>
    void ListenWhileEnabled(const Sender& sender, Signal signal, Slot slot) {
        using Self = typename SlotOwner<Slot>::Type;
        if (sender) connections.push_back(connect(&*sender, signal, static_cast<Self*>(this), slot));
    }

private:
    friend class Application;
    friend class GameObject;
    friend class Scenes;

    template <class Slot>
    struct SlotOwner {
        using Type = Behaviour;
    };
    template <class Function, class Class>
    struct SlotOwner<Function Class::*> {
        using Type = Class;
    };

    /// Catches up with the object's state: wakes, enables or disables.
    void Refresh();

    std::vector<QMetaObject::Connection> connections;
    bool enabled = true;
    bool awake = false;
    bool running = false;
    bool started = false;
    bool destroyed = false;
};

}  // namespace kestrun
