#include "engine/ui/picture.h"

#include <QCache>
#include <QPainter>
#include <QSGImageNode>
#include <QSvgRenderer>
#include <QThreadPool>

#include <algorithm>

#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {
namespace {

QImage Draw(const Sprite& sprite, QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    QSvgRenderer(":/art/" + sprite + ".svg").render(&painter);
    painter.end();
    return image;
}

/// Drawings as pixels. Qt's own image cache is too small to keep a backdrop from one scene to the next.
class SpriteCache {
public:
    QImage Get(const Sprite& sprite, QSize size) {
        if (sprite.isEmpty() || size.isEmpty()) return {};
        const QString key = Key(sprite, size);
        if (const QImage* known = images[key]) return *known;
        return Keep(key, Draw(sprite, size));
    }

    /// Pictures that will ask for their drawings before the next frame.
    void Expect(Picture& picture) { expected.emplace_back(&picture); }
    std::vector<QPointer<Picture>> TakeExpected() { return std::exchange(expected, {}); }

    /// Draws those not drawn yet side by side: a new scene or popup brings many at once.
    void Prepare(const std::vector<std::pair<Sprite, QSize>>& wanted) {
        struct Drawing {
            QString key;
            Sprite sprite;
            QSize size;
            QImage image;
        };
        std::vector<Drawing> missing;
        for (const auto& [sprite, size] : wanted) {
            if (sprite.isEmpty() || size.isEmpty()) continue;
            QString key = Key(sprite, size);
            if (!images.contains(key) && std::ranges::find(missing, key, &Drawing::key) == missing.end())
                missing.push_back({std::move(key), sprite, size, {}});
        }
        if (missing.size() < 2) return;
        for (Drawing& drawing : missing) {
            painters.start([&drawing] { drawing.image = Draw(drawing.sprite, drawing.size); });
        }
        painters.waitForDone();
        for (const Drawing& drawing : missing) Keep(drawing.key, drawing.image);
    }

private:
    static QString Key(const Sprite& sprite, QSize size) {
        return QString("%1 %2 %3").arg(size.width()).arg(size.height()).arg(sprite);
    }

    QImage Keep(const QString& key, const QImage& image) {
        images.insert(key, new QImage(image), image.sizeInBytes());
        return image;
    }

    QCache<QString, QImage> images{32 << 20};
    std::vector<QPointer<Picture>> expected;
    QThreadPool painters;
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
    image = sprites.Get(sprite, PixelSize());
    if (Color() != Qt::white && !image.isNull()) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), Color());
    }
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
