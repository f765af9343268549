/*
 * Judges a proposed name and writes its length. The length counts text elements over whole code
 * points, while the allowed characters are tested by 16-bit unit. A character outside the Basic
 * Multilingual Plane therefore adds one to the length, but its surrogates make the name invalid.
 */
#include "community/profile/player_name_rules.h"

#include "engine/text.h"

namespace kestrun {
namespace {

bool IsCombiningMark(QChar::Category category) {
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

/// What marks may attach to: not a mark itself, nor a control, format, unassigned or lone surrogate.
bool IsBase(QChar::Category category) {
    return !IsCombiningMark(category) && category != QChar::Other_Control &&
           category != QChar::Other_Format && category != QChar::Other_NotAssigned &&
           category != QChar::Other_Surrogate;
}

}  // namespace

// "e", a combining acute and "x" give 2: the accent joins the "e". An accent at the very start
// counts by itself, and so does a second one after it, since a mark is no base.
int PlayerNameRules::TextElementCount(const QString& value) {
    int count = 0;
    bool afterBase = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A pair is one character; a lone surrogate is of the surrogate category, which is no base.
        char32_t character = value[i].unicode();
        if (value[i].isHighSurrogate() && i + 1 < value.size() && value[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(value[i], value[i + 1]);
            ++i;
        }
        const QChar::Category category = QChar::category(character);
        // afterBase stays true here, so that several marks can join one base.
        if (IsCombiningMark(category) && afterBase) continue;
        ++count;
        afterBase = IsBase(category);
    }
    return count;
}

bool PlayerNameRules::IsAllowedCharacter(QChar unit) {
    if (unit == ' ' || unit == '#') return true;
    switch (unit.category()) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Number_DecimalDigit:
        case QChar::Number_Letter: return true;
        default: return false;
    }
}

bool PlayerNameRules::IsValidName(const QString& value) {
    // The blank test is needed: an empty name has 0 elements and no refused character, so it would
    // pass the other two.
    return !IsBlank(value) && TextElementCount(value) <= MaxNameLength &&
           std::ranges::all_of(value, IsAllowedCharacter);
}

QString PlayerNameRules::CharacterCountText(const QString& value) {
    const int length = TextElementCount(value);
    const QString count = QString::number(length);
    // Only the count is coloured: 25 elements give a red 25 before a plain "/24".
    return (length <= MaxNameLength ? count : "<color=red>" + count + "</color>") + "/" +
           QString::number(MaxNameLength);
}

}  // namespace kestrun
