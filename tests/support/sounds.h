#pragma once

#include <vector>

namespace kestrun {

/// Mono samples at `SoundRate`.
using Sound = std::vector<float>;

inline constexpr int SoundRate = 44100;

/// Always the same noise, with its peak at -3 dBFS.
Sound PinkNoise(double seconds);

/// What a good bark is like: 0.2 s of pink noise and 0.2 s of silence, `count` times.
Sound NoiseBursts(int count = 1);

Sound Sine(double hertz, double amplitude, double seconds);

/// A sine in syllables of 0.3 s with 0.2 s between, as speech comes: noise suppression takes a steady
/// tone for noise.
Sound Syllables(double hertz, double amplitude, double seconds);

/// Vowels on a gliding pitch, in syllables as above, each after a short consonant, over a microphone's
/// own hiss: what a codec takes for speech, where it takes a steady tone for music.
Sound Speech(double seconds);

}  // namespace kestrun
