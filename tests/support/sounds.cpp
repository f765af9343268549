/*
 * Synthesizes the test signals sample by sample: noise, tones and an imitation of speech. The
 * random generators start from fixed seeds on each call, so repeated calls give the same samples.
 * `NoiseBursts` is built from `PinkNoise` and `Syllables` from `Sine`; `Speech` stands alone but
 * keeps the same rhythm of 0.3 s of sound in every 0.5 s.
 */
#include "support/sounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <iterator>
#include <numbers>
#include <numeric>
#include <random>

namespace kestrun {

Sound PinkNoise(double seconds) {
    // The sum of white noises, each renewed half as often as the one before, falls 3 dB an octave.
    std::minstd_rand generator(1);
    const auto white = [&] { return static_cast<float>(generator() % 2001) - 1000; };
    std::vector<float> octaves(10);
    Sound sound(std::lround(seconds * SoundRate));
    float peak = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // The trailing zero bits of the index choose the octave: odd indexes renew octave 0, index
        // 12 renews octave 2. Index 0 counts as all zeros and is capped to the last octave.
        octaves[std::min<std::size_t>(std::countr_zero(i), octaves.size() - 1)] = white();
        // The starting value is one more white noise, renewed at every sample.
        sound[i] = std::accumulate(octaves.begin(), octaves.end(), white());
        peak = std::max(peak, std::abs(sound[i]));
    }
    // A factor of 0.708 is -3 dB. The peak is known only after the loop, hence the second pass.
    for (float& sample : sound) sample *= 0.708f / peak;
    return sound;
}

Sound NoiseBursts(int count) {
    Sound burst = PinkNoise(0.2);
    // The added half is zeros: 8820 samples of noise, then 8820 of silence.
    burst.resize(burst.size() * 2);
    Sound sound;
    while (count-- > 0) sound.insert(sound.end(), burst.begin(), burst.end());
    return sound;
}

Sound Sine(double hertz, double amplitude, double seconds) {
    Sound sound(std::lround(seconds * SoundRate));
    for (std::size_t i = 0; i < sound.size(); ++i) {
        sound[i] = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hertz * i / SoundRate));
    }
    return sound;
}

Sound Syllables(double hertz, double amplitude, double seconds) {
    Sound sound = Sine(hertz, amplitude, seconds);
    for (std::size_t i = 0; i < sound.size(); ++i) {
        // At 0.7 s the remainder is 0.2 and the sample stays; at 0.9 s it is 0.4 and the sample is
        // silenced.
        if (std::fmod(static_cast<double>(i) / SoundRate, 0.5) >= 0.3) sound[i] = 0;
    }
    return sound;
}

Sound Speech(double seconds) {
    using std::numbers::pi;
    constexpr double Formants[][3] = {
        {700, 1220, 2600}, {270, 2290, 3010}, {300, 870, 2240}, {530, 1840, 2480}};
    std::minstd_rand generator(2);
    std::normal_distribution<float> noise(0, 1);
    Sound sound(std::lround(seconds * SoundRate));
    double phase = 0;
    for (std::size_t i = 0; i < sound.size(); ++i) {
        const double time = static_cast<double>(i) / SoundRate;
        const auto syllable = static_cast<std::size_t>(time / 0.5);
        const double within = time - static_cast<double>(syllable) * 0.5;
        sound[i] = 0.001f * noise(generator);
        if (within >= 0.3) continue;
        const double pitch = 140 + 30 * std::sin(2 * pi * 0.7 * time) - 40 * within;
        // The phase is summed up in cycles, because computing it as pitch times time would make it
        // jump as the pitch glides.
        phase += pitch / SoundRate;
        double voiced = 0;
        // Harmonics stop below 19845 Hz, short of the 22050 Hz above which they would fold back as
        // false tones.
        for (int harmonic = 1; harmonic * pitch < 0.45 * SoundRate; ++harmonic) {
            const double hertz = harmonic * pitch;
            double loudness = 0;
            for (const double formant : Formants[syllable % std::size(Formants)]) {
                // Each formant is a resonance that adds 1 at its centre and half of that at its
                // width: for 700 Hz the width is 95 Hz, so 795 Hz gets 0.5.
                loudness += 1 / (1 + std::pow((hertz - formant) / (60 + 0.05 * formant), 2));
            }
            voiced += loudness / harmonic * std::sin(2 * pi * harmonic * phase);
        }
        // Half a sine wave as envelope starts and ends each syllable at zero, so that it does not
        // click.
        sound[i] += static_cast<float>(0.15 * std::sin(pi * within / 0.3) * voiced);
        if (within < 0.03) sound[i] += 0.03f * noise(generator);
    }
    return sound;
}

}  // namespace kestrun
