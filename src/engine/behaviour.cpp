#include "engine/behaviour.h"

#include "engine/application.h"

namespace kestrun {

GameObject& Behaviour::Object() const {
    return *static_cast<GameObject*>(parent());
}

void Behaviour::SetEnabled(bool value) {
    enabled = value;
    if (awake) Refresh();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    if (destroyed || !Object().IsActiveInHierarchy()) return {};
    return App().routines.Start(this, std::move(routine));
}

void Behaviour::Refresh() {
    // Asked anew after every callback, any of which may switch the object.
    const auto isLive = [this] { return !destroyed && Object().IsActiveInHierarchy(); };

    if (!awake && isLive()) {
        awake = true;
        App().scenes.awakeBehaviours.emplace_back(this);
        Awake();
    }
    if (const bool shouldRun = enabled && isLive(); shouldRun != running) {
        running = shouldRun;
        if (running) {
            OnEnable();
        } else {
            for (const auto& connection : std::exchange(connections, {})) disconnect(connection);
            OnDisable();
        }
    }
    if (!isLive()) App().routines.StopAll(this);
}

}  // namespace kestrun
