#include "engine/audio/cubeb_microphone.h"

#include <cubeb/cubeb.h>

#include <condition_variable>
#include <mutex>

namespace kestrun {
namespace {

/// One open capture. Each has a context of its own, because a context does not survive its server.
class CubebCapture {
public:
    explicit CubebCapture(CaptureClip& clip) {
        const auto rate = static_cast<std::uint32_t>(clip.Frequency());
        const std::uint32_t tenMilliseconds = rate / 100;
        cubeb_stream_params format{CUBEB_SAMPLE_FLOAT32NE, rate, 1, CUBEB_LAYOUT_MONO,
                                   CUBEB_STREAM_PREF_NONE};
        if (cubeb_init(&context, "Kestrun", nullptr) != CUBEB_OK ||
            cubeb_stream_init(context, &stream, "Barks", nullptr, &format, nullptr, nullptr, tenMilliseconds,
                              OnData, OnState, &clip) != CUBEB_OK ||
            cubeb_stream_start(stream) != CUBEB_OK) {
            clip.MarkDeviceLost();
        }
    }

    CubebCapture(const CubebCapture&) = delete;

    ~CubebCapture() {
        if (stream) {
            cubeb_stream_stop(stream);
            cubeb_stream_destroy(stream);
        }
        if (context) cubeb_destroy(context);
    }

private:
    static long OnData(cubeb_stream* /*stream*/, void* clip, const void* input, void* /*output*/,
                       long frames) {
        if (input)
            static_cast<CaptureClip*>(clip)->Write(std::span(static_cast<const float*>(input), frames));
        return frames;
    }

    static void OnState(cubeb_stream* /*stream*/, void* clip, cubeb_state state) {
        if (state == CUBEB_STATE_ERROR) static_cast<CaptureClip*>(clip)->MarkDeviceLost();
    }

    cubeb* context = nullptr;
    cubeb_stream* stream = nullptr;
};

}  // namespace

/// Keeps the latest wish only, so that retries do not pile up behind a call that hangs.
class CubebMicrophone::Worker {
public:
    void Want(std::shared_ptr<CaptureClip> clip, bool thenQuit = false) {
        const std::scoped_lock lock(mutex);
        wanted = std::move(clip);
        quit = thenQuit;
        changed.notify_one();
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (changed.wait(lock, [this] { return wanted || quit; }), !quit) {
            const std::shared_ptr<CaptureClip> clip = wanted;
            lock.unlock();
            {
                const CubebCapture capture(*clip);
                std::unique_lock waiting(mutex);
                changed.wait(waiting, [&] { return wanted != clip; });
            }
            lock.lock();
        }
    }

private:
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<CaptureClip> wanted;
    bool quit = false;
};

CubebMicrophone::CubebMicrophone() : worker(std::make_shared<Worker>()) {
    std::packaged_task<void()> task([shared = worker] { shared->Run(); });
    finished = task.get_future();
    thread = std::thread(std::move(task));
}

CubebMicrophone::~CubebMicrophone() {
    worker->Want(nullptr, true);
    // A frozen sound server must not keep the game from ending.
    if (finished.wait_for(std::chrono::seconds(1)) == std::future_status::ready) {
        thread.join();
    } else {
        thread.detach();
    }
}

std::shared_ptr<CaptureClip> CubebMicrophone::Start(const QString& /*device*/, int lengthSeconds,
                                                    int frequency) {
    auto clip = std::make_shared<CaptureClip>(lengthSeconds * frequency, frequency);
    worker->Want(clip);
    return clip;
}

void CubebMicrophone::End(const QString& /*device*/) {
    worker->Want(nullptr);
}

}  // namespace kestrun
