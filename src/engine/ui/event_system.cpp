/*
 * Keeps the enabled event systems in one list held by the application's state, with the current
 * one at the front. Enabling appends, disabling removes.
 */
#include "engine/ui/event_system.h"

#include "engine/application.h"

namespace kestrun {
namespace {

/// The current one first.
std::vector<EventSystem*>& EnabledSystems() {
    return App().State<std::vector<EventSystem*>>();
}

}  // namespace

EventSystem* EventSystem::Current() {
    return EnabledSystems().empty() ? nullptr : EnabledSystems().front();
}

void EventSystem::MakeCurrent() {
    auto& systems = EnabledSystems();
    // A system that is not enabled is not in the list, so it cannot become current this way.
    if (std::erase(systems, this) > 0) systems.insert(systems.begin(), this);
}

bool EventSystem::DeliversInput() {
    return Current() &&
           std::ranges::any_of(Current()->Object().GetAll<InputModule>(), &InputModule::IsActiveAndEnabled);
}

void EventSystem::OnEnable() {
    EnabledSystems().push_back(this);
}

void EventSystem::OnDisable() {
    std::erase(EnabledSystems(), this);
}

}  // namespace kestrun
