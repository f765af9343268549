#pragma once

#include <QPainterPath>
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
    /// The letters' size once shrunk to fit the box.
    qreal FittedPixelSize() const;

private:
    struct Layout {
        QPainterPath letters;
        QRectF ink;
        qreal outline = 0;
        qreal middle = 0;
        qreal fit = 1;
    };

    Layout LayOut() const;
    void Draw(QPainter& painter) const;
};

}  // namespace kestrun
