#include <gmock/gmock.h>

#include <cmath>
#include <deque>
#include <functional>
#include <numbers>
#include <optional>
#include <random>

#include "services/voice/voice_speaker.h"

namespace kestrun {
namespace {

constexpr int Rate = 48000;
constexpr std::size_t FrameSamples = 960;

/// A sender's stream of numbered Opus frames of a steady tone.
class ToneSender {
public:
    std::pair<std::uint32_t, std::string> Next() {
        std::vector<float> frame(FrameSamples);
        for (float& sample : frame) {
            sample = static_cast<float>(0.3 * std::sin(phase));
            phase += 2 * std::numbers::pi * 440 / Rate;
        }
        return {sequence++, encoder.Encode(frame)};
    }

private:
    VoiceEncoder encoder{VoiceFormat{}};
    double phase = 0;
    std::uint32_t sequence = 0;
};

/// What the network does to one packet: the packets that arrive instead, in order.
using Fault = std::function<std::vector<std::pair<std::uint32_t, std::string>>(
    std::uint32_t, const std::string&, std::mt19937&)>;

struct Case {
    const char* name;
    Fault fault;
    /// Of the 20 ms windows played after the first second, how many at least must carry the tone.
    double minVoicedShare;
};

std::string Garbage(std::mt19937& random, std::size_t length) {
    std::string bytes(length, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    return bytes;
}

bool OneIn(std::mt19937& random, int n) {
    return random() % static_cast<unsigned>(n) == 0;
}

const Case Cases[] = {
    {"Clean",
     [](auto s, auto& p, auto&) {
         return std::vector{std::pair{s, p}};
     },
     0.99},
    {"TenPercentLost",
     [](auto s, auto& p, auto& r) {
         return OneIn(r, 10) ? std::vector<std::pair<std::uint32_t, std::string>>{}
                             : std::vector{std::pair{s, p}};
     },
     0.85},
    {"EveryPacketTwice",
     [](auto s, auto& p, auto&) {
         return std::vector{std::pair{s, p}, std::pair{s, p}};
     },
     0.99},
    {"OneInTenCorrupt",
     [](auto s, auto& p, auto& r) {
         return std::vector{std::pair{s, OneIn(r, 10) ? Garbage(r, p.size()) : p}};
     },
     0.85},
    {"OneInTenTruncatedOrEmpty",
     [](auto s, auto& p, auto& r) {
         return std::vector{std::pair{s, OneIn(r, 10) ? p.substr(0, r() % 3) : p}};
     },
     0.85},
    {"OneInTenWildlyNumbered",
     [](auto s, auto& p, auto& r) {
         std::vector out{std::pair{s, p}};
         if (OneIn(r, 10)) out.emplace_back(static_cast<std::uint32_t>(r()), Garbage(r, 60));
         return out;
     },
     0.9},
    {"PairsSwapped",
     [held = std::make_shared<std::optional<std::pair<std::uint32_t, std::string>>>()](auto s, auto& p,
                                                                                       auto&) {
         std::vector<std::pair<std::uint32_t, std::string>> out;
         if (s % 2 == 0) {
             *held = std::pair{s, p};
         } else {
             out = {{s, p}, **held};
         }
         return out;
     },
     0.9},
    {"OneInTwentyHalfASecondLate",
     [late = std::make_shared<std::deque<std::pair<std::uint32_t, std::string>>>()](auto s, auto& p,
                                                                                    auto& r) {
         std::vector<std::pair<std::uint32_t, std::string>> out;
         if (OneIn(r, 20)) {
             late->emplace_back(s, p);
         } else {
             out.emplace_back(s, p);
         }
         if (late->size() > 25 || (!late->empty() && late->front().first + 25 <= s)) {
             out.push_back(late->front());
             late->pop_front();
         }
         return out;
     },
     0.85},
    {"SenderStartsOverAfterTwoSeconds",
     [](auto s, auto& p, auto&) { return std::vector{std::pair{s < 100 ? s : s + 100000, p}}; }, 0.9},
};

class VoiceStream : public testing::TestWithParam<Case> {};

TEST_P(VoiceStream, GoesOnThroughFaultsWithoutGrowingDelay) {
    std::mt19937 random(7);
    ToneSender sender;
    VoiceSpeaker speaker(2, VoiceFormat{});
    // Fed once a frame, it keeps two frames queued.
    constexpr int PumpMilliseconds = 20;
    const std::size_t target = 2 * FrameSamples;
    std::vector<float> played(FrameSamples);
    int voiced = 0;
    int windows = 0;
    std::size_t mostQueued = 0;
    std::size_t mostQueuedEarly = 0;

    // Ten seconds, one frame each step: the packet arrives, the speaker is fed, the device plays.
    for (int step = 0; step < 500; ++step) {
        const auto [sequence, packet] = sender.Next();
        for (const auto& [number, bytes] : GetParam().fault(sequence, packet, random))
            speaker.Receive(number, bytes);
        speaker.Pump(PumpMilliseconds, {});
        const std::size_t queued =
            static_cast<std::size_t>(speaker.Buffered()) * FrameSamples + speaker.Output()->Queue().Size();
        (step < 100 ? mostQueuedEarly : mostQueued) =
            std::max(step < 100 ? mostQueuedEarly : mostQueued, queued);
        speaker.Output()->Render(played);
        if (step < 50) continue;
        ++windows;
        const float peak =
            std::abs(std::ranges::max(played, {}, [](float sample) { return std::abs(sample); }));
        if (peak > 0.05f) ++voiced;
    }

    EXPECT_GE(voiced, GetParam().minVoicedShare * windows) << voiced << " of " << windows;
    // What is buffered is the delay: it may settle, but not grow with time.
    EXPECT_LE(mostQueued, std::max(mostQueuedEarly, target) + 3 * FrameSamples);
}

INSTANTIATE_TEST_SUITE_P(, VoiceStream, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

/// A device's pace: pumps every 5 ms, the device taking 2.5 ms at a time, and packets a frame apart,
/// each up to a pump late.
TEST(VoicePlayout, PlaysANewStreamFromItsFirstPacketWithLittleQueuedAndNothingConcealed) {
    constexpr int PumpMilliseconds = 5;
    constexpr std::size_t Pump = 240;
    std::mt19937 random(11);
    ToneSender sender;
    VoiceSpeaker speaker(2, VoiceFormat{});
    std::vector<float> pulled(Pump / 2);
    std::vector<std::size_t> aheadOfArrivals;
    int underruns = 0;
    std::size_t nextArrival = 0;
    // Half-millisecond steps for three seconds.
    for (std::size_t tick = 0; tick < 6000; ++tick) {
        const std::size_t now = tick * 24;
        if (now >= nextArrival) {
            aheadOfArrivals.push_back(static_cast<std::size_t>(speaker.Buffered()) * FrameSamples +
                                      speaker.Output()->Queue().Size());
            const auto [sequence, packet] = sender.Next();
            speaker.Receive(sequence, packet);
            nextArrival = (sequence + 1) * FrameSamples + random() % Pump;
        }
        if (now % Pump == 0) speaker.Pump(PumpMilliseconds, {});
        if (now % pulled.size() == 0) {
            if (speaker.IsPlaying() && speaker.Output()->Queue().Size() < pulled.size()) ++underruns;
            speaker.Output()->Render(pulled);
        }
    }

    EXPECT_EQ(speaker.Concealed(), 0);
    EXPECT_EQ(underruns, 0);
    // What waits in front of a packet that comes is its delay: no more than the queue's least, a
    // pump, and the packet's own lateness. Starting with nothing queued put a frame more in front.
    EXPECT_LE(std::ranges::max(aheadOfArrivals), 2 * Pump + Pump + Pump);
}

TEST(VoiceCodec, KeepsTheToneAndTakesOnlyFramesOfItsOwnLength) {
    ToneSender sender;
    VoiceDecoder decoder(VoiceFormat{});
    std::vector<float> frame(FrameSamples);
    double energy = 0;
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(decoder.Decode(sender.Next().second, frame));
        if (i < 10) continue;
        for (const float sample : frame) energy += sample * sample;
    }
    // A sine of 0.3 has a mean square of 0.045.
    EXPECT_NEAR(energy / (40 * FrameSamples), 0.045, 0.01);

    VoiceEncoder shortFrames(VoiceFormat{.frameDuration = 10000});
    EXPECT_FALSE(decoder.Decode(shortFrames.Encode(std::vector<float>(480)), frame));
    EXPECT_FALSE(decoder.Decode("", frame));
    EXPECT_EQ(
        VoiceFormat({.samplingRate = 44100, .frameDuration = 21000, .bitrate = 1000}).Valid().samplingRate,
        48000);
    EXPECT_EQ(VoiceFormat({.bitrate = 600000}).Valid().bitrate, 510000);
}

}  // namespace
}  // namespace kestrun
