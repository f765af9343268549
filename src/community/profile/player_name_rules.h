#pragma once

#include <QString>

namespace kestrun {

/// What a player may call themselves: letters of any script in the Basic Multilingual Plane, their
/// marks, digits, spaces and '#', at most 24 text elements.
class PlayerNameRules {
public:
    static constexpr int MaxNameLength = 24;

    /// A base character with the combining marks that follow it counts once.
    static int TextElementCount(const QString& value);
    /// Of one 16-bit unit: a surrogate never is.
    static bool IsAllowedCharacter(QChar unit);
    /// Not blank, not too long, nothing refused.
    static bool IsValidName(const QString& value);
    /// "n/24", as rich text with the count in red past the limit.
    static QString CharacterCountText(const QString& value);
};

}  // namespace kestrun
