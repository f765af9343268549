#pragma once

#include <QQuickPaintedItem>

#include "engine/field.h"

namespace kestrun {

/// One centred line of cartoon lettering that shrinks to fit. Qt's own outline is a single pixel wide.
class OutlinedText : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

    OBSERVABLE(QString, text, Text, SetText)
    OBSERVABLE(QFont, font, Font, SetFont)
    OBSERVABLE(QColor, color, Color, SetColor)
    OBSERVABLE(QColor, outlineColor, OutlineColor, SetOutlineColor)

public:
    OutlinedText();

    void paint(QPainter* painter) override;

private:
    void Draw(QPainter& painter) const;
};

}  // namespace kestrun
