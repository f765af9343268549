#include "engine/audio/cubeb_stream.h"

namespace kestrun {

CubebStream::CubebStream(const char* name, Direction direction, std::uint32_t rate,
                         cubeb_data_callback onData, cubeb_state_callback onState, void* user)
    : rate(rate) {
    cubeb_stream_params format{CUBEB_SAMPLE_FLOAT32NE, rate, 1, CUBEB_LAYOUT_MONO, CUBEB_STREAM_PREF_NONE};
    cubeb_stream_params* input = direction == Direction::Input ? &format : nullptr;
    cubeb_stream_params* output = direction == Direction::Output ? &format : nullptr;
    const std::uint32_t tenMilliseconds = rate / 100;
    started = cubeb_init(&context, "Kestrun", nullptr) == CUBEB_OK &&
              cubeb_stream_init(context, &stream, name, nullptr, input, nullptr, output, tenMilliseconds,
                                onData, onState, user) == CUBEB_OK &&
              cubeb_stream_start(stream) == CUBEB_OK;
}

CubebStream::~CubebStream() {
    if (stream) {
        cubeb_stream_stop(stream);
        cubeb_stream_destroy(stream);
    }
    if (context) cubeb_destroy(context);
}

std::optional<int> CubebStream::LatencyMilliseconds() const {
    std::uint32_t frames = 0;
    if (!started || rate == 0 || cubeb_stream_get_latency(stream, &frames) != CUBEB_OK) return std::nullopt;
    return static_cast<int>(frames * 1000 / rate);
}

SoundThread::SoundThread(std::function<void()> run) {
    std::packaged_task<void()> task(std::move(run));
    finished = task.get_future();
    thread = std::thread(std::move(task));
}

SoundThread::~SoundThread() {
    // A frozen sound server must not keep the game from ending.
    if (finished.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
        thread.join();
    } else {
        thread.detach();
    }
}

}  // namespace kestrun
