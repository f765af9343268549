#pragma once

#include <QString>
#include <QVector2D>

#include <cstdint>
#include <random>

namespace kestrun {

/// Uniform draws. Every range includes both its ends, which may come in either order.
class Random {
public:
    explicit Random(std::uint32_t seed = std::random_device()()) : generator(seed) {}

    float Value();
    float Range(float a, float b);
    float Range(QVector2D ends) { return Range(ends.x(), ends.y()); }
    int RangeInt(int a, int b);
    QVector2D InsideUnitCircle();

private:
    std::mt19937 generator;
};

/// Smooth noise from about 0 to 1; the same point always gives the same value.
float PerlinNoise(double x, double y);

/// 32 lower-case hexadecimal digits. Never seeded: two players must not share an id.
QString NewGuid();

}  // namespace kestrun
