#pragma once

#include "engine/application.h"
#include "engine/game_object.h"

namespace kestrun {

/// Tells the banner, which lives in a higher layer, that a popup covers the screen; app/ connects it.
class BannerBlockerChanges : public QObject {
    Q_OBJECT

signals:
    void BlockerAdded(QObject* blocker);
    void BlockerRemoved(QObject* blocker);
};

/// On a popup: the banner ad hides while the popup is marked and active.
class BannerAdPopupBlocker : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// The popup's blocker, added when it has none; null for no popup.
    static BannerAdPopupBlocker* EnsureOn(GameObject* popup);
    /// When the popup opens: the banner hides while it is active.
    static void Begin(GameObject* popup);
    /// When it closes; adds no blocker. Hiding the popup alone also releases the banner.
    static void End(GameObject* popup);

    void SetBlockWhenEnabled(bool value);

    static BannerBlockerChanges& Changes() { return App().State<BannerBlockerChanges>(); }

protected:
    void OnEnable() override { RefreshBlockState(); }
    void OnDisable() override { RefreshBlockState(); }
    void OnDestroy() override;

private:
    void RefreshBlockState();

    bool blockWhenEnabled = false;
    bool isBlocking = false;
};

}  // namespace kestrun
