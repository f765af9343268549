#pragma once

#include "engine/callback.h"
#include "engine/ui/label.h"

namespace kestrun {

/// One row of a language list. References that the template leaves out are found by name.
class ChatLanguageListItemUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Label, labelText)
    REFERENCE(GameObject, focusObject)
    REFERENCE(GameObject, checkObject)

    /// A blank key hides the row.
    void Configure(const QString& key, const QString& label, bool selected, Callback<QString> onClicked);
    void SetSelected(bool selected);
    QString LanguageKey() const { return languageKey; }

protected:
    void OnEnable() override;

private:
    void BindMissingReferences();
    void OnPointerClick();

    Callback<QString> clickHandler;
    QString languageKey;
};

}  // namespace kestrun
