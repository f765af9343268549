/*
 * Fills a popup with language rows and keeps their marks, the current language's label and the
 * selected locale in step. Awake prepares the options and either generates rows or uses those
 * placed in the scene; Start then applies the stored or device language. A tap goes through
 * SelectLanguage, which stores the code, to SetLocale, which switches the tables and refreshes the
 * marks. Codes are normalized before they are compared, and selectedLocaleCode holds the
 * normalized form.
 */
#include "core/text/localization_language_selector_ui.h"

#include "core/text/locale_codes.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {
namespace {

// Generated rows follow this order. The codes are normalized before use, so "zh_cn" here is
// "zh-hans" in the rows and in the stored choice.
constexpr std::pair<const char*, const char*> BuiltInLanguages[] = {
    {"en", "English"},   {"vi", "Tiếng Việt"},  {"es", "Español"},     {"ru", "Русский"},
    {"ko", "한국어"},    {"zh_cn", "简体中文"}, {"zh_tw", "繁體中文"}, {"ja", "日本語"},
    {"de", "Deutsch"},   {"fr", "Français"},    {"id", "Indonesia"},   {"th", "ไทย"},
    {"pt", "Português"}, {"fil", "Filipino"},   {"hi", "हिन्दी"},       {"my", "မြန်မာ"},
};

ChatLanguageListItemUI& RowOf(GameObject& row) {
    auto* item = row.Get<ChatLanguageListItemUI>();
    return item ? *item : row.Add<ChatLanguageListItemUI>();
}

}  // namespace

QString LocalizationLanguageSelectorUI::GetDefaultLocaleFromDevice() {
    return DefaultLocaleForLanguage(SystemLanguageName(QLocale()));
}

std::vector<LanguageOption*> LocalizationLanguageSelectorUI::ConfiguredOptions() const {
    std::vector<LanguageOption*> options;
    for (const auto& option : manualLanguageOptions) options.push_back(option);
    // A single manual entry switches off all the built-in ones. Manual entries may be null, so
    // callers check each option.
    if (!manualLanguageOptions.isEmpty()) return options;
    for (const auto& option : builtInOptions) options.push_back(option.get());
    return options;
}

const Locale* LocalizationLanguageSelectorUI::FindLocale(const QString& localeCode) {
    const QString wanted = NormalizeLocaleCode(localeCode);
    for (const Locale& locale : App().localization.AvailableLocales()) {
        // Both sides are normalized, so "zh_tw" finds a table named "zh-Hant". The first match
        // wins.
        if (NormalizeLocaleCode(locale.code) == wanted) return &locale;
    }
    return nullptr;
}

void LocalizationLanguageSelectorUI::SetLocale(const QString& localeCode) {
    const Locale* locale = FindLocale(localeCode);
    // An unknown code falls back to English. Without an English table nothing is selected, but the
    // code still becomes "en", so the label and marks have a value to show.
    if (!locale) locale = FindLocale("en");
    if (locale) {
        selectedLocaleCode = NormalizeLocaleCode(locale->code);
        // The table's own spelling is passed here; the normalized form serves only for comparing.
        App().localization.Select(locale->code);
    } else {
        selectedLocaleCode = "en";
    }
    RefreshSelection();
}

void LocalizationLanguageSelectorUI::SelectLanguage(const QString& localeCode) {
    QString code = NormalizeLocaleCode(localeCode);
    // Checked before saving, so that the setting does not keep a code that has no table.
    if (!FindLocale(code)) code = "en";
    App().settings.SetString(SelectedLocaleKey, code);
    App().settings.Save();
    SetLocale(code);
}

QString LocalizationLanguageSelectorUI::GetLanguageDisplayName(const QString& localeCode) const {
    const QString code = NormalizeLocaleCode(localeCode);
    for (const LanguageOption* option : ConfiguredOptions()) {
        if (option && NormalizeLocaleCode(option->localeCode) == code && !IsBlank(option->displayName))
            return option->displayName;
    }
    if (const Locale* locale = FindLocale(code); locale && !IsBlank(locale->name)) return locale->name;
    // Reached when neither an option nor a table has a name: "fil" shows as "FIL".
    return code.toUpper();
}

void LocalizationLanguageSelectorUI::OpenPopup() {
    BannerAdPopupBlocker::Begin(popup);
    if (popup) popup->SetActive(true);
    RefreshSelection();
}

void LocalizationLanguageSelectorUI::BindListReferences() {
    // A parent set in the scene is kept. If no "Group" is found either, listParent stays null and
    // Awake takes the fixed list.
    if (!autoBindListReferences || listParent || !popup) return;
    if (GameObject* group = popup->FindDescendant("Group")) listParent = group;
}

