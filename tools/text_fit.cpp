#include "text_fit.h"

#include <QFontMetricsF>
#include <QTextDocumentFragment>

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
    return {};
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
