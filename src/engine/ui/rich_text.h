#pragma once

#include <QString>

namespace kestrun {

/// Rich text knows two tags: `<color=#RRGGBB>…</color>`, and `<sprite name="…">` for a drawing of
/// assets/art/inline. Everything else is escaped, so no text can make Qt load a file or an address.
QString RichTextToStyledText(const QString& text, int fontSize);

}  // namespace kestrun
