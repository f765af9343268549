#pragma once

#include <QString>

namespace kestrun {

/// How the profile card writes its numbers, whatever the server sends.
class ProfileTexts {
public:
    /// For what is not known (yet).
    static constexpr auto EmptyValue = "---";

    /// "#7"; the placeholder for an unranked player.
    static QString LeaderboardRankText(int rank);
    /// Never below 0.
    static QString ScoreText(int score);
    /// "1 day", else "n days" with n at least 0, in the selected language.
    static QString AccountAgeText(int days);
    /// `translated` filled with `argument`; the fallback filled instead when the translation is no
    /// valid format.
    static QString FormatTranslated(const QString& translated, const QString& fallback,
                                    const QString& argument);
};

}  // namespace kestrun
