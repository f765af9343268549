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

public:
    static constexpr int CanvasWidth = 1080;
    static constexpr int CanvasHeight = 1920;

    explicit Stage(QSize size);

    /// How QML gets the application's stage.
    static Stage* create(QQmlEngine*, QJSEngine*);

    GameObject& Canvas() { return *canvas; }

protected:
    bool event(QEvent* event) override;

private:
    void FitCanvas();

    GameObject* canvas = new GameObject;
};

}  // namespace kestrun
