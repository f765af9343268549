#pragma once

#include "engine/callback.h"
#include "engine/scene_list.h"
#include "engine/ui/label.h"

namespace kestrun {

/// One language tab of the chat popup: the language's name on every label, and a focus mark while it
/// is selected. References that the scene leaves out are found.
class ChatLanguageTabUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<kestrun::Label> labelTexts READ SceneLabels)

public:
    REFERENCE(GameObject, focusObject)

    /// A blank key hides the tab.
    void Configure(const QString& key, const QString& label, bool selected, Callback<QString> onClicked);
    void SetSelected(bool selected);
    QString LanguageKey() const { return languageKey; }

    QList<QPointer<Label>> labelTexts;

protected:
    void OnEnable() override;

private:
    QQmlListProperty<Label> SceneLabels();
    void BindMissingReferences();
    void OnPointerClick();

    Callback<QString> clickHandler;
    QString languageKey;
};

}  // namespace kestrun
