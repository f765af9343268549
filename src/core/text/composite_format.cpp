/*
 * Copies the pattern in one pass and resolves doubled braces before placeholders, so "{{0}}" gives
 * "{0}" and not the argument.
 */
#include "core/text/composite_format.h"

namespace kestrun {

std::optional<QString> FormatComposite(const QString& pattern, const QString& argument) {
    QString result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        const bool isDoubled = i + 1 < pattern.size() && pattern[i + 1] == c;
        if ((c == '{' || c == '}') && isDoubled) {
            result += c;
            ++i;
        } else if (c == '}') {
            return std::nullopt;
        } else if (c == '{') {
            const qsizetype close = pattern.indexOf('}', i);
            // Blanks around the index are accepted, as in "{ 0 }", while "{1}" or "{0:N}" rejects
            // the whole pattern.
            if (close < 0 || pattern.sliced(i + 1, close - i - 1).trimmed() != "0") return std::nullopt;
            result += argument;
            i = close;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace kestrun
