#pragma once

#include <QLocale>
#include <QString>

namespace kestrun {

/// The one form in which locale codes from rows, the store and the string tables are compared:
/// lower case with '-', cut to the language except for the Chinese scripts.
QString NormalizeLocaleCode(const QString& localeCode);
/// Cut before the first '-', unless there is none or it comes first.
QString NormalizeBroadLocaleCode(const QString& code);

/// The device's language as an English name, such as "Vietnamese" or "ChineseTraditional".
QString SystemLanguageName(const QLocale& locale);
/// The code a first run starts with, such as "zh_tw"; "en" for every language without a table.
QString DefaultLocaleForLanguage(const QString& systemLanguageName);

}  // namespace kestrun
