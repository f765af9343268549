#pragma once

#include <algorithm>
#include <cmath>

#include "protocol/saturate.h"

namespace kestrun {

inline float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

/// From `a` to `b` as `t` goes from 0 to 1, and no further.
template <class T>
T Lerp(const T& a, const T& b, float t) {
    return a + (b - a) * Clamp01(t);
}

inline float Lerp(float a, float b, float t) {
    return Lerp<float>(a, b, t);
}

/// Where `value` lies from `a` (0) to `b` (1); 0 when the two are equal.
inline float InverseLerp(float a, float b, float value) {
    return a == b ? 0 : Clamp01((value - a) / (b - a));
}

/// Slow start, slow end.
inline float SmoothStep(float t) {
    t = Clamp01(t);
    return t * t * (3 - 2 * t);
}

/// Fast start, slow end.
inline float EaseOutCubic(float t) {
    const float left = 1 - Clamp01(t);
    return 1 - left * left * left;
}

inline float MoveTowards(float value, float target, float maxStep) {
    return std::abs(target - value) <= maxStep ? target : value + std::copysign(maxStep, target - value);
}

/// A half goes to the even neighbour.
inline int RoundToInt(double value) {
    return Saturate(std::nearbyint(value));
}

inline int CeilToInt(double value) {
    return Saturate(std::ceil(value));
}

}  // namespace kestrun
