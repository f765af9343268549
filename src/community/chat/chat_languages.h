#pragma once

#include <QStringList>

#include <map>

#include "protocol/api/chat.h"

namespace kestrun {

using ChatLanguageDefinition = api::ChatLanguageDefinition<QString>;
using ChatLanguageConfigResponse = api::ChatLanguageConfigResponse<QString>;

/// The chat's languages: which exist, which have fixed tabs, which the player chose, and which
/// language each tab shows.
class ChatLanguages {
public:
    static constexpr auto LanguagePrefsKey = "Kestrun.Chat.SelectedLanguage";
    static constexpr auto DynamicLanguagePrefsKey = "Kestrun.Chat.DynamicLanguage";
    static constexpr auto GlobalKey = "global";

    /// Trimmed, lower case, and only a-z, 0-9, "_" and "-".
    static QString NormalizeLanguageKey(const QString& key);
    /// A language key as a message is filed under it: blank is "global".
    static QString NormalizeMessageChannel(const QString& key);
    static QString GetDefaultPhotonChannelName(const QString& key);

    QString GetPhotonChannelName(const QString& key) const;
    void AddLanguage(const QString& key, const QString& label, const QString& channel, bool fixedTab,
                     const QString& timezone = {});
    void BuildDefaultLanguages();
    /// The server's lists: an empty fixed list keeps ours, an absent extra list too.
    void ApplyLists(const ChatLanguageConfigResponse& config);

    const ChatLanguageDefinition* Find(const QString& key) const;
    bool IsKnown(const QString& key) const { return Find(key) != nullptr; }
    bool IsFixed(const QString& key) const;
    bool IsValidDynamicLanguage(const QString& key) const;

    /// Mends the choice so that it names known languages, and writes it without saving.
    void EnsureValidLanguageSelection(const QString& preferredExtraKey = {});
    /// The language of tab `index` of `tabCount`, or "" for none.
    QString GetTabLanguageKey(int index, int tabCount, int dynamicTabIndex) const;
    /// What the more-languages list offers, in order.
    QStringList DisplayKeys() const;

    const QStringList& FixedLanguageKeys() const { return fixedLanguageKeys; }
    const QStringList& ExtraLanguageKeys() const { return extraLanguageKeys; }

    QString selectedLanguageKey = GlobalKey;
    QString dynamicLanguageKey = "es";

private:
    std::map<QString, ChatLanguageDefinition> languageByKey;
    QStringList fixedLanguageKeys;
    QStringList extraLanguageKeys;
};

}  // namespace kestrun
