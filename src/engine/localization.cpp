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
    for (const Locale* locale : {FindLocale(selectedCode), FindLocale(FallbackCode)}) {
        if (!locale) continue;
        const auto table = locale->tables.find(text.table.toStdString());
        if (table == locale->tables.end()) continue;
        const auto entry = table->second.find(text.entry.toStdString());
        if (entry != table->second.end()) return entry->second;
    }
    return {};
}

const Locale* Localization::FindLocale(const QString& code) const {
    const auto locale = std::ranges::find(locales, code, &Locale::code);
    return locale == locales.end() ? nullptr : &*locale;
}

}  // namespace kestrun
