#pragma once

#include "engine/ui/button.h"

namespace kestrun {

/// Sits on a popup. Escape presses the close button of the one that was opened last.
class PopupCloser : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, closeButton)
    /// Off where whoever listens to the button decides whether the popup may go.
    FIELD(bool, hidesPopup, true)

    static void PressEscape();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace kestrun
