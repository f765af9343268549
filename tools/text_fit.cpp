#include "text_fit.h"

#include <QFontMetricsF>
#include <QTextDocumentFragment>
#include <QTextLayout>

#include <vector>

#include "engine/game_object.h"
#include "engine/ui/label.h"
#include "engine/ui/outlined_text.h"

namespace kestrun {
namespace {

/// The names of the objects from the scene down to this one, for finding it in the QML.
QString PathOf(const QQuickItem& item) {
    QStringList names;
    for (const QQuickItem* at = &item; at; at = at->parentItem()) {
        if (const auto* object = qobject_cast<const GameObject*>(at); object && !object->Name().isEmpty())
            names.prepend(object->Name());
    }
    return names.join('/');
}

/// Canvas units per unit of the item, through every scale on the way.
double ScaleOf(const QQuickItem& item, double canvasScale) {
    return item.mapRectToScene(QRectF(0, 0, 100, 100)).width() / 100 / canvasScale;
}

QQuickItem* ChildOfClass(const QQuickItem& item, const char* className) {
    for (QQuickItem* child : item.childItems()) {
        if (child->inherits(className)) return child;
    }
    return nullptr;
}

/// What a reader never sees begin a line: closing brackets and quotes, the stops that close a sentence
/// or a clause (also the full-width ones and Myanmar's), and the marks that belong to the letter before.
bool BelongsToThePreviousLine(QStringView text) {
    static const QString ClosingStops = ".,!?:;%…‥、。，．！？：；・」』）】〕〉》｝］။၊";
    if (text.isEmpty()) return false;
    const QChar first = text[0];
    switch (first.category()) {
        case QChar::Punctuation_Close:
        case QChar::Punctuation_FinalQuote:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing: return true;
        default: break;
    }
    // A Myanmar consonant that the asat or the virama kills ends the syllable before it.
    const bool killed = text.size() > 1 && (text[1] == QChar(0x103A) || text[1] == QChar(0x1039));
    return ClosingStops.contains(first) || (first.unicode() >= 0x1000 && first.unicode() <= 0x109F && killed);
}

/// Where each line of `text` begins as Qt lays it out in the item `line`, at the size that gives as many
/// lines as the item shows: a line that is too long may have shrunk it.
std::vector<qsizetype> LineStarts(const QQuickItem& line, QString text) {
    const int lines = line.property("lineCount").toInt();
    text.replace('\n', QChar::LineSeparator);
    QFont font = line.property("font").value<QFont>();
    const int least = std::min(font.pixelSize(), line.property("minimumPixelSize").toInt());
    std::vector<qsizetype> starts;
    for (int size = font.pixelSize(); size >= std::max(1, least); --size) {
        font.setPixelSize(size);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(static_cast<QTextOption::WrapMode>(line.property("wrapMode").toInt()));
        layout.setTextOption(option);
        starts.clear();
        layout.beginLayout();
        for (QTextLine laid = layout.createLine(); laid.isValid(); laid = layout.createLine()) {
            laid.setLineWidth(line.width());
            starts.push_back(laid.textStart());
        }
        layout.endLayout();
        if (std::ssize(starts) <= lines) break;
    }
    return starts;
}

/// A line of a wrapped text that begins with what belongs to the line before, or a last line that holds
/// only a character and its stop (two, in scripts of syllables and words), as a reader would not leave it.
QString LineBreakProblem(const QQuickItem& line, const QString& text) {
    if (line.property("lineCount").toInt() < 2) return {};
    const std::vector<qsizetype> starts = LineStarts(line, text);
    const auto isWrapped = [&](qsizetype start) {
        return start > 0 && start < text.size() && text[start - 1] != '\n';
    };
    for (std::size_t i = 1; i < starts.size(); ++i) {
        if (isWrapped(starts[i]) && BelongsToThePreviousLine(QStringView(text).sliced(starts[i])))
            return QString("begins line %1 with \"%2\"").arg(i + 1).arg(text.mid(starts[i], 2));
    }
    if (starts.size() > 1 && isWrapped(starts.back())) {
        const QString rest = text.mid(starts.back()).trimmed();
        const auto letters = std::ranges::count_if(rest, [](QChar c) { return c.isLetterOrNumber(); });
        // Where each character is a syllable or a word, two are as lonely as one elsewhere.
        const bool dense =
            std::ranges::all_of(rest, [](QChar c) { return !c.isLetterOrNumber() || c.unicode() >= 0x3040; });
        if (letters >= 1 && letters <= (dense ? 2 : 1) && rest.size() > letters &&
            BelongsToThePreviousLine(QStringView(rest).sliced(rest.size() - 1)))
            return QString("leaves \"%1\" alone on its last line").arg(rest);
    }
    return {};
}

QString Problem(const Label& label, double canvasScale) {
    const double scale = ScaleOf(label, canvasScale);
    if (auto* lettering = qobject_cast<OutlinedText*>(ChildOfClass(label, "kestrun::OutlinedText"))) {
        const double size = lettering->FittedPixelSize() * scale;
        if (size < LegibleCanvasSize) return QString("shrinks to %1").arg(size, 0, 'f', 1);
        return {};
    }
    QQuickItem* line = ChildOfClass(label, "QQuickText");
    if (!line) return {};
    if (line->property("truncated").toBool()) return "is cut";
    const QFont font = line->property("font").value<QFont>();
    double size = font.pixelSize();
    // Qt shrinks a line that is too long down to its least size, and keeps to itself what it chose.
    if (line->property("minimumPixelSize").toInt() < font.pixelSize() &&
        line->property("maximumLineCount").toInt() == 1) {
        const QString plain =
            label.IsRichText() ? QTextDocumentFragment::fromHtml(label.Markup()).toPlainText() : label.Text();
        const double natural = QFontMetricsF(font).horizontalAdvance(plain);
        if (natural > line->width()) size = size * line->width() / natural;
    }
    size *= scale;
    if (size < LegibleCanvasSize) return QString("is %1 units high").arg(size, 0, 'f', 1);
    if (line->property("lineCount").toInt() > 1 &&
        line->property("contentHeight").toReal() > label.height() + 1)
        return "is taller than its box";
    QString laidOut =
        label.IsRichText() ? QTextDocumentFragment::fromHtml(label.Markup()).toPlainText() : label.Text();
    return LineBreakProblem(*line, laidOut);
}

/// Names and messages come isolated from the text around them, and are cut with an ellipsis.
bool IsPlayerText(const Label& label) {
    const QString& text = label.Text();
    return text.startsWith(QChar(0x2068)) && text.endsWith(QChar(0x2069));
}

void Collect(const QQuickItem& item, double canvasScale, QStringList& lines) {
    if (!item.isVisible() || item.opacity() <= 0) return;
    if (const auto* label = qobject_cast<const Label*>(&item);
        label && !IsPlayerText(*label) && !label->Text().trimmed().isEmpty()) {
        const QString problem = Problem(*label, canvasScale);
        if (!problem.isEmpty()) {
            lines << QString("%1 \"%2\" %3").arg(PathOf(item), label->Text().simplified(), problem);
        }
    }
    for (const QQuickItem* child : item.childItems()) Collect(*child, canvasScale, lines);
}

}  // namespace

QStringList TextsThatDoNotFit(const QQuickItem& root, double canvasScale) {
    QStringList lines;
    Collect(root, canvasScale, lines);
    return lines;
}

}  // namespace kestrun
