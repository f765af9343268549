#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <utility>
#include <vector>

namespace kestrun {

struct RunningRoutine;

/// Work spread over frames. Start one with `Behaviour::StartRoutine`, or `co_await` it inside another,
/// which it then stops with. Take parameters by value: a routine outlives the call that made it.
///
/// GCC 12 destroys an aggregate or lambda written inside a `co_await` expression twice. Name it first.
class [[nodiscard]] Routine {
public:
    struct promise_type {
        RunningRoutine* running = nullptr;
        std::coroutine_handle<promise_type> caller;

        Routine get_return_object() { return Routine(Frame::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Frame = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : frame(std::exchange(other.frame, nullptr)) {}
    ~Routine() {
        if (frame) frame.destroy();
    }

    bool await_ready() const { return false; }
    void await_suspend(Frame caller) const;
    void await_resume() const {}

private:
    friend class RoutineRunner;
    explicit Routine(Frame frame) : frame(frame) {}

    Frame frame;
};

/// `co_await NextFrame()`: the wait that all others are made of.
inline std::suspend_always NextFrame() {
    return {};
}

/// Waits that long in real time, and at least until the next frame.
Routine RealSeconds(double seconds);

/// True while its routine runs; clears itself when the routine ends or is stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RunningRoutine> running) : running(std::move(running)) {}

    explicit operator bool() const;

    /// Ends the routine at its current wait. One that stops itself runs on to its next wait.
    void Stop();

private:
    std::weak_ptr<RunningRoutine> running;
};

/// Steps every routine once a frame, oldest first.
class RoutineRunner {
public:
    /// Runs the first step at once.
    RoutineHandle Start(const void* owner, Routine routine);
    void StopAll(const void* owner);
    void Step();

private:
    static void Resume(RunningRoutine& running);

    std::vector<std::shared_ptr<RunningRoutine>> routines;
};

}  // namespace kestrun
