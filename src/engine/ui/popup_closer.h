#pragma once

#include "engine/ui/button.h"

namespace kestrun {

/// Sits on a popup. Escape presses the close button of the one that was opened last, and a tap on the
/// popup outside its panel presses its own.
class PopupCloser : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, closeButton)
    /// Where a tap does not close the popup; without it, taps close nothing.
    REFERENCE(GameObject, panel)
    /// Off where whoever listens to the button decides whether the popup may go.
    FIELD(bool, hidesPopup, true)

    static void PressEscape();
    /// A tap beside the canvas, on a window wider or taller than it: outside every popup's panel.
    static void PressBesideCanvas();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    /// As a tap on the close button, so whoever listens to it decides; a hidden one closes nothing. A
    /// popup without one just hides.
    void PressClose() const;
};

}  // namespace kestrun
