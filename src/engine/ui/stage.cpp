/*
 * Fits a fixed portrait canvas into the window and refits it on a resize. While the event system
 * withholds input, presses, double clicks and wheel turns are swallowed. Otherwise a press outside
 * the canvas goes to the last opened popup, as does Escape, and the event then still reaches Qt
 * Quick.
 */
#include "engine/ui/stage.h"

#include "engine/application.h"
#include "engine/ui/event_system.h"
#include "engine/ui/popup_closer.h"

namespace kestrun {

Stage::Stage(QSize size) {
    canvas->setParent(contentItem());
    canvas->setParentItem(contentItem());
    canvas->setSize({CanvasWidth, CanvasHeight});
    canvas->setTransformOrigin(QQuickItem::TopLeft);
    canvas->setClip(true);

    SetDimmed(false);
    setMinimumSize(QSize(CanvasWidth, CanvasHeight) / 5);
    resize(size);
    FitCanvas();
}

Stage* Stage::create(QQmlEngine* /*qml*/, QJSEngine* /*js*/) {
    // The stage belongs to the application; without this, the QML engine would take ownership of
    // the singleton and could delete it.
    QJSEngine::setObjectOwnership(&App().stage, QJSEngine::CppOwnership);
    return &App().stage;
}

void Stage::SetDimmed(bool dimmed) {
    // Around a canvas that does not fill the window: the ink of the outlines, under a popup's dimming.
    setColor(dimmed ? QColor(0x27, 0x17, 0x34) : QColor(0x33, 0x20, 0x3d));
}

void Stage::FitCanvas() {
    const QSizeF fitted = canvas->size().scaled(size(), Qt::KeepAspectRatio);
    SetCanvasScale(fitted.width() / CanvasWidth);
    canvas->setScale(canvasScale);
    // In a window of 1080 by 960 the canvas is shown 540 by 960, at scale 0.5, and stands at x
    // 270, y 0.
    canvas->setPosition(QPointF(width() - fitted.width(), height() - fitted.height()).toPoint() / 2);
}

bool Stage::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize: FitCanvas(); break;
        // Releases always pass, so that no widget stays pressed.
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            if (!EventSystem::DeliversInput()) return true;
            if (auto& press = static_cast<QPointerEvent&>(*event);
                press.pointCount() > 0 &&
                !canvas->mapRectToScene(canvas->boundingRect()).contains(press.point(0).scenePosition())) {
                PopupCloser::PressBesideCanvas();
            }
            break;
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            if (!EventSystem::DeliversInput()) return true;
            break;
        case QEvent::KeyPress: {
            const auto& key = static_cast<QKeyEvent&>(*event);
            // Holding Escape down must press one popup's button, not run through the whole stack.
            if (key.key() == Qt::Key_Escape && !key.isAutoRepeat()) PopupCloser::PressEscape();
            break;
        }
        default: break;
    }
    return QQuickWindow::event(event);
}

}  // namespace kestrun
