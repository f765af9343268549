/*
 * Works out how far the input panel rises above the keyboard, and moves it there a frame at a
 * time.
 */
#include "community/chat/keyboard_lift.h"

#include <QGuiApplication>
#include <QInputMethod>

#include "engine/maths.h"

namespace kestrun {

float KeyboardLift::GetKeyboardLiftCanvasUnits(const Settings& settings, float keyboardHeight,
                                               float screenHeight, float canvasScale) {
    // With no height reported, a 2000-pixel screen, the ratio 0.42 and a scale of 2, the lift is
    // 840 / 2 + 12 = 432.
    const float height =
        keyboardHeight > 0 ? keyboardHeight : screenHeight * Clamp01(settings.fallbackKeyboardScreenRatio);
    const float scale = canvasScale > 0 ? canvasScale : 1;
    return height / scale + settings.keyboardPadding;
}

bool KeyboardLift::DeviceShowsKeyboard() {
    const QString platform = QGuiApplication::platformName();
    return platform == "android" || platform == "ios" || QGuiApplication::inputMethod()->isVisible() ||
           qEnvironmentVariable("QT_IM_MODULE") == "qtvirtualkeyboard";
}

QVector2D KeyboardLift::Step(const Settings& settings, QVector2D current, float wantedY, float deltaSeconds) {
    // At speed 14 a 0.02 s frame covers 0.28 of the distance. The clamp stops long frames from
    // overshooting.
    const float t = Clamp01(deltaSeconds * settings.keyboardLiftSpeed);
    return {current.x(), current.y() + (wantedY - current.y()) * t};
}

}  // namespace kestrun
