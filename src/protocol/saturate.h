#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace kestrun {

/// `value` without its fraction, held within the range of an `Integer`. Not-a-number gives 0.
template <class Integer = int>
Integer Saturate(double value) {
    using Limits = std::numeric_limits<Integer>;
    if (value >= static_cast<double>(Limits::max())) return Limits::max();
    return std::isnan(value) ? 0 : static_cast<Integer>(std::max<double>(value, Limits::min()));
}

inline int SaturatingAdd(int a, int b) {
    return Saturate(static_cast<double>(a) + b);
}

inline int SaturatingSubtract(int a, int b) {
    return Saturate(static_cast<double>(a) - b);
}

}  // namespace kestrun
