/*
 * Walks the tags of a text from left to right and builds Qt styled text, escaping whatever lies
 * between them. `done` marks how far the source has been taken over.
 */
#include "engine/ui/rich_text.h"

#include <QColor>
#include <QFile>
#include <QRegularExpression>

namespace kestrun {
namespace {

// Escaping comes first, or the entities and line breaks added here would be escaped too.
QString EscapeStyledText(const QString& text) {
    // Styled text would fold a run of white space into one.
    return text.toHtmlEscaped().replace("  ", " &nbsp;").replace('\n', "<br>");
}

}  // namespace

QString RichTextToStyledText(const QString& text, int fontSize) {
    static const QRegularExpression tags(R"re(<color=(#?\w+)>|</color>|<sprite name="(\w+)">)re");

    QString styled;
    qsizetype done = 0;
    int openColors = 0;
    for (const QRegularExpressionMatch& tag : tags.globalMatch(text)) {
        const QString sprite = ":/art/inline/" + tag.captured(2) + ".svg";
        QString replacement;
        if (const QColor color = QColor::fromString(tag.captured(1)); color.isValid()) {
            replacement = "<font color=\"" + color.name() + "\">";
            ++openColors;
        } else if (tag.captured() == "</color>" && openColors > 0) {
            replacement = "</font>";
            --openColors;
        } else if (tag.hasCaptured(2) && QFile::exists(sprite)) {
            // A font size of 40 gives a picture 50 wide and high.
            replacement = QString(R"(<img src="qrc%1" width="%2" height="%2" align="middle">)")
                              .arg(sprite)
                              .arg(fontSize * 5 / 4);
        } else {
            // `done` stays where it was, so the rejected tag joins the next escaped stretch and
            // shows as typed.
            continue;
        }
        styled += EscapeStyledText(text.mid(done, tag.capturedStart() - done)) + replacement;
        done = tag.capturedEnd();
    }
    return styled + EscapeStyledText(text.mid(done));
}

}  // namespace kestrun
