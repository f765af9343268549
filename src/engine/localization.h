#pragma once

#include <QString>

#include <map>
#include <string>
#include <vector>

#include "engine/field.h"

namespace kestrun {

/// Names a translated text, so that a scene can point a component at another one.
struct LocalizedString {
    Q_GADGET
    QML_ANONYMOUS

public:
    FIELD(QString, entry)
    FIELD(QString, table, "Table")

    bool operator==(const LocalizedString&) const = default;
};

/// One language: a file of assets/strings.
struct Locale {
    QString code;
    QString name;
    std::map<std::string, std::map<std::string, QString>> tables;
};

class Localization : public QObject {
    Q_OBJECT

public:
    /// Selected at first, and asked for what another locale lacks by texts that have no fallback.
    static constexpr auto FallbackCode = "en";

    /// Loads the game's own locales.
    Localization();

    void Add(Locale locale) { locales.push_back(std::move(locale)); }
    const std::vector<Locale>& AvailableLocales() const { return locales; }

    QString SelectedCode() const { return selectedCode; }
    /// A code that is not available is ignored.
    void Select(const QString& code);

    /// The selected locale's text, empty when it has none: the caller's own fallback comes next.
    QString Find(const LocalizedString& text) const;
    /// The same, else the fallback locale's: for a text that has no fallback of its own.
    QString FindOrFallback(const LocalizedString& text) const;

signals:
    void SelectedLocaleChanged();

private:
    const Locale* FindLocale(const QString& code) const;
    static QString FindIn(const Locale* locale, const LocalizedString& text);

    std::vector<Locale> locales;
    QString selectedCode = FallbackCode;
};

}  // namespace kestrun
