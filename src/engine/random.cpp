/*
 * Draws uniform numbers from a generator that every draw advances, so the order of calls decides
 * what a seed yields. The noise keeps no state: it blends the heights of four lattice corners,
 * whose slopes are hashed from their coordinates.
 */
#include "engine/random.h"

#include <QUuid>

#include <numbers>

#include "engine/maths.h"

namespace kestrun {
namespace {

/// The height at the offset (dx, dy) from a lattice corner, whose slope is a hash of its place.
float CornerHeight(double x, double y, float dx, float dy) {
    std::uint32_t hash = static_cast<std::uint32_t>(Saturate(x)) * 0x9E3779B1u ^
                         static_cast<std::uint32_t>(Saturate(y)) * 0x85EBCA77u;
    hash = (hash ^ hash >> 15) * 0x2C1B3C6Du;
    hash = (hash ^ hash >> 12) * 0x297A2D39u;
    return (hash >> 31 ? dx : -dx) + (hash >> 30 & 1 ? dy : -dy);
}

// Its slope is 0 at both ends, so neighbouring cells join without a crease.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

}  // namespace

float Random::Value() {
    constexpr int Steps = (1 << 24) - 1;  // As many as a float tells apart.
    // Dropping 8 of the 32 bits leaves 0 to 16777215, so both 0 and 1 can come up.
    return static_cast<float>(generator() >> 8) / Steps;
}

float Random::Range(float a, float b) {
    return std::lerp(a, b, Value());
}

int Random::RangeInt(int a, int b) {
    return std::uniform_int_distribution(std::min(a, b), std::max(a, b))(generator);
}

QVector2D Random::InsideUnitCircle() {
    const float angle = Range(0, 2 * std::numbers::pi_v<float>);
    // Without the root, half the points would crowd into the inner quarter of the area.
    return QVector2D(std::cos(angle), std::sin(angle)) * std::sqrt(Value());
}

float PerlinNoise(double x, double y) {
    const double left = std::floor(x);
    const double top = std::floor(y);
    const auto dx = static_cast<float>(x - left);
    const auto dy = static_cast<float>(y - top);
    const auto along = [&](double row, float rowDy) {
        return Lerp(CornerHeight(left, row, dx, rowDy), CornerHeight(left + 1, row, dx - 1, rowDy), Fade(dx));
    };
    return 0.5f + 0.5f * Lerp(along(top, dy), along(top + 1, dy - 1), Fade(dy));
}

QString NewGuid() {
    return QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace kestrun
