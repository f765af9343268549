#pragma once

#include <QVector4D>

#include "engine/ui/picture.h"

namespace kestrun {

/// Shows one of four pictures, drawn by weight, each time its object is shown.
class PrefabVumboRandomImage : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Picture, targetImage)
    FIELD(QString, image1)
    FIELD(QString, image2)
    FIELD(QString, image3)
    FIELD(QString, image4)
    FIELD(QVector4D, appearanceWeights, 1, 1, 1, 1)

    void PickRandomImage();

    /// The picture at `draw`, from 0 to 1, of the total weight; none when nothing has any weight.
    Sprite PickWeightedSprite(float draw) const;

protected:
    void OnEnable() override { PickRandomImage(); }
};

}  // namespace kestrun
