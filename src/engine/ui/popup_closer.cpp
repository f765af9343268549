/*
 * Keeps a stack of the enabled popups in the application's state. Escape and taps beside the
 * canvas go to the last one enabled, while a tap on a popup is heard by that popup itself.
 * Enabling dims the stage, and disabling keeps it dimmed as long as another popup remains.
 */
#include "engine/ui/popup_closer.h"

#include "engine/application.h"

namespace kestrun {
namespace {

std::vector<PopupCloser*>& OpenPopups() {
    return App().State<std::vector<PopupCloser*>>();
}

}  // namespace

void PopupCloser::PressEscape() {
    if (!OpenPopups().empty()) OpenPopups().back()->PressClose();
}

void PopupCloser::PressBesideCanvas() {
    if (!OpenPopups().empty() && OpenPopups().back()->panel) OpenPopups().back()->PressClose();
}

void PopupCloser::PressClose() const {
    if (!closeButton) {
        if (hidesPopup) Object().SetActive(false);
    } else if (closeButton->isVisible() && closeButton->IsInteractable()) {
        emit closeButton->Clicked({});
    }
}

void PopupCloser::OnEnable() {
    OpenPopups().push_back(this);
    App().stage.SetDimmed(true);
    if (hidesPopup) ListenWhileEnabled(closeButton, &Button::Clicked, [this] { Object().SetActive(false); });
    ListenWhileEnabled(&Object(), &GameObject::Clicked, [this](QPointF screenPoint) {
        if (panel && !panel->ContainsScreenPoint(screenPoint)) PressClose();
    });
}

void PopupCloser::OnDisable() {
    // Removed by value, since popups may be disabled in another order than they opened.
    std::erase(OpenPopups(), this);
    App().stage.SetDimmed(!OpenPopups().empty());
}

}  // namespace kestrun
