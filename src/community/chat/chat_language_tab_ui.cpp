/*
 * Fills one chat language tab and reports a click by passing its language key to the handler given
 * to Configure. Clicks arrive through a listener that OnEnable adds for as long as the tab is
 * enabled.
 */
#include "community/chat/chat_language_tab_ui.h"

#include "engine/text.h"

namespace kestrun {

void ChatLanguageTabUI::Configure(const QString& key, const QString& label, bool selected,
                                  Callback<QString> onClicked) {
    BindMissingReferences();
    languageKey = key;
    clickHandler = std::move(onClicked);
    for (const auto& text : std::as_const(labelTexts)) SetText(text, label);
    SetSelected(selected);
    Object().SetActive(!IsBlank(key));
}

void ChatLanguageTabUI::SetSelected(bool selected) {
    BindMissingReferences();
    SetActive(focusObject, selected);
}

void ChatLanguageTabUI::OnEnable() {
    Object().SetRaycastTarget(true);
    ListenWhileEnabled(&Object(), &GameObject::Clicked, &ChatLanguageTabUI::OnPointerClick);
}

QQmlListProperty<Label> ChatLanguageTabUI::SceneLabels() {
    return SceneList(this, labelTexts);
}

void ChatLanguageTabUI::BindMissingReferences() {
    // Labels that have been destroyed go first, so that a list left with none is searched for
    // again.
    labelTexts.removeAll(nullptr);
    if (labelTexts.isEmpty()) {
        for (Label* label : Object().FindAllInChildren<Label>()) labelTexts.append(label);
    }
    if (!focusObject) focusObject = Object().FindDescendant("Focus");
}

void ChatLanguageTabUI::OnPointerClick() {
    // The key stays blank until Configure sets it together with the handler, so this check also
    // prevents a call to a handler that was never set.
    if (!IsBlank(languageKey)) clickHandler(languageKey);
}

}  // namespace kestrun
