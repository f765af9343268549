#pragma once

#include <QQuickItem>

#include "engine/game_object.h"

namespace kestrun {

/// One line that the player types, with the platform's editing keys, clipboard and input method.
class InputField : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(InputFieldBase)
    Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY textChanged)

    /// In 16-bit units; a cut never splits a surrogate pair.
    OBSERVABLE(int, characterLimit, CharacterLimit, SetCharacterLimit, 1000)
    OBSERVABLE(bool, interactable, IsInteractable, SetInteractable, true)
    OBSERVABLE(bool, readOnly, IsReadOnly, SetReadOnly, false)
    /// Keeps the on-screen keyboard down while the field has the focus.
    OBSERVABLE(bool, hideSoftKeyboard, HidesSoftKeyboard, SetHideSoftKeyboard, false)

public:
    /// The text item of the look, which holds the caret and the focus.
    REFERENCE(QQuickItem, editor)

    QString Text() const { return text; }
    /// Cut to the character limit.
    void SetText(const QString& value);

    /// Cuts the text to `limit` units without splitting a pair, keeps the caret inside it and drops the
    /// selection. True when it had to cut.
    bool ClampText(int limit);

    int CaretPosition() const;
    void SetCaretPosition(int position);
    /// Takes the keyboard focus, as after a tap.
    void ActivateInputField();
    bool IsFocused() const;

signals:
    void textChanged();
    /// Enter was pressed.
    void Submitted();

protected:
    void componentComplete() override;

private:
    void OnEditorFocus();

    QString text;
};

}  // namespace kestrun
