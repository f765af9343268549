#include "engine/localization.h"

#include <QDir>

#include "engine/json.h"

namespace kestrun {

BOOST_DESCRIBE_STRUCT(Locale, (), (code, name, tables))

Localization::Localization() {
    for (const QFileInfo& file : QDir(":/strings").entryInfoList())
        Add(ReadJsonAsset<Locale>(file.filePath()));
}

void Localization::Select(const QString& code) {
    if (code == selectedCode || !FindLocale(code)) return;
    selectedCode = code;
    emit SelectedLocaleChanged();
}

QString Localization::Find(const LocalizedString& text) const {
    return FindIn(FindLocale(selectedCode), text);
}

QString Localization::FindOrFallback(const LocalizedString& text) const {
    const QString found = Find(text);
    return found.isEmpty() ? FindIn(FindLocale(FallbackCode), text) : found;
}

QString Localization::FindIn(const Locale* locale, const LocalizedString& text) {
    if (!locale) return {};
    const auto table = locale->tables.find(text.table.toStdString());
    if (table == locale->tables.end()) return {};
    const auto entry = table->second.find(text.entry.toStdString());
    return entry == table->second.end() ? QString() : entry->second;
}

const Locale* Localization::FindLocale(const QString& code) const {
    const auto locale = std::ranges::find(locales, code, &Locale::code);
    return locale == locales.end() ? nullptr : &*locale;
}

}  // namespace kestrun
