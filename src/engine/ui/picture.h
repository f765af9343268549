#pragma once

#include "engine/ui/graphic.h"

namespace kestrun {

/// A drawing's path below assets/art without ".svg", such as "avatars/avatar_01". Empty means none.
using Sprite = QString;

class Picture : public Graphic {
    Q_OBJECT
    QML_NAMED_ELEMENT(PictureBase)

    /// Without a sprite the picture shows nothing.
    OBSERVABLE(QString, sprite, GetSprite, SetSprite)
    /// The share that is shown, from the left edge.
    OBSERVABLE(float, fillAmount, FillAmount, SetFillAmount, 1)
};

/// Skips a missing picture.
inline void SetSprite(Picture* picture, const Sprite& sprite) {
    if (picture) picture->SetSprite(sprite);
}

}  // namespace kestrun
