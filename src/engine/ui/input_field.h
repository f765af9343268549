#pragma once

#include "engine/game_object.h"

namespace kestrun {

/// One line that the player types, with the platform's editing keys, clipboard and input method.
class InputField : public GameObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(InputFieldBase)

    OBSERVABLE(QString, text, Text, SetText)
    /// In 16-bit units.
    OBSERVABLE(int, characterLimit, CharacterLimit, SetCharacterLimit, 1000)

signals:
    /// Enter was pressed.
    void Submitted();
};

}  // namespace kestrun
