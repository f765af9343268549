#pragma once

#include <QString>

#include <optional>

namespace kestrun {

/// Without angle brackets, so that a name can neither open nor close a tag; then masked.
QString FilterAnnouncedName(const QString& name, const QString& fallback);

/// "<color=...>name</color>"; white for a blank colour.
QString HighlightName(const QString& name, const QString& colour);

/// Puts both highlighted names in, in one pass, so that a name holding "{loser}" stays as it is.
QString FormatAnnouncementMessage(const QString& messageTemplate, const QString& winner, const QString& loser,
                                  const QString& winnerColour, const QString& loserColour);

/// The current locale's text for an entry of the table "Table". Our tables have no numeric entries, so a
/// key that is a number finds nothing.
std::optional<QString> TryGetLocalizedTemplate(const QString& key);

/// A text shown as its sender made it: masked, and with no tag but the colour tag.
QString SanitizeSentAnnouncement(const QString& text);

}  // namespace kestrun
