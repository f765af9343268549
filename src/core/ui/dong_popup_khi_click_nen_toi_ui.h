#pragma once

#include <QQmlListProperty>

#include "engine/game_object.h"

namespace kestrun {

/// Sits on the dimmed background of a popup and closes the popup when that background is tapped.
class DongPopupKhiClickNenToiUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    // QML takes only property names that begin in lower case.
    Q_PROPERTY(GameObject* popupCanDong MEMBER PopupCanDong)
    Q_PROPERTY(QQmlListProperty<kestrun::GameObject> danhSachVungLoaiTru READ SceneList)
    Q_PROPERTY(bool chiDongKhiDangActive MEMBER ChiDongKhiDangActive)

public:
    /// The popup to close; this behaviour's own object when unset.
    QPointer<GameObject> PopupCanDong;
    /// Rectangles in which a tap does not close it.
    QList<QPointer<GameObject>> DanhSachVungLoaiTru;
    /// Close it only while it is shown.
    bool ChiDongKhiDangActive = true;

    /// Adds a rectangle in which a tap does not close the popup.
    void ThemVungLoaiTru(GameObject* rect);
    /// Removes one.
    void XoaVungLoaiTru(GameObject* rect);

signals:
    /// The popup was closed.
    void SuKienKhiDongPopup();

protected:
    void OnEnable() override;

private:
    QQmlListProperty<GameObject> SceneList();
    void OnPointerClick(QPointF screenPoint);
};

}  // namespace kestrun
