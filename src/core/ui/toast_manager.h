#pragma once

#include <QQmlComponent>

#include "engine/single_instance.h"

namespace kestrun {

/// The one way to show the player a short message.
class ToastManager {
public:
    static void Show(const QString& message);
    /// For a message that leads into another scene, which shows it once its spawner starts.
    static void ShowInNextScene(const QString& message);
};

/// A scene's toast spawner. Every message gets its own toast at once, which rises and fades.
class ManagerThongBao : public Behaviour, public SingleInstance<ManagerThongBao> {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(QQmlComponent, toastItemPrefab)
    REFERENCE(QQuickItem, toastContainer)
    FIELD(float, duration, 2)
    FIELD(float, moveUpDistance, 60)

    /// False when the scene has no spawner.
    static bool TryShow(const QString& message);
    static void Show(const QString& message) { ToastManager::Show(message); }

protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;

private:
    void SpawnToast(const QString& message);
    Routine PlayToast(QPointer<GameObject> toast);
};

}  // namespace kestrun
