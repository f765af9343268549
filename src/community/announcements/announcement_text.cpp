/*
 * Builds the text of an announcement and cleans what comes from players. Names lose their angle
 * brackets before they are put between colour tags, and a message that arrives as finished text
 * has its tags cut down to the colour ones. The functions keep no state, so sender and receiver
 * can use the same ones.
 */
#include "community/announcements/announcement_text.h"

#include <QRegularExpression>

#include "core/player/match_player_data.h"
#include "core/text/chat_bad_words_filter.h"
#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {

QString FilterAnnouncedName(const QString& name, const QString& fallback) {
    QString bare = name;
    bare.remove('<').remove('>');
    // The blank check comes last, so the fallback also replaces a name that the steps before it
    // leave blank.
    return OrIfBlank(MatchPlayerData::FilterPlayerName(bare), fallback);
}

QString HighlightName(const QString& name, const QString& colour) {
    QString bare = name;
    bare.remove('<').remove('>');
    return "<color=" + OrIfBlank(colour, "#FFFFFF") + ">" + bare + "</color>";
}

QString FormatAnnouncementMessage(const QString& messageTemplate, const QString& winner, const QString& loser,
                                  const QString& winnerColour, const QString& loserColour) {
    static const QString WinnerMark = "{winner}";
    static const QString LoserMark = "{loser}";
    QString message;
    // Walks the template only, never the text put in. For "{winner} beat {loser}" it jumps 8
    // characters past the first mark, copies " beat " one by one, then jumps 7. An unknown mark
    // such as "{x}" is copied as plain text.
    for (qsizetype i = 0; i < messageTemplate.size();) {
        const QStringView rest = QStringView(messageTemplate).mid(i);
        if (rest.startsWith(WinnerMark)) {
            message += HighlightName(winner, winnerColour);
            i += WinnerMark.size();
        } else if (rest.startsWith(LoserMark)) {
            message += HighlightName(loser, loserColour);
            i += LoserMark.size();
        } else {
            message += messageTemplate[i++];
        }
    }
    return message;
}

std::optional<QString> TryGetLocalizedTemplate(const QString& key) {
    if (IsBlank(key)) return std::nullopt;
    const QString text = App().localization.Find({.entry = key, .table = "Table"});
    // A blank text counts as missing, so callers need to handle only one kind of failure.
    if (IsBlank(text)) return std::nullopt;
    return text;
}

QString SanitizeSentAnnouncement(const QString& text) {
    static const QRegularExpression ColourTag(R"(<color=[^<>]*>|</color>)");
    QString kept;
    qsizetype from = 0;
    // Copies the stretch between two colour tags without its brackets:
    // "<b><color=red>A</color></b>" becomes "b<color=red>A</color>/b".
    const auto keepBare = [&](qsizetype to) {
        QString part = text.mid(from, to - from);
        kept += part.remove('<').remove('>');
    };
    for (auto match = ColourTag.globalMatch(text); match.hasNext();) {
        const auto tag = match.next();
        keepBare(tag.capturedStart());
        kept += tag.captured();
        from = tag.capturedEnd();
    }
    // The stretch after the last tag, or the whole text when there is no colour tag.
    keepBare(text.size());
    return ChatBadWordsFilter::Mask(kept);
}

}  // namespace kestrun
