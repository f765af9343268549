#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun {

/// `value` without its fraction, held within the range of an int. Not-a-number gives 0.
inline int Saturate(double value) {
    using Limits = std::numeric_limits<int>;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, Limits::min(), Limits::max()));
}

inline int SaturatingAdd(int a, int b) {
    return Saturate(static_cast<double>(a) + b);
}

inline int SaturatingSubtract(int a, int b) {
    return Saturate(static_cast<double>(a) - b);
}

}  // namespace kestrun
