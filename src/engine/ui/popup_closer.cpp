#include "engine/ui/popup_closer.h"

#include "engine/application.h"

namespace kestrun {
namespace {

std::vector<PopupCloser*>& OpenPopups() {
    return App().State<std::vector<PopupCloser*>>();
}

}  // namespace

void PopupCloser::PressEscape() {
    Button* button = OpenPopups().empty() ? nullptr : OpenPopups().back()->closeButton;
    if (button && button->isVisible() && button->IsInteractable()) emit button->Clicked({});
}

void PopupCloser::OnEnable() {
    OpenPopups().push_back(this);
    if (hidesPopup) ListenWhileEnabled(closeButton, &Button::Clicked, [this] { Object().SetActive(false); });
}

void PopupCloser::OnDisable() {
    std::erase(OpenPopups(), this);
}

}  // namespace kestrun
