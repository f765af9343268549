#pragma once

#include <QQmlEngine>
#include <QQuickWindow>

#include "engine/game_object.h"

namespace kestrun {

/// The window, with the portrait canvas scaled to fit and centred in it.
class Stage : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    /// Window units per canvas unit; pictures are drawn at the size that they are shown in.
    OBSERVABLE(qreal, canvasScale, CanvasScale, SetCanvasScale, 1)
    /// What stands over the scenes and their overlays, such as toasts, goes here.
    Q_PROPERTY(QQuickItem* canvas READ CanvasItem CONSTANT)

public:
    static constexpr int CanvasWidth = 1080;
    static constexpr int CanvasHeight = 1920;

    explicit Stage(QSize size);

    /// How QML gets the application's stage.
    static Stage* create(QQmlEngine*, QJSEngine*);

    GameObject& Canvas() { return *canvas; }
    /// The bars beside the canvas darken with a popup's dimming of the canvas.
    void SetDimmed(bool dimmed);
    QQuickItem* CanvasItem() const { return canvas; }

protected:
    bool event(QEvent* event) override;

private:
    void FitCanvas();

    GameObject* canvas = new GameObject;
};

}  // namespace kestrun
