#pragma once

#include <QString>

namespace kestrun {

/// The server's answer to a write for our id without the key that the id is bound to, which the player
/// can do nothing about in the game: the id was taken by another copy of the game, or this one's key lost.
class PlayerKeyRefusal {
public:
    /// How the server's refusal begins.
    static constexpr auto MessageStart = "player_key:";

    /// Whether `replyBody` is that refusal; if so, the player is told in a toast, once a minute at most.
    static bool TellIfRefused(const QString& replyBody);
};

}  // namespace kestrun