// Needs both listParent and listItemPrefab, which Awake checks. Old rows go first, together with
// their codes, so a repeated call starts from empty lists.
void LocalizationLanguageSelectorUI::BuildGeneratedList() {
    for (const auto& item : spawnedLanguageItems) {
        if (!item) continue;
        item->Object().SetActive(false);
        App().scenes.Destroy(&item->Object());
    }
    spawnedLanguageItems.clear();
    spawnedLanguageCodes.clear();

    // Has to come before the new rows are created under the same parent, or it would hide them
    // too.
    if (hideExistingListChildren) {
        for (QQuickItem* child : listParent->childItems()) {
            if (auto* object = qobject_cast<GameObject*>(child)) object->SetActive(false);
        }
    }
    for (const LanguageOption* option : ConfiguredOptions()) {
        if (!option) continue;
        const QString code = NormalizeLocaleCode(option->localeCode);
        // Options that normalize alike share one row: after "zh_cn", an option "zh-Hans" is
        // skipped.
        if (spawnedLanguageCodes.contains(code, Qt::CaseInsensitive)) continue;
        GameObject* row = App().scenes.Instantiate(*listItemPrefab, *listParent);
        if (!row) continue;
        row->SetName("List_Language_" + code);
        row->SetActive(true);
        ChatLanguageListItemUI& item = RowOf(*row);
        item.Configure(code, option->displayName, code == selectedLocaleCode,
                       {this, [this](const QString& key) { SelectLanguage(key); }});
        // The row and its code are added together, because RefreshSelection pairs the two lists by
        // index.
        spawnedLanguageItems.emplace_back(&item);
        spawnedLanguageCodes.append(code);
    }
}

void LocalizationLanguageSelectorUI::SetUpFixedList() {
    for (LanguageOption* option : ConfiguredOptions()) {
        if (!option || !option->root) continue;
        // Writes the normalized code back into the option, so the row's key and the comparison use
        // the same form.
        option->localeCode = NormalizeLocaleCode(option->localeCode);
        RowOf(*option->root)
            .Configure(option->localeCode, option->displayName, option->localeCode == selectedLocaleCode,
                       {this, [this](const QString& key) { SelectLanguage(key); }});
    }
}

void LocalizationLanguageSelectorUI::RefreshSelection() {
    SetText(currentLanguageText, GetLanguageDisplayName(selectedLocaleCode));
    // Generated rows take precedence; the rows placed in the scene are marked only when none were
    // generated.
    if (!spawnedLanguageItems.empty()) {
        for (std::size_t i = 0; i < spawnedLanguageItems.size(); ++i) {
            if (spawnedLanguageItems[i])
                spawnedLanguageItems[i]->SetSelected(spawnedLanguageCodes[static_cast<qsizetype>(i)] ==
                                                     selectedLocaleCode);
        }
        return;
    }
    for (LanguageOption* option : ConfiguredOptions()) {
        if (!option || !option->root) continue;
        if (auto* item = option->root->Get<ChatLanguageListItemUI>())
            item->SetSelected(NormalizeLocaleCode(option->localeCode) == selectedLocaleCode);
    }
}

void LocalizationLanguageSelectorUI::OnSelectedLocaleChanged() {
    const QString code = App().localization.SelectedCode();
    // With no locale selected, the last known choice stays marked.
    if (IsBlank(code)) return;
    selectedLocaleCode = NormalizeLocaleCode(code);
    RefreshSelection();
}

// The built-in options must exist before a list is built, since ConfiguredOptions reads them. Rows
// are marked for the default "en" until Start applies the real choice.
void LocalizationLanguageSelectorUI::Awake() {
    for (const auto& [code, name] : BuiltInLanguages)
        builtInOptions.push_back(std::make_unique<LanguageOption>(code, name));
    BannerAdPopupBlocker::EnsureOn(popup);
    BindListReferences();
    if (listParent && listItemPrefab) {
        BuildGeneratedList();
    } else {
        SetUpFixedList();
    }
    if (popup) popup->SetActive(false);
}

void LocalizationLanguageSelectorUI::OnEnable() {
    ListenWhileEnabled(openButton, &Button::Clicked, &LocalizationLanguageSelectorUI::OpenPopup);
    ListenWhileEnabled(&App().localization, &Localization::SelectedLocaleChanged,
                       &LocalizationLanguageSelectorUI::OnSelectedLocaleChanged);
}

void LocalizationLanguageSelectorUI::Start() {
    // Our string tables are loaded with the application, so there is nothing to wait for.
    QString stored = App().settings.GetString(SelectedLocaleKey, "");
    if (IsBlank(stored)) {
        // Saved as the device gives it, even if no table matches; SetLocale then shows English
        // while the setting keeps the device's code.
        stored = GetDefaultLocaleFromDevice();
        App().settings.SetString(SelectedLocaleKey, stored);
        App().settings.Save();
    }
    SetLocale(stored);
}

QQmlListProperty<LanguageOption> LocalizationLanguageSelectorUI::ManualOptionList() {
    return SceneList(this, manualLanguageOptions);
}

}  // namespace kestrun
