#pragma once

#include <QImage>

#include "engine/ui/graphic.h"

namespace kestrun {

/// A drawing's path below assets/art without ".svg", such as "avatars/avatar_01". Empty means none.
using Sprite = QString;

/// Shows a drawing, stretched over its rectangle. Any colour but white paints the drawing's whole shape.
class Picture : public Graphic {
    Q_OBJECT
    QML_ELEMENT

    /// Without a sprite the picture shows nothing.
    OBSERVABLE(QString, sprite, GetSprite, SetSprite)
    /// The share that is shown, from the left edge.
    OBSERVABLE(float, fillAmount, FillAmount, SetFillAmount, 1)

public:
    /// The largest scale that the picture is shown at, so that it stays sharp; less for a soft one.
    FIELD(float, oversampling, 1)

    Picture();

protected:
    void itemChange(ItemChange change, const ItemChangeData& data) override;
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData* data) override;

private:
    /// Asks for the drawing again before the next frame.
    void Redraw();
    QSize PixelSize() const;

    QImage image;
    bool redrawExpected = false;
    qint64 uploadedImageKey = 0;
};

/// Skips a missing picture.
inline void SetSprite(Picture* picture, const Sprite& sprite) {
    if (picture) picture->SetSprite(sprite);
}

/// The same, and a picture without a drawing is hidden rather than left blank.
inline void ShowSprite(Picture* picture, const Sprite& sprite) {
    if (!picture) return;
    picture->SetSprite(sprite);
    picture->SetActive(!sprite.isEmpty());
}

}  // namespace kestrun
