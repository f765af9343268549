#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// Shows where a value lies in a range. The player cannot move it.
class Slider : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(SliderBase)

    OBSERVABLE(float, minValue, MinValue, SetMinValue, 0)
    OBSERVABLE(float, maxValue, MaxValue, SetMaxValue, 1)
    OBSERVABLE(float, value, GetValue, SetValue, 0)
};

}  // namespace kestrun
