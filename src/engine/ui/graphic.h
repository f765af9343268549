#pragma once

#include <QColor>

#include "engine/game_object.h"

namespace kestrun {

/// An object that shows something. Its look decides what the colour paints.
class Graphic : public GameObject {
    Q_OBJECT
    QML_ELEMENT

    OBSERVABLE(QColor, color, Color, SetColor, Qt::white)
};

}  // namespace kestrun
