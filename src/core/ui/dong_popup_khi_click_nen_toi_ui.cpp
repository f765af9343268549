/*
 * Listens for taps on its own object and hides the popup unless the tap falls in an excluded
 * rectangle. Code and QML add rectangles through the same method, which drops nulls and
 * duplicates.
 */
#include "core/ui/dong_popup_khi_click_nen_toi_ui.h"

namespace kestrun {

void DongPopupKhiClickNenToiUI::ThemVungLoaiTru(GameObject* rect) {
    if (rect && !DanhSachVungLoaiTru.contains(rect)) DanhSachVungLoaiTru.append(rect);
}

void DongPopupKhiClickNenToiUI::XoaVungLoaiTru(GameObject* rect) {
    if (rect) DanhSachVungLoaiTru.removeOne(rect);
}

QQmlListProperty<GameObject> DongPopupKhiClickNenToiUI::SceneList() {
    using Self = DongPopupKhiClickNenToiUI;
    const auto append = [](auto* list, auto* rect) {
        static_cast<Self*>(list->object)->ThemVungLoaiTru(rect);
    };
    const auto clear = [](auto* list) { static_cast<Self*>(list->object)->DanhSachVungLoaiTru.clear(); };
    // The count and at functions are null, so QML can fill or clear the list but not read it.
    return {this, nullptr, append, nullptr, nullptr, clear};
}

void DongPopupKhiClickNenToiUI::OnEnable() {
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, &DongPopupKhiClickNenToiUI::OnPointerClick);
}

void DongPopupKhiClickNenToiUI::OnPointerClick(QPointF screenPoint) {
    GameObject& popup = PopupCanDong ? *PopupCanDong : Object();
    if (ChiDongKhiDangActive && !popup.IsActiveInHierarchy()) return;

    // Destroyed rectangles leave null pointers, which the loop below would dereference.
    DanhSachVungLoaiTru.removeAll(nullptr);
    for (const auto& rect : std::as_const(DanhSachVungLoaiTru)) {
        if (rect->ContainsScreenPoint(screenPoint)) return;
    }
    // Hidden before the signal, so listeners find the popup already closed.
    popup.SetActive(false);
    emit SuKienKhiDongPopup();
}

}  // namespace kestrun
