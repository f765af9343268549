#include "engine/routine.h"

#include <optional>

#include "engine/application.h"

namespace kestrun {

struct RunningRoutine {
    const void* owner = nullptr;
    std::optional<Routine> outermost;
    Routine::Frame innermost;
    std::int64_t lastStepFrame = 0;
    bool inStep = false;
    bool ended = false;

    void End() {
        ended = true;
        // Destroys the routine's locals, which abandons a request that it was waiting for.
        if (!inStep) outermost.reset();
    }
};

void Routine::await_suspend(Frame caller) const {
    frame.promise().running = caller.promise().running;
    frame.promise().caller = caller;
    frame.promise().running->innermost = frame;
}

Routine RealSeconds(double seconds) {
    const double end = App().time.real + seconds;
    do {
        co_await NextFrame();
    } while (App().time.real < end);
}

RoutineHandle::operator bool() const {
    const auto routine = running.lock();
    return routine && !routine->ended;
}

void RoutineHandle::Stop() {
    if (const auto routine = running.lock()) routine->End();
}

RoutineHandle RoutineRunner::Start(const void* owner, Routine routine) {
    const auto running = std::make_shared<RunningRoutine>();
    running->owner = owner;
    running->innermost = routine.frame;
    running->innermost.promise().running = running.get();
    running->outermost.emplace(std::move(routine));
    routines.push_back(running);
    Resume(*running);
    return RoutineHandle(running);
}

void RoutineRunner::StopAll(const void* owner) {
    // By index: a routine's locals run code as they go, which may start another.
    for (std::size_t i = 0; i < routines.size(); ++i) {
        if (routines[i]->owner == owner) routines[i]->End();
    }
}

void RoutineRunner::Step() {
    // By index: a step may start more routines, whose own turn comes in the next frame.
    for (std::size_t i = 0, count = routines.size(); i < count; ++i) {
        RunningRoutine& running = *routines[i];
        if (!running.ended && running.lastStepFrame < App().time.frame) Resume(running);
    }
    std::erase_if(routines, [](const auto& running) { return running->ended; });
}

void RoutineRunner::Resume(RunningRoutine& running) {
    running.lastStepFrame = App().time.frame;
    running.inStep = true;
    // Entering and leaving a nested routine takes no time: go on until one of them really waits.
    Routine::Frame resumed;
    while (running.innermost && running.innermost != resumed) {
        resumed = running.innermost;
        resumed.resume();
        if (resumed.done()) running.innermost = resumed.promise().caller;
    }
    running.inStep = false;
    if (running.ended || !running.innermost) running.End();
}

}  // namespace kestrun
