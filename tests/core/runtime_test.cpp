/*
 * Checks two managers that look after the whole running game: one puts the frame rate settings
 * back, the other keeps a single working event system. Both have to survive scene loads and cope
 * with rivals that a scene brings along. The tests spoil the state or add duplicates, let frames
 * pass and look at what is left.
 */
#include "core/runtime/game_frame_rate_manager.h"
#include "core/runtime/single_event_system_guard.h"
#include "game_test.h"

namespace kestrun {
namespace {

using FrameRate = GameTest;

TEST_F(FrameRate, IsAppliedAtTheStartAndOnEveryReturn) {
    // Reads both settings and spoils them in one go, so the next call is true only if the manager
    // has written 60 and 0 again. The first exchange stands in a statement of its own because &&
    // could otherwise skip it and leave the old value for the next check.
    const auto applied = [this] {
        const bool vSyncOff = std::exchange(app.vSyncCount, 1) == 0;
        return std::exchange(app.targetFrameRate, 24) == 60 && vSyncOff;
    };
    GameFrameRateManager::EnsureInstance();
    EXPECT_TRUE(applied());

    app.SetFocused(false);
    app.SetPaused(true);
    // Losing the focus and pausing write nothing. Only the two returns below do, each by itself.
    EXPECT_FALSE(applied());
    app.SetPaused(false);
    EXPECT_TRUE(applied());
    app.SetFocused(true);
    EXPECT_TRUE(applied());
}

TEST_F(FrameRate, TheFirstManagerOutlivesItsSceneAndLaterOnesGo) {
    LoadScene("GameObject { name: 'Placed'; GameFrameRateManager {} }");
    LoadScene("GameObject { name: 'Late'; GameFrameRateManager {} }");
    Step();
    EXPECT_EQ(&GameFrameRateManager::EnsureInstance(), &Named<GameFrameRateManager>("Placed"));
    EXPECT_FALSE(app.scenes.FindByName("Late"));
}

class EventSystemGuard : public GameTest {
protected:
    EventSystemGuard() {
        LoadScene("");
        SingleEventSystemGuard::EnsureInstance();
        Step();
    }

    EventSystem& AddSystem(const QString& name) {
        GameObject& object = app.scenes.Create(name);
        object.Add<InputModule>();
        return object.Add<EventSystem>();
    }

    /// The objects that still have a system or an input module.
    QString Survivors() {
        QStringList names;
        for (auto* system : app.scenes.FindAll<EventSystem>()) names << system->Object().Name();
        for (auto* module : app.scenes.FindAll<InputModule>()) names << module->Object().Name();
        return names.join(' ');
    }
};

TEST_F(EventSystemGuard, ANewScenesSystemReplacesAKeptOneAFrameLater) {
    // Renamed so that it can be told from the "Input" of the next scene.
    Named("Input").SetName("Old");
    app.scenes.KeepAcrossLoads(Named("Old"));
    LoadScene("");
    EXPECT_EQ(TakeLines("[UI]"), 0);
    Step();
    EXPECT_EQ(Survivors(), "Input Input");
    // The duplicate loses its components, but its object stays.
    EXPECT_TRUE(app.scenes.FindByName("Old"));
    EXPECT_TRUE(EventSystem::DeliversInput());
    EXPECT_EQ(TakeLines("[UI] Removed duplicate EventSystem: Old"), 1);
}

TEST_F(EventSystemGuard, ThePeriodicCheckKeepsTheFirstUsableSystem) {
    // With this flag the system does not count as usable, so "Input" loses its place although it
    // came first. "Inactive" is left alone, while "Disabled" and "Later" are stripped.
    Named<EventSystem>("Input").hideFlags = 1;
    AddSystem("Disabled").SetEnabled(false);
    AddSystem("Inactive").Object().SetActive(false);
    AddSystem("Good");
    AddSystem("Later");
    RunFor(0.55);
    EXPECT_EQ(Survivors(), "Inactive Good Inactive Good");
    EXPECT_EQ(EventSystem::Current(), &Named<EventSystem>("Good"));
}

TEST_F(EventSystemGuard, WithoutOneInTheSceneTheCurrentSystemStays) {
    // Both objects are kept across loads, so neither belongs to the scene. The choice then falls
    // on the current system, not on the older one.
    app.scenes.KeepAcrossLoads(Named("Input"));
    app.scenes.KeepAcrossLoads(AddSystem("Current").Object());
    Named<EventSystem>("Current").MakeCurrent();
    RunFor(0.55);
    EXPECT_EQ(Survivors(), "Current Current");
}

TEST_F(EventSystemGuard, ADuplicateOnTheSameObjectLeavesTheInputWorking) {
    // Both systems share one input module. Removing the extra system must not take the module with
    // it, or the result would be a single "Input".
    Named("Input").Add<EventSystem>();
    RunFor(0.55);
    EXPECT_EQ(Survivors(), "Input Input");
}

}  // namespace
}  // namespace kestrun
