/*
 * Looks for surplus event systems every half second and one frame after a scene load, and destroys
 * the extra ones. Both paths end in CleanupDuplicates, which picks the one to keep before it
 * destroys anything and makes it current afterwards.
 */
#include "core/runtime/single_event_system_guard.h"

#include "engine/log.h"

namespace kestrun {

void SingleEventSystemGuard::EnsureInstance() {
    if (Instance()) return;
    GameObject& object = App().scenes.Create(ObjectName);
    App().scenes.KeepAcrossLoads(object);
    object.Add<SingleEventSystemGuard>();
}

void SingleEventSystemGuard::Awake() {
    if (!ClaimInstance()) return;
    connect(&App().scenes, &Scenes::SceneLoaded, this, [this] { StartRoutine(CleanupNextFrame()); });
}

void SingleEventSystemGuard::Start() {
    StartRoutine(CleanupPeriodically());
}

Routine SingleEventSystemGuard::CleanupPeriodically() {
    while (true) {
        CleanupDuplicates();
        co_await RealSeconds(0.5);
    }
}

Routine SingleEventSystemGuard::CleanupNextFrame() {
    co_await NextFrame();
    CleanupDuplicates();
}

void SingleEventSystemGuard::CleanupDuplicates() {
    auto systems = App().scenes.FindAll<EventSystem>();
    // Systems on inactive objects neither count nor get destroyed: one active and one inactive
    // leave a list of one, and nothing happens.
    std::erase_if(systems, [](EventSystem* system) { return !system->Object().IsActiveInHierarchy(); });
    if (systems.size() < 2) return;

    EventSystem* primary = ChoosePrimary(systems);
    for (EventSystem* system : systems) {
        if (system == primary) continue;
        GameObject& object = system->Object();
        // The modules of an object that also carries the primary are the primary's too.
        if (&object != &primary->Object()) {
            for (InputModule* module : object.GetAll<InputModule>()) App().scenes.Destroy(module);
        }
        App().scenes.Destroy(system);
        Log("[UI] Removed duplicate EventSystem: " + object.Name());
    }
    primary->MakeCurrent();
}

// Needs a non-empty list, which the size check in CleanupDuplicates provides. The first enabled
// system in the active scene without hide flags wins; failing that, the current one, then the
// first found.
EventSystem* SingleEventSystemGuard::ChoosePrimary(const std::vector<EventSystem*>& systems) {
    for (EventSystem* system : systems) {
        if (system->IsActiveAndEnabled() && App().scenes.IsInActiveScene(system->Object()) &&
            system->hideFlags == 0) {
            return system;
        }
    }
    // There is a current system whenever any is enabled.
    return EventSystem::Current() ? EventSystem::Current() : systems.front();
}

}  // namespace kestrun
