#include "engine/ui/picture.h"

#include <QCache>
#include <QPainter>
#include <QSGImageNode>
#include <QSvgRenderer>

#include "engine/application.h"
#include "engine/maths.h"

namespace kestrun {
namespace {

/// Drawings as pixels. Qt's own image cache is too small to keep a backdrop from one scene to the next.
class SpriteCache {
public:
    QImage Get(const Sprite& sprite, QSize size) {
        if (sprite.isEmpty() || size.isEmpty()) return {};
        const QString key = QString("%1 %2 %3").arg(size.width()).arg(size.height()).arg(sprite);
        if (const QImage* known = images[key]) return *known;

        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        QSvgRenderer(":/art/" + sprite + ".svg").render(&painter);
        painter.end();
        images.insert(key, new QImage(image), image.sizeInBytes());
        return image;
    }

private:
    QCache<QString, QImage> images{32 << 20};
};

}  // namespace

Picture::Picture() {
    setFlag(ItemHasContents);
    // Drawing waits until just before the frame is shown, when the layout has settled.
    connect(this, &Picture::spriteChanged, this, &Picture::polish);
    connect(this, &Picture::colorChanged, this, &Picture::polish);
    connect(this, &Picture::widthChanged, this, &Picture::polish);
    connect(this, &Picture::heightChanged, this, &Picture::polish);
    connect(&App().stage, &Stage::canvasScaleChanged, this, &Picture::polish);
    connect(this, &Picture::fillAmountChanged, this, &Picture::update);
}

void Picture::itemChange(ItemChange change, const ItemChangeData& data) {
    if (change == ItemVisibleHasChanged || change == ItemDevicePixelRatioHasChanged) polish();
    Graphic::itemChange(change, data);
}

void Picture::updatePolish() {
    if (!isVisible()) return;
    const qreal pixelsPerUnit = App().stage.CanvasScale() * App().stage.devicePixelRatio() * oversampling;
    image = App().State<SpriteCache>().Get(sprite, (size() * pixelsPerUnit).toSize());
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
