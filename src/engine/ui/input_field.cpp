/*
 * Keeps the field's text within its limit and announces changes through textChanged. Caret and
 * focus live in the editor item, so without one the caret reads as 0 and focus calls do nothing.
 */
#include "engine/ui/input_field.h"

#include <QGuiApplication>
#include <QInputMethod>

#include "engine/text.h"

namespace kestrun {

void InputField::SetText(const QString& value) {
    // A negative limit counts as 0, which empties the text.
    const QString clamped = LeftWholeUnits(value, std::max(characterLimit, 0));
    const bool changed = clamped != text;
    text = clamped;
    // Also when only the look held the longer text, so that it takes the cut one back.
    if (changed || clamped.size() != value.size()) emit textChanged();
}

bool InputField::ClampText(int limit) {
    if (text.size() <= limit) return false;
    // Read before the signal, since an editor that takes the cut text may move its caret.
    const int caret = CaretPosition();
    text = LeftWholeUnits(text, limit);
    emit textChanged();
    SetCaretPosition(std::min(caret, static_cast<int>(text.size())));
    return true;
}

int InputField::CaretPosition() const {
    return editor ? editor->property("cursorPosition").toInt() : 0;
}

void InputField::SetCaretPosition(int position) {
    if (!editor) return;
    QMetaObject::invokeMethod(editor, "deselect");
    editor->setProperty("cursorPosition", position);
}

void InputField::ActivateInputField() {
    if (editor && interactable && !readOnly) editor->forceActiveFocus();
}

bool InputField::IsFocused() const {
    return editor && editor->hasActiveFocus();
}

void InputField::componentComplete() {
    GameObject::componentComplete();
    // The editor must be set by now, as this is the one place that watches its focus.
    if (editor) connect(editor, &QQuickItem::activeFocusChanged, this, &InputField::OnEditorFocus);
}

void InputField::OnEditorFocus() {
    if (hideSoftKeyboard && IsFocused()) QGuiApplication::inputMethod()->hide();
}

}  // namespace kestrun
