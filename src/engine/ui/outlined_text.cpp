#include "engine/ui/outlined_text.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include "engine/application.h"

namespace kestrun {
namespace {

/// Letterings as pixels: stroking the outline is most of the cost of a new scene's first drawing, and
/// the scenes show the same captions each time. Counted rather than weighed, so that the numbers of
/// past battles give way to the captions at any window size.
class LetteringCache {
public:
    QCache<QString, QImage> images{160};
};

}  // namespace

OutlinedText::OutlinedText() {
    setAntialiasing(true);
    for (const auto changed : {&OutlinedText::textChanged, &OutlinedText::fontChanged,
                               &OutlinedText::colorChanged, &OutlinedText::outlineColorChanged}) {
        connect(this, changed, this, [this] { update(); });
    }
}

void OutlinedText::paint(QPainter* painter) {
    if (text.isEmpty()) return;
    const QTransform& toDevice = painter->transform();
    const QString key = QString("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                            .arg(width())
                            .arg(height())
                            .arg(toDevice.m11())
                            .arg(toDevice.m22())
                            .arg(toDevice.dx())
                            .arg(toDevice.dy())
                            .arg(color.rgba())
                            .arg(outlineColor.rgba())
                            .arg(font.key() + " " + text);
    auto& images = App().State<LetteringCache>().images;
    if (!images.contains(key)) {
        QImage image(painter->device()->width(), painter->device()->height(),
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter onImage(&image);
        onImage.setRenderHints(painter->renderHints());
        onImage.setTransform(toDevice);
        Draw(onImage);
        onImage.end();
        images.insert(key, new QImage(image));
    }
    if (const QImage* image = images[key]) {
        painter->resetTransform();
        painter->drawImage(0, 0, *image);
    }
}

void OutlinedText::Draw(QPainter& painter) const {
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

    painter.translate(width() / 2, height() / 2);
    painter.scale(fit, fit);
    painter.translate(-ink.center().x(), -middle);

    // Stroked once and filled twice, the first time lower down as the shadow.
    QPainterPathStroker stroker;
    stroker.setWidth(outline * 2);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    const QPainterPath rim = stroker.createStroke(letters);
    painter.fillPath(rim.translated(shadow), outlineColor);
    painter.fillPath(rim, outlineColor);
    painter.fillPath(letters, color);
}

}  // namespace kestrun
