/*
 * Turns the server's figures into the card's strings, with negative scores and ages raised to 0
 * and ranks below 1 replaced by the placeholder.
 */
#include "community/profile/profile_texts.h"

#include "core/text/composite_format.h"
#include "core/text/kestrun_localized_text.h"

namespace kestrun {

QString ProfileTexts::LeaderboardRankText(int rank) {
    return rank <= 0 ? EmptyValue : "#" + QString::number(rank);
}

QString ProfileTexts::ScoreText(int score) {
    return QString::number(std::max(0, score));
}

QString ProfileTexts::AccountAgeText(int days) {
    // One day has a text of its own; 0 and -3 both go on to give "0 days".
    if (days == 1) return KestrunLocalizedText::Get("profile.account_age_day", "1 day");
    constexpr auto Fallback = "{0} days";
    return FormatTranslated(KestrunLocalizedText::Get("profile.account_age_days", Fallback), Fallback,
                            QString::number(std::max(0, days)));
}

QString ProfileTexts::FormatTranslated(const QString& translated, const QString& fallback,
                                       const QString& argument) {
    // Tries the translation, then the filled fallback, then the fallback as written.
    return FormatComposite(translated, argument)
        .value_or(FormatComposite(fallback, argument).value_or(fallback));
}

}  // namespace kestrun
