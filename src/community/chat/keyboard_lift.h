#pragma once

#include <QVector2D>

namespace kestrun {

/// Raises the chat's input panel above a phone's on-screen keyboard, easing towards the height.
class KeyboardLift {
public:
    struct Settings {
        float fallbackKeyboardScreenRatio = 0.42f;
        float keyboardPadding = 12;
        float keyboardLiftSpeed = 14;
    };

    /// Canvas units: the keyboard's height in pixels, or the screen's share when it reports none, over
    /// the canvas's scale, plus the padding.
    static float GetKeyboardLiftCanvasUnits(const Settings& settings, float keyboardHeight,
                                            float screenHeight, float canvasScale);
    /// Phones, and desktops with a virtual keyboard. Elsewhere the keyboard's area reads 0, and the
    /// fallback share would lift the panel over nothing.
    static bool DeviceShowsKeyboard();
    /// One frame of the ease: only y moves, by the frame's share of the distance left.
    static QVector2D Step(const Settings& settings, QVector2D current, float wantedY, float deltaSeconds);
};

/// Where the reader was in the list, so that arriving rows do not move what they read.
struct ChatScrollPosition {
    float normalized = 0;
    QVector2D contentPosition;
    float contentHeight = 0;

    /// The content's position after it grew to `newHeight`, for a content whose pivot is at `pivotY`
    /// (0 bottom, 1 top).
    QVector2D RestoredContentPosition(float newHeight, float pivotY) const {
        return {contentPosition.x(), contentPosition.y() - (newHeight - contentHeight) * (1 - pivotY)};
    }
};

}  // namespace kestrun
