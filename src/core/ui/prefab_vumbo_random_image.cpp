#include "core/ui/prefab_vumbo_random_image.h"

#include <array>

#include "engine/application.h"

namespace kestrun {

void PrefabVumboRandomImage::PickRandomImage() {
    if (!targetImage) targetImage = Object().Get<Picture>();
    if (!targetImage) return;
    const Sprite sprite = PickWeightedSprite(App().random.Value());
    if (!sprite.isEmpty()) targetImage->SetSprite(sprite);
}

Sprite PrefabVumboRandomImage::PickWeightedSprite(float draw) const {
    const std::array sprites{image1, image2, image3, image4};
    const auto weight = [&](int i) {
        return sprites[i].isEmpty() ? 0 : std::max(0.0f, appearanceWeights[i]);
    };

    // A draw of the whole total passes every picture, and so ends on the last one that has a weight.
    float left = draw * (weight(0) + weight(1) + weight(2) + weight(3));
    Sprite picked;
    for (int i = 0; i < 4 && left >= 0; ++i) {
        if (weight(i) > 0) picked = sprites[i];
        left -= weight(i);
    }
    return picked;
}

}  // namespace kestrun
