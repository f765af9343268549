#include "support/sounds.h"

#include <algorithm>
#include <bit>
#include <cmath>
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
        octaves[std::min<std::size_t>(std::countr_zero(i), octaves.size() - 1)] = white();
        sound[i] = std::accumulate(octaves.begin(), octaves.end(), white());
        peak = std::max(peak, std::abs(sound[i]));
    }
    for (float& sample : sound) sample *= 0.708f / peak;
    return sound;
}

Sound NoiseBursts(int count) {
    Sound burst = PinkNoise(0.2);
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
        if (std::fmod(static_cast<double>(i) / SoundRate, 0.5) >= 0.3) sound[i] = 0;
    }
    return sound;
}

}  // namespace kestrun
