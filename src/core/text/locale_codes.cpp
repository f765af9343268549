/*
 * Brings locale codes to one comparable form and derives a starting code from the device's
 * language. The two meet in a chain: a QLocale gives an English name, the name gives a code such
 * as "zh_tw", and normalizing turns that into "zh-hant".
 */
#include "core/text/locale_codes.h"

#include <map>

#include "engine/text.h"

namespace kestrun {

QString NormalizeBroadLocaleCode(const QString& code) {
    const qsizetype dash = code.indexOf('-');
    return dash > 0 ? code.left(dash) : code;
}

QString NormalizeLocaleCode(const QString& localeCode) {
    if (IsBlank(localeCode)) return "en";
    const QString code = localeCode.trimmed().toLower().replace('_', '-');
    // Looked up before the cut, which would reduce both "zh-cn" and "zh-tw" to "zh". The script
    // codes map to themselves for the same reason. "pt_BR" is not listed and ends as "pt".
    static const std::map<QString, QString> whole = {
        {"tl", "fil"},        {"tagalog", "fil"},   {"burmese", "my"},      {"zh-hans", "zh-hans"},
        {"zh-cn", "zh-hans"}, {"zh-sg", "zh-hans"}, {"zh-hant", "zh-hant"}, {"zh-tw", "zh-hant"},
        {"zh-hk", "zh-hant"}, {"zh-mo", "zh-hant"},
    };
    const auto mapped = whole.find(code);
    return mapped != whole.end() ? mapped->second : NormalizeBroadLocaleCode(code);
}

QString SystemLanguageName(const QLocale& locale) {
    if (locale.language() != QLocale::Chinese) return QLocale::languageToString(locale.language());
    // A known script decides alone; the territory counts only when the script is open, so
    // Simplified script in Hong Kong stays simplified.
    const bool traditional =
        locale.script() == QLocale::TraditionalChineseScript ||
        (locale.script() == QLocale::AnyScript &&
         (locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
          locale.territory() == QLocale::Macao));
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
}

QString DefaultLocaleForLanguage(const QString& systemLanguageName) {
    static const std::map<QString, QString> codes = {
        {"Vietnamese", "vi"},
        {"Spanish", "es"},
        {"Russian", "ru"},
        {"Korean", "ko"},
        {"Chinese", "zh_cn"},
        {"ChineseSimplified", "zh_cn"},
        {"ChineseTraditional", "zh_tw"},
        {"Japanese", "ja"},
        {"German", "de"},
        {"French", "fr"},
        {"Indonesian", "id"},
        {"Thai", "th"},
        {"Portuguese", "pt"},
        {"Tagalog", "fil"},
        {"Filipino", "fil"},
        {"Hindi", "hi"},
        {"Burmese", "my"},
    };
    const auto code = codes.find(systemLanguageName);
    return code != codes.end() ? code->second : "en";
}

}  // namespace kestrun
