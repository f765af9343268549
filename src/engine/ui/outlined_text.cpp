#include "engine/ui/outlined_text.h"

#include <QPainter>
#include <QPainterPath>

namespace kestrun {

OutlinedText::OutlinedText() {
    setAntialiasing(true);
    for (const auto changed : {&OutlinedText::textChanged, &OutlinedText::fontChanged,
                               &OutlinedText::colorChanged, &OutlinedText::outlineColorChanged}) {
        connect(this, changed, this, [this] { update(); });
    }
}

void OutlinedText::paint(QPainter* painter) {
    QPainterPath letters;
    letters.setFillRule(Qt::WindingFill);
    letters.addText(0, 0, font, text);
    if (letters.isEmpty()) return;

    const qreal outline = 3 + font.pixelSize() * 0.06;
    const QPointF shadow(0, outline * 0.7);
    const QRectF ink = letters.boundingRect().adjusted(-outline, -outline, outline, outline + shadow.y());
    // Centred on the capitals, so that the line does not jump when a letter hangs below it.
    const qreal middle = (shadow.y() - QFontMetricsF(font).tightBoundingRect("H").height()) / 2;
    const qreal reach = std::max(middle - ink.top(), ink.bottom() - middle);
    const qreal fit = std::min({1.0, width() / ink.width(), height() / 2 / reach});

    painter->translate(width() / 2, height() / 2);
    painter->scale(fit, fit);
    painter->translate(-ink.center().x(), -middle);

    const QPen pen(outlineColor, outline * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->strokePath(letters.translated(shadow), pen);
    painter->strokePath(letters, pen);
    painter->fillPath(letters, color);
}

}  // namespace kestrun
