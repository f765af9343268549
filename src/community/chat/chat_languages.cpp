/*
 * Holds the known chat languages in a map by normalized key, beside two ordered key lists, fixed
 * and extra, and works out from them the selected language and the one each tab shows. AddLanguage
 * fills the map and keeps a key on one list at most; the defaults and the server's lists both go
 * through it. ApplyLists clears lists but not the map, so a language can be known and yet be on
 * neither. Changing the lists leaves the selection as it was until EnsureValidLanguageSelection is
 * called.
 */
#include "community/chat/chat_languages.h"

#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {
namespace {

bool ContainsKey(const QStringList& keys, const QString& key) {
    return keys.contains(key, Qt::CaseInsensitive);
}

void RemoveKey(QStringList& keys, const QString& key) {
    keys.removeIf([&](const QString& each) { return each.compare(key, Qt::CaseInsensitive) == 0; });
}

}  // namespace

QString ChatLanguages::NormalizeLanguageKey(const QString& key) {
    if (IsBlank(key)) return {};
    QString normalized;
    // Other characters are dropped, not refused: " PT-br! " becomes "pt-br", and a key with no
    // permitted character becomes empty.
    for (const QChar c : key.trimmed().toLower()) {
        const char16_t unit = c.unicode();
        if ((unit >= 'a' && unit <= 'z') || (unit >= '0' && unit <= '9') || unit == '_' || unit == '-')
            normalized += c;
    }
    return normalized;
}

QString ChatLanguages::NormalizeMessageChannel(const QString& key) {
    return OrIfBlank(NormalizeLanguageKey(key), GlobalKey);
}

QString ChatLanguages::GetDefaultPhotonChannelName(const QString& key) {
    const QString normalized = NormalizeLanguageKey(key);
    return normalized == GlobalKey ? normalized : "chat_" + normalized;
}

// An unknown language still gets a name, the default one: "es" gives "chat_es", while the global
// key stands without a prefix.
QString ChatLanguages::GetPhotonChannelName(const QString& key) const {
    const ChatLanguageDefinition* language = Find(key);
    return language && !IsBlank(language->photon_channel) ? language->photon_channel
                                                          : GetDefaultPhotonChannelName(key);
}

void ChatLanguages::AddLanguage(const QString& key, const QString& label, const QString& channel,
                                bool fixedTab, const QString& timezone) {
    const QString normalized = NormalizeLanguageKey(key);
    if (normalized.isEmpty()) return;
    // Replaces the whole definition, so a blank timezone here also overwrites one set earlier.
    languageByKey[normalized] = {
        .key = normalized,
        .label = OrIfBlank(label, normalized),
        .photon_channel = OrIfBlank(channel, GetDefaultPhotonChannelName(normalized)),
        .timezone = timezone,
        .fixed_tab = fixedTab,
    };
    QStringList& own = fixedTab ? fixedLanguageKeys : extraLanguageKeys;
    // Leaving the other list keeps the two apart; a key already on its own list keeps its place
    // there.
    RemoveKey(fixedTab ? extraLanguageKeys : fixedLanguageKeys, normalized);
    if (!ContainsKey(own, normalized)) own.append(normalized);
}

void ChatLanguages::BuildDefaultLanguages() {
    languageByKey.clear();
    fixedLanguageKeys.clear();
    extraLanguageKeys.clear();
    for (const auto& language : api::BuiltInChatLanguages<QString>())
        AddLanguage(language.key, language.label, {}, language.fixed_tab);
}

void ChatLanguages::ApplyLists(const ChatLanguageConfigResponse& config) {
    // The fixed list comes first because the extra languages below are checked against it.
    if (!config.fixed_languages.empty()) {
        fixedLanguageKeys.clear();
        for (const auto& language : config.fixed_languages)
            AddLanguage(language.key, language.label, language.photon_channel, true, language.timezone);
    }
    // A list that is present but empty clears the extra languages.
    if (config.languages) {
        extraLanguageKeys.clear();
        for (const auto& language : *config.languages) {
            // Without this, AddLanguage would move the language to the extra list and take away
            // its fixed tab.
            if (IsFixed(language.key)) continue;
            AddLanguage(language.key, language.label, language.photon_channel, false, language.timezone);
        }
    }
}

// The pointer leads into the map: a later AddLanguage for the same key changes what it shows, and
// BuildDefaultLanguages ends its life.
const ChatLanguageDefinition* ChatLanguages::Find(const QString& key) const {
    const auto found = languageByKey.find(NormalizeLanguageKey(key));
    return found == languageByKey.end() ? nullptr : &found->second;
}

bool ChatLanguages::IsFixed(const QString& key) const {
    return ContainsKey(fixedLanguageKeys, NormalizeLanguageKey(key));
}

bool ChatLanguages::IsValidDynamicLanguage(const QString& key) const {
    const QString normalized = NormalizeLanguageKey(key);
    return !normalized.isEmpty() && IsKnown(normalized) && !IsFixed(normalized) &&
           ContainsKey(extraLanguageKeys, normalized);
}

void ChatLanguages::EnsureValidLanguageSelection(const QString& preferredExtraKey) {
    QString selected = NormalizeLanguageKey(selectedLanguageKey);
    QString dynamic = NormalizeLanguageKey(dynamicLanguageKey);
    const QString preferred = NormalizeLanguageKey(preferredExtraKey);

    if (selected.isEmpty() || !IsKnown(selected)) selected = GlobalKey;
    // A selected language without a fixed tab takes the dynamic one, so that the choice is
    // visible: with "fr" selected from the extras, a dynamic "es" becomes "fr".
    if (!IsFixed(selected)) dynamic = selected;
    // A dynamic language that is not a known extra gives way to the preferred one, then to the
    // first valid extra, and stays empty if there is none.
    if (!IsValidDynamicLanguage(dynamic)) {
        dynamic.clear();
        if (IsValidDynamicLanguage(preferred)) dynamic = preferred;
    }
    for (const QString& extra : extraLanguageKeys) {
        if (!dynamic.isEmpty()) break;
        if (IsValidDynamicLanguage(extra)) dynamic = NormalizeLanguageKey(extra);
    }

    selectedLanguageKey = selected;
    dynamicLanguageKey = dynamic;
    App().settings.SetString(LanguagePrefsKey, selected);
    // An empty result is not written, so the dynamic language stored earlier remains in the
    // settings.
    if (!dynamic.isEmpty()) App().settings.SetString(DynamicLanguagePrefsKey, dynamic);
}

QString ChatLanguages::GetTabLanguageKey(int index, int tabCount, int dynamicTabIndex) const {
    if (tabCount <= 0 || index < 0 || index >= tabCount) return {};
    // With 4 tabs, a dynamicTabIndex of 9 becomes slot 3. The dynamic language covers the fixed
    // one at that index without shifting the others; when there is none, the slot shows its fixed
    // language.
    const int dynamicSlot = std::clamp(dynamicTabIndex, 0, tabCount - 1);
    if (index == dynamicSlot && !IsBlank(dynamicLanguageKey)) return dynamicLanguageKey;
    return index < fixedLanguageKeys.size() ? fixedLanguageKeys[index] : QString();
}

QStringList ChatLanguages::DisplayKeys() const {
    QStringList keys;
    for (const QString& extra : extraLanguageKeys) {
        const QString key = NormalizeLanguageKey(extra);
        if (key.isEmpty() || !IsKnown(key) || IsFixed(key) || ContainsKey(keys, key)) continue;
        keys.append(key);
    }
    return keys;
}

}  // namespace kestrun
