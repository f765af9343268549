/*
 * Checks when routines run, wait, stop and clean up, by the words they append to said.
 * StartRoutine runs a routine up to its first wait, and later frames carry it on. Stopping one
 * from outside unwinds its nested frames at once, while one that stops itself goes on to its next
 * wait.
 */
#include <QScopeGuard>

#include "game_test.h"

namespace kestrun {
namespace {

class Routines : public GameTest {
protected:
    // The word is taken by value so that the coroutine's frame owns it, whatever becomes of the
    // caller's argument.
    Routine Say(QString word) {
        said += word;
        co_return;
    }

    Routine SleepInside() {
        // Runs on a normal end and also when the frame is destroyed during the wait, in which case
        // "woke" is never added.
        const auto cleanUp = qScopeGuard([this] { said += "cleaned "; });
        co_await RealSeconds(1);
        said += "woke ";
    }

    Routine Nest() {
        co_await Say("first ");
        co_await Say("second ");
        co_await SleepInside();
        said += "last ";
    }

    Routine DoThenGoOn(std::function<void()> action) {
        co_await NextFrame();
        action();
        said += "ran on ";
        co_await NextFrame();
        said += "too far ";
    }

    Behaviour& owner = app.scenes.Create("Owner").Add<Behaviour>();
    QString said;
};

TEST_F(Routines, OneThatEndsInItsFirstStepLeavesNoHandle) {
    EXPECT_FALSE(owner.StartRoutine(Say("done")));
    EXPECT_EQ(said, "done");
}

TEST_F(Routines, OnlyRealWaitsTakeTime) {
    app.time.scale = 0;
    const RoutineHandle handle = owner.StartRoutine(Nest());
    EXPECT_EQ(said, "first second ");
    EXPECT_NEAR(RunUntil([&] { return !handle; }).value(), 1, 0.02);
    EXPECT_EQ(said, "first second woke cleaned last ");
}

TEST_F(Routines, StoppingUnwindsNestedRoutinesAtOnce) {
    RoutineHandle handle;
    // Destroying the owner comes last, since every round starts by using it again.
    const std::function<void()> ways[] = {[&] { handle.Stop(); }, [&] { owner.Object().SetActive(false); },
                                          [&] { app.scenes.Destroy(&owner); }};
    for (const auto& stop : ways) {
        said.clear();
        owner.Object().SetActive(true);
        handle = owner.StartRoutine(Nest());
        stop();
        EXPECT_FALSE(handle);
        EXPECT_EQ(said, "first second cleaned ");
        // Outlasts the one-second wait, so a routine still alive would add "woke".
        RunFor(2);
        EXPECT_EQ(said, "first second cleaned ");
    }
}

TEST_F(Routines, OneThatStopsItselfRunsOnToItsNextWait) {
    RoutineHandle handle;
    const std::function<void()> ways[] = {[&] { handle.Stop(); },
                                          [&] { app.scenes.Destroy(&owner.Object()); }};
    for (const auto& stop : ways) {
        said.clear();
        handle = owner.StartRoutine(DoThenGoOn(stop));
        Step(3);
        EXPECT_EQ(said, "ran on ");
    }
}

TEST_F(Routines, NeedAnActiveObjectButNoEnabledBehaviour) {
    owner.SetEnabled(false);
    // The inner routine starts while the outer one is being resumed, and must not be resumed
    // itself in that same frame.
    owner.StartRoutine(DoThenGoOn([&] { owner.StartRoutine(DoThenGoOn([] {})); }));
    Step();
    EXPECT_EQ(said, "ran on ") << "the second one waits for the next frame";

    owner.Object().SetActive(false);
    // Not even the first step runs: "first" is not added.
    EXPECT_FALSE(owner.StartRoutine(Nest()));
    EXPECT_EQ(said, "ran on ");
}

}  // namespace
}  // namespace kestrun
