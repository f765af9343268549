#include "services/voice/cubeb_voice_audio.h"

#include <cubeb/cubeb.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

namespace kestrun {
namespace {

/// One open speaker, with a context of its own, as the microphone has.
class CubebOutput {
public:
    CubebOutput(const std::shared_ptr<PlaybackBuffer>& buffer, std::atomic<int>& latency) : buffer(buffer) {
        const auto rate = static_cast<std::uint32_t>(buffer->Frequency());
        cubeb_stream_params format{CUBEB_SAMPLE_FLOAT32NE, rate, 1, CUBEB_LAYOUT_MONO,
                                   CUBEB_STREAM_PREF_NONE};
        if (cubeb_init(&context, "Kestrun", nullptr) != CUBEB_OK ||
            cubeb_stream_init(context, &stream, "Voice", nullptr, nullptr, nullptr, &format, rate / 100,
                              OnData, OnState, buffer.get()) != CUBEB_OK ||
            cubeb_stream_start(stream) != CUBEB_OK) {
            return;
        }
        if (std::uint32_t frames = 0; cubeb_stream_get_latency(stream, &frames) == CUBEB_OK && rate > 0)
            latency.store(static_cast<int>(frames * 1000 / rate), std::memory_order_relaxed);
    }

    CubebOutput(const CubebOutput&) = delete;

    ~CubebOutput() {
        if (stream) {
            cubeb_stream_stop(stream);
            cubeb_stream_destroy(stream);
        }
        if (context) cubeb_destroy(context);
    }

private:
    static long OnData(cubeb_stream* /*stream*/, void* buffer, const void* /*input*/, void* output,
                       long frames) {
        static_cast<PlaybackBuffer*>(buffer)->Render(std::span(static_cast<float*>(output), frames));
        return frames;
    }

    static void OnState(cubeb_stream* /*stream*/, void* /*buffer*/, cubeb_state /*state*/) {}

    // Held until the stream is gone, since the audio thread renders from it.
    std::shared_ptr<PlaybackBuffer> buffer;
    cubeb* context = nullptr;
    cubeb_stream* stream = nullptr;
};

}  // namespace

/// Keeps the wanted set; the thread opens and closes streams until it matches.
class CubebVoiceAudio::Speakers {
public:
    void Want(const std::shared_ptr<PlaybackBuffer>& buffer, bool play) {
        const std::scoped_lock lock(mutex);
        if (play) {
            wanted.insert(buffer);
        } else {
            wanted.erase(buffer);
        }
        changed.notify_one();
    }

    void Quit() {
        const std::scoped_lock lock(mutex);
        quit = true;
        changed.notify_one();
    }

    void Run() {
        std::map<std::shared_ptr<PlaybackBuffer>, std::unique_ptr<CubebOutput>> open;
        std::unique_lock lock(mutex);
        while (!quit) {
            const auto goal = wanted;
            lock.unlock();
            std::erase_if(open, [&](const auto& entry) { return !goal.contains(entry.first); });
            for (const auto& buffer : goal) {
                if (!open.contains(buffer)) open[buffer] = std::make_unique<CubebOutput>(buffer, latency);
            }
            lock.lock();
            changed.wait(lock, [&] { return quit || wanted != goal; });
        }
    }

    std::atomic<int> latency = 20;

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::set<std::shared_ptr<PlaybackBuffer>> wanted;
    bool quit = false;
};

CubebVoiceAudio::CubebVoiceAudio() : speakers(std::make_shared<Speakers>()) {
    std::packaged_task<void()> task([shared = speakers] { shared->Run(); });
    finished = task.get_future();
    thread = std::thread(std::move(task));
}

CubebVoiceAudio::~CubebVoiceAudio() {
    speakers->Quit();
    // A frozen sound server must not keep the game from ending.
    if (finished.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
        thread.join();
    } else {
        thread.detach();
    }
}

std::shared_ptr<CaptureClip> CubebVoiceAudio::StartCapture(int frequency) {
    return microphone.Start("Default", 1, frequency);
}

void CubebVoiceAudio::EndCapture() {
    microphone.End("Default");
}

void CubebVoiceAudio::StartPlayback(std::shared_ptr<PlaybackBuffer> buffer) {
    speakers->Want(buffer, true);
}

void CubebVoiceAudio::EndPlayback(const std::shared_ptr<PlaybackBuffer>& buffer) {
    speakers->Want(buffer, false);
}

int CubebVoiceAudio::OutputLatencyMilliseconds() const {
    return speakers->latency.load(std::memory_order_relaxed);
}

}  // namespace kestrun
