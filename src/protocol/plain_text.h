#pragma once

#include <string>
#include <string_view>

namespace kestrun {

/// A name or a chat message without what could make it pose as another text or run into what stands
/// around it: controls and NUL, direction marks, embeddings, overrides and isolates, zero-width spaces and
/// the other invisible format characters, and broken UTF-8. A zero-width joiner or non-joiner stays
/// between two characters of a script that joins (Arabic, Persian, the Indic scripts, Myanmar, Khmer) or
/// of an emoji, where it changes what is drawn.
std::string PlainText(std::string_view utf8);

}  // namespace kestrun
