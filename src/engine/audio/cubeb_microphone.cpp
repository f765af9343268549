#include "engine/audio/cubeb_microphone.h"

#include <condition_variable>
#include <mutex>

namespace kestrun {
namespace {

long WriteToClip(cubeb_stream* /*stream*/, void* clip, const void* input, void* /*output*/, long frames) {
    if (input) static_cast<CaptureClip*>(clip)->Write(std::span(static_cast<const float*>(input), frames));
    return frames;
}

void LoseClipOnError(cubeb_stream* /*stream*/, void* clip, cubeb_state state) {
    if (state == CUBEB_STATE_ERROR) static_cast<CaptureClip*>(clip)->MarkDeviceLost();
}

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
                const CubebStream capture("Barks", CubebStream::Direction::Input,
                                          static_cast<std::uint32_t>(clip->Frequency()), WriteToClip,
                                          LoseClipOnError, clip.get());
                if (!capture.IsStarted()) clip->MarkDeviceLost();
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

CubebMicrophone::CubebMicrophone()
    : worker(std::make_shared<Worker>()), thread([shared = worker] { shared->Run(); }) {}

CubebMicrophone::~CubebMicrophone() {
    worker->Want(nullptr, true);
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
