/*
 * Derives the markup from text, rich text switch and font size, and refills the text from the
 * string table when the key or the locale changes.
 */
#include "engine/ui/label.h"

#include "engine/application.h"
#include "engine/ui/rich_text.h"

namespace kestrun {

Label::Label() {
    for (const auto changed : {&Label::textChanged, &Label::richTextChanged, &Label::fontSizeChanged}) {
        connect(this, changed, this, &Label::markupChanged);
    }
    connect(this, &Label::textKeyChanged, this, &Label::Translate);
    connect(&App().localization, &Localization::SelectedLocaleChanged, this, &Label::Translate);
}

QString Label::Markup() const {
    return richText ? RichTextToStyledText(text, fontSize) : text;
}

void Label::Translate() {
    // Without a key the text stays as it was set.
    if (!textKey.isEmpty()) SetText(App().localization.FindOrFallback({textKey}));
}

}  // namespace kestrun
