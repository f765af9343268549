#pragma once

#include <QQmlComponent>

#include "core/ui/chat_language_list_item_ui.h"
#include "engine/localization.h"
#include "engine/scene_list.h"
#include "engine/ui/button.h"

namespace kestrun {

/// A language that the selector offers; `root` is a row placed in the scene, for a fixed list.
class LanguageOption : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    LanguageOption() = default;
    LanguageOption(QString code, QString name) : localeCode(std::move(code)), displayName(std::move(name)) {}

    FIELD(QString, localeCode, "en")
    FIELD(QString, displayName, "English")
    REFERENCE(GameObject, root)
};

/// Chooses the language of the whole interface: the device's on a first run, then the stored one, and
/// any row tapped in its popup, at once.
class LocalizationLanguageSelectorUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQmlListProperty<kestrun::LanguageOption> manualLanguageOptions READ ManualOptionList)

public:
    static constexpr auto SelectedLocaleKey = "Kestrun.Localization.SelectedLocale";

    REFERENCE(Button, openButton)
    REFERENCE(GameObject, popup)
    REFERENCE(Label, currentLanguageText)
    FIELD(bool, autoBindListReferences, true)
    REFERENCE(QQuickItem, listParent)
    REFERENCE(QQmlComponent, listItemPrefab)
    /// Templates are components, never in the tree, so only the list's other children need hiding.
    FIELD(bool, hideExistingListChildren, true)

    /// Set in the scene; when empty, the sixteen built-in ones.
    QList<QPointer<LanguageOption>> manualLanguageOptions;
    std::vector<QPointer<ChatLanguageListItemUI>> spawnedLanguageItems;
    QStringList spawnedLanguageCodes;
    QString selectedLocaleCode = "en";

    void OpenPopup();
    void SelectLanguage(const QString& localeCode);
    static QString GetDefaultLocaleFromDevice();
    QString GetLanguageDisplayName(const QString& localeCode) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;

private:
    std::vector<LanguageOption*> ConfiguredOptions() const;
    static const Locale* FindLocale(const QString& localeCode);
    void SetLocale(const QString& localeCode);
    void BindListReferences();
    void BuildGeneratedList();
    void SetUpFixedList();
    void RefreshSelection();
    void OnSelectedLocaleChanged();
    QQmlListProperty<LanguageOption> ManualOptionList();

    std::vector<std::unique_ptr<LanguageOption>> builtInOptions;
};

}  // namespace kestrun
