/*
 * Shows one language with its selection marks and hands its key to the owner's callback when
 * tapped. Configure and SetSelected both bind missing references first, so either may be called
 * first.
 */
#include "core/ui/chat_language_list_item_ui.h"

#include "engine/text.h"

namespace kestrun {

void ChatLanguageListItemUI::Configure(const QString& key, const QString& label, bool selected,
                                       Callback<QString> onClicked) {
    BindMissingReferences();
    languageKey = key;
    clickHandler = std::move(onClicked);
    SetText(labelText, label);
    SetSelected(selected);
    Object().SetActive(!IsBlank(key));
}

void ChatLanguageListItemUI::SetSelected(bool selected) {
    BindMissingReferences();
    SetActive(focusObject, selected);
    SetActive(checkObject, selected);
}

void ChatLanguageListItemUI::OnEnable() {
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, &ChatLanguageListItemUI::OnPointerClick);
}

void ChatLanguageListItemUI::BindMissingReferences() {
    // A label under "ImageText" is preferred; the first label found anywhere in the row is the
    // fallback.
    if (!labelText) {
        if (GameObject* holder = Object().FindDescendant("ImageText"))
            labelText = holder->FindInChildren<Label>();
    }
    if (!labelText) labelText = Object().FindInChildren<Label>();
    if (!focusObject) focusObject = Object().FindDescendant("Focus");
    if (!checkObject) checkObject = Object().FindDescendant("Check");
}

void ChatLanguageListItemUI::OnPointerClick() {
    // The key is empty until Configure runs, so a tap before that never reaches the unset handler.
    if (!IsBlank(languageKey)) clickHandler(languageKey);
}

}  // namespace kestrun
