#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// Emits `Clicked` while it is interactable; otherwise it swallows the tap.
class Button : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ButtonBase)

    OBSERVABLE(bool, interactable, IsInteractable, SetInteractable, true)

public:
    Button() { SetRaycastTarget(true); }

protected:
    bool AcceptsClicks() const override { return interactable; }
};

}  // namespace kestrun
