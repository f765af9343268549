#include "engine/ui/picture.h"

#include <QCache>
#include <QFile>
#include <QPainter>
#include <QSGImageNode>
#include <QSvgRenderer>
#include <QThreadPool>

#include <algorithm>
#include <optional>

#include "engine/application.h"
#include "engine/maths.h"
#include "engine/ui/picture_store.h"

namespace kestrun {
namespace {

QImage Draw(const QByteArray& drawing, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(drawing).render(&painter);
    painter.end();
    return image;
}

/// Drawings as pixels, and their tinted copies. Qt's own image cache is too small to keep a backdrop from
/// one scene to the next; the store on disk keeps them from one start to the next.
class SpriteCache {
public:
    SpriteCache() : store(App().CacheFolder().isEmpty() ? QString() : App().CacheFolder() + "/pictures") {
        // One at a time and behind the rest: the start that draws them has enough to do.
        writers.setMaxThreadCount(1);
        writers.setThreadPriority(QThread::LowestPriority);
    }

    /// The same image, and so the same texture, for as long as the sprite, size and tint stay.
    QImage Get(const Sprite& sprite, QSize size, const std::optional<QColor>& tint) {
        if (sprite.isEmpty() || size.isEmpty()) return {};
        const QString key = MemoryKey(sprite, size);
        if (!tint) return Untinted(sprite, size, key);
        // In the colour's whole precision, which the fill uses.
        const QString tintedKey = key + " " + QString::number(quint64{tint->rgba64()}, 16);
        if (const QImage* known = tinted[tintedKey]) return *known;
        QImage image = Untinted(sprite, size, key);
        if (image.isNull()) return {};
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
        painter.end();
        tinted.insert(tintedKey, new QImage(image), image.sizeInBytes());
        return image;
    }

    /// Pictures that will ask for their drawings before the next frame.
    void Expect(Picture& picture) { expected.emplace_back(&picture); }
    std::vector<QPointer<Picture>> TakeExpected() { return std::exchange(expected, {}); }

    /// Finds or draws those not at hand side by side: a new scene or popup brings many at once.
    void Prepare(const std::vector<std::pair<Sprite, QSize>>& wanted) {
        struct Drawing {
            QString key;
            QString storeKey;
            QByteArray drawing;
            QSize size;
            QImage image;
            bool isDrawn = false;
        };
        std::vector<Drawing> missing;
        for (const auto& [sprite, size] : wanted) {
            if (sprite.isEmpty() || size.isEmpty()) continue;
            QString key = MemoryKey(sprite, size);
            if (!images.contains(key) && std::ranges::find(missing, key, &Drawing::key) == missing.end()) {
                const QByteArray& drawing = Contents(sprite);
                missing.push_back({std::move(key), PictureStore::Key(drawing, size), drawing, size, {}});
            }
        }
        if (missing.size() < 2) return;
        for (Drawing& drawing : missing) {
            painters.start([this, &drawing] {
                drawing.image = store.Load(drawing.storeKey);
                if (!drawing.image.isNull()) return;
                drawing.image = Draw(drawing.drawing, drawing.size);
                drawing.isDrawn = true;
            });
        }
        painters.waitForDone();
        for (const Drawing& drawing : missing) {
            Keep(drawing.key, drawing.image);
            if (drawing.isDrawn) SaveLater(drawing.storeKey, drawing.image);
        }
    }

private:
    static QString MemoryKey(const Sprite& sprite, QSize size) {
        return QString("%1 %2 %3").arg(size.width()).arg(size.height()).arg(sprite);
    }

    const QByteArray& Contents(const Sprite& sprite) {
        auto found = contents.find(sprite);
        if (found == contents.end()) {
            QFile file(":/art/" + sprite + ".svg");
            found = contents.insert(sprite, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return *found;
    }

    QImage Untinted(const Sprite& sprite, QSize size, const QString& key) {
        if (const QImage* known = images[key]) return *known;
        const QByteArray& drawing = Contents(sprite);
        const QString storeKey = PictureStore::Key(drawing, size);
        if (QImage stored = store.Load(storeKey); !stored.isNull()) return Keep(key, stored);
        const QImage drawn = Draw(drawing, size);
        SaveLater(storeKey, drawn);
        return Keep(key, drawn);
    }

    /// Off the frame: the pictures are shown already, and the file only serves the next start.
    void SaveLater(const QString& storeKey, const QImage& image) {
        writers.start([this, storeKey, image] { store.Save(storeKey, image); });
    }

    QImage Keep(const QString& key, const QImage& image) {
        images.insert(key, new QImage(image), image.sizeInBytes());
        return image;
    }

    QCache<QString, QImage> images{32 << 20};
    /// Apart, so that a picture fading through its colours does not push the drawings out.
    QCache<QString, QImage> tinted{8 << 20};
    QHash<Sprite, QByteArray> contents;
    std::vector<QPointer<Picture>> expected;
    const PictureStore store;
    QThreadPool painters;
    // Last, so that it has written all before the store goes.
    QThreadPool writers;
};

}  // namespace

Picture::Picture() {
    setFlag(ItemHasContents);
    // Drawing waits until just before the frame is shown, when the layout has settled.
    connect(this, &Picture::spriteChanged, this, &Picture::Redraw);
    connect(this, &Picture::colorChanged, this, &Picture::Redraw);
    connect(this, &Picture::widthChanged, this, &Picture::Redraw);
    connect(this, &Picture::heightChanged, this, &Picture::Redraw);
    connect(&App().stage, &Stage::canvasScaleChanged, this, &Picture::Redraw);
    connect(this, &Picture::fillAmountChanged, this, &Picture::update);
}

void Picture::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemVisibleHasChanged || change == ItemDevicePixelRatioHasChanged) Redraw();
    Graphic::itemChange(change, data);
}

QSize Picture::PixelSize() const {
    const qreal pixelsPerUnit = App().stage.CanvasScale() * App().stage.devicePixelRatio() * oversampling;
    return (size() * pixelsPerUnit).toSize();
}

void Picture::Redraw() {
    if (!std::exchange(redrawExpected, true)) App().State<SpriteCache>().Expect(*this);
    polish();
}

void Picture::updatePolish() {
    if (!isVisible()) return;
    auto& sprites = App().State<SpriteCache>();
    // The first picture of a frame draws the sprites of all the others.
    std::vector<std::pair<Sprite, QSize>> wanted;
    for (const QPointer<Picture>& picture : sprites.TakeExpected()) {
        if (!picture) continue;
        picture->redrawExpected = false;
        if (picture->isVisible()) wanted.emplace_back(picture->sprite, picture->PixelSize());
    }
    sprites.Prepare(wanted);
    const QColor tint = Color();
    const QImage drawn =
        sprites.Get(sprite, PixelSize(), tint != Qt::white ? std::optional(tint) : std::nullopt);
    // The same image again needs no new texture, nor a new frame.
    if (drawn.cacheKey() == image.cacheKey() && !drawn.isNull()) return;
    image = drawn;
    update();
}

QSGNode* Picture::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* /*data*/) {
    const float shown = Clamp01(fillAmount);
    if (image.isNull() || shown == 0) {
        delete oldNode;
        return nullptr;
    }

    auto* node = oldNode ? static_cast<QSGImageNode*>(oldNode) : window()->createImageNode();
    if (std::exchange(uploadedImageKey, image.cacheKey()) != image.cacheKey() || !oldNode) {
        node->setTexture(window()->createTextureFromImage(image));
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    node->setRect(0, 0, width() * shown, height());
    node->setSourceRect(0, 0, image.width() * shown, image.height());
    return node;
}

}  // namespace kestrun
