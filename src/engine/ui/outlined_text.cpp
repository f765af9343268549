#include "engine/ui/outlined_text.h"

#include <QCache>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDirIterator>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QStandardPaths>
#include <QThreadPool>

#include "engine/application.h"
#include "engine/ui/picture_store.h"

namespace kestrun {
namespace {

/// Raised whenever `Draw` changes what it makes of the same text.
constexpr int DrawingVersion = 1;

/// What tells whether the system's fonts changed, by the rule that its font cache follows: the times at which
/// each folder of fonts, and of the font configuration, last changed.
QByteArray FontsFingerprint() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::FontsLocation);
    folders << "/etc/fonts";
    QByteArray fingerprint;
    const auto note = [&fingerprint](const QFileInfo& folder) {
        fingerprint += folder.filePath().toUtf8() + ' ' +
                       QByteArray::number(folder.lastModified().toMSecsSinceEpoch()) + '\n';
    };
    for (const QString& folder : folders) {
        if (!QFileInfo(folder).isDir()) continue;
        note(QFileInfo(folder));
        for (QDirIterator found(folder, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
             found.hasNext();) {
            found.next();
            note(found.fileInfo());
        }
    }
    return QCryptographicHash::hash(fingerprint, QCryptographicHash::Sha1).toHex();
}

/// Letterings as pixels: stroking the outline is most of the cost of a new scene's first drawing, and
/// the scenes show the same captions each time, at every start too. Counted rather than weighed, so that
/// the numbers of past battles give way to the captions at any window size.
class LetteringCache {
public:
    LetteringCache()
        : store(App().CacheFolder().isEmpty() ? QString() : App().CacheFolder() + "/letterings") {
        // One at a time and behind the rest: the start that draws them has enough to do.
        writers.setMaxThreadCount(1);
        writers.setThreadPriority(QThread::LowestPriority);
    }

    /// What decides the pixels beside the item's own key: the fonts, and the way they are drawn.
    QString StoreKey(const QString& key, QSize size) {
        if (fonts.isEmpty()) fonts = FontsFingerprint();
        return PictureStore::Key(key.toUtf8() + ' ' + fonts + ' ' + QByteArray::number(DrawingVersion), size);
    }

    QCache<QString, QImage> images{160};
    QByteArray fonts;
    const PictureStore store;
    // Last, so that it has written all before the store goes.
    QThreadPool writers;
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
    auto& cache = App().State<LetteringCache>();
    auto& images = cache.images;
    if (!images.contains(key)) {
        const QSize size(painter->device()->width(), painter->device()->height());
        const QString storeKey = cache.StoreKey(key, size);
        QImage image = cache.store.Load(storeKey);
        if (image.isNull()) {
            image = QImage(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter onImage(&image);
            onImage.setRenderHints(painter->renderHints());
            onImage.setTransform(toDevice);
            Draw(onImage);
            onImage.end();
            cache.writers.start([&cache, storeKey, image] { cache.store.Save(storeKey, image); });
        }
        images.insert(key, new QImage(image));
    }
    if (const QImage* image = images[key]) {
        painter->resetTransform();
        painter->drawImage(0, 0, *image);
    }
}

OutlinedText::Layout OutlinedText::LayOut() const {
    Layout layout;
    layout.letters.setFillRule(Qt::WindingFill);
    layout.letters.addText(0, 0, font, text);
    if (layout.letters.isEmpty()) return layout;

    layout.outline = 3 + font.pixelSize() * 0.06;
    const qreal shadow = layout.outline * 0.7;
    layout.ink = layout.letters.boundingRect().adjusted(-layout.outline, -layout.outline, layout.outline,
                                                        layout.outline + shadow);
    // Centred on the capitals, so that the line does not jump when a letter hangs below it.
    layout.middle = (shadow - QFontMetricsF(font).tightBoundingRect("H").height()) / 2;
    const qreal reach = std::max(layout.middle - layout.ink.top(), layout.ink.bottom() - layout.middle);
    layout.fit = std::min({1.0, width() / layout.ink.width(), height() / 2 / reach});
    return layout;
}

qreal OutlinedText::FittedPixelSize() const {
    return LayOut().fit * font.pixelSize();
}

void OutlinedText::Draw(QPainter& painter) const {
    const Layout layout = LayOut();
    const QPainterPath& letters = layout.letters;
    if (letters.isEmpty()) return;
    const qreal outline = layout.outline;
    const QPointF shadow(0, outline * 0.7);

    painter.translate(width() / 2, height() / 2);
    painter.scale(layout.fit, layout.fit);
    painter.translate(-layout.ink.center().x(), -layout.middle);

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
