#pragma once

#include "engine/single_instance.h"
#include "engine/ui/event_system.h"

namespace kestrun {

/// Keeps one event system when there are several, such as after a scene brought its own.
class SingleEventSystemGuard : public Behaviour, public SingleInstance<SingleEventSystemGuard> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Single Event System Guard";

    /// Unlike other services, it never adopts a guard that has not woken.
    static void EnsureInstance();
    static void CleanupDuplicates();

protected:
    void Awake() override;
    void Start() override;

private:
    static EventSystem* ChoosePrimary(const std::vector<EventSystem*>& systems);
    static Routine CleanupPeriodically();
    static Routine CleanupNextFrame();
};

}  // namespace kestrun
