#pragma once

#include <cubeb/cubeb.h>

#include <functional>
#include <future>
#include <optional>
#include <thread>

namespace kestrun {

/// One started mono stream of floats, with a context of its own, because a context does not survive its
/// sound server. Stopped and closed when it goes.
class CubebStream {
public:
    enum class Direction { Input, Output };

    CubebStream(const char* name, Direction direction, std::uint32_t rate, cubeb_data_callback onData,
                cubeb_state_callback onState, void* user);
    CubebStream(const CubebStream&) = delete;
    ~CubebStream();

    bool IsStarted() const { return started; }
    /// Nothing when the stream did not start or cannot tell.
    std::optional<int> LatencyMilliseconds() const;

private:
    std::uint32_t rate;
    cubeb* context = nullptr;
    cubeb_stream* stream = nullptr;
    bool started = false;
};

/// Runs `run` on a thread of its own. Any call into cubeb can hang on a frozen sound server, so the one
/// who ends it waits a second at most, and then leaves the thread behind.
class SoundThread {
public:
    explicit SoundThread(std::function<void()> run);
    SoundThread(const SoundThread&) = delete;
    /// `run` must have been told to return before.
    ~SoundThread();

private:
    std::future<void> finished;
    std::thread thread;
};

}  // namespace kestrun
