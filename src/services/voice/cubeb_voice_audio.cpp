/*
 * Plays each wanted buffer on an output stream of its own and passes capture on to the microphone.
 * `StartPlayback` and `EndPlayback` only change a set under a mutex; a thread in `Run` wakes,
 * compares that set with its open streams and makes the slow device calls with the mutex released.
 * `Speakers` is shared with that thread, so neither side can be left with a destroyed one.
 */
#include "services/voice/cubeb_voice_audio.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>

#include "engine/audio/cubeb_stream.h"

namespace kestrun {
namespace {

long RenderFromBuffer(cubeb_stream* /*stream*/, void* buffer, const void* /*input*/, void* output,
                      long frames) {
    static_cast<PlaybackBuffer*>(buffer)->Render(std::span(static_cast<float*>(output), frames));
    // Fewer than asked would tell cubeb to drain and end the stream.
    return frames;
}

void IgnoreState(cubeb_stream* /*stream*/, void* /*buffer*/, cubeb_state /*state*/) {}

/// One open speaker.
class CubebOutput {
public:
    CubebOutput(const std::shared_ptr<PlaybackBuffer>& buffer, std::atomic<int>& latency)
        : buffer(buffer),
          stream("Voice", CubebStream::Direction::Output, static_cast<std::uint32_t>(buffer->Frequency()),
                 RenderFromBuffer, IgnoreState, buffer.get()) {
        if (const auto milliseconds = stream.LatencyMilliseconds())
            latency.store(*milliseconds, std::memory_order_relaxed);
    }

private:
    // Held until the stream is gone, since the audio thread renders from it.
    std::shared_ptr<PlaybackBuffer> buffer;
    // Declared after `buffer`, so destroyed before it.
    CubebStream stream;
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
        // Declared before the lock, so on return the mutex is released before the remaining
        // streams close.
        std::map<std::shared_ptr<PlaybackBuffer>, std::unique_ptr<CubebOutput>> open;
        std::unique_lock lock(mutex);
        while (!quit) {
            // A copy, to work from while the set may change.
            const auto goal = wanted;
            lock.unlock();
            std::erase_if(open, [&](const auto& entry) { return !goal.contains(entry.first); });
            for (const auto& buffer : goal) {
                if (!open.contains(buffer)) open[buffer] = std::make_unique<CubebOutput>(buffer, latency);
            }
            lock.lock();
            // Compared with the copy, so a change made while the mutex was free is seen at once
            // instead of being slept through.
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

CubebVoiceAudio::CubebVoiceAudio()
    : speakers(std::make_shared<Speakers>()), thread([shared = speakers] { shared->Run(); }) {}

// Only asks the thread to finish; the streams still open close as `Run` returns, on that thread.
CubebVoiceAudio::~CubebVoiceAudio() {
    speakers->Quit();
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
