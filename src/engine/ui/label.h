#pragma once

#include "engine/ui/graphic.h"

namespace kestrun {

/// Shows its text exactly as written, unless it is switched to rich text (see rich_text.h).
class Label : public Graphic {
    Q_OBJECT
    QML_NAMED_ELEMENT(LabelBase)
    Q_PROPERTY(QString markup READ Markup NOTIFY markupChanged)

    OBSERVABLE(QString, text, Text, SetText)
    /// An entry of the string table; the text then follows the selected locale.
    OBSERVABLE(QString, textKey, TextKey, SetTextKey)
    OBSERVABLE(bool, richText, IsRichText, SetRichText, false)
    OBSERVABLE(int, fontSize, FontSize, SetFontSize, 44)

public:
    Label();

    /// What the look draws: the plain text, or the rich text as Qt's styled text.
    QString Markup() const;

signals:
    void markupChanged();

private:
    void Translate();
};

/// Skips a missing label.
inline void SetText(Label* label, const QString& text) {
    if (label) label->SetText(text);
}

}  // namespace kestrun
