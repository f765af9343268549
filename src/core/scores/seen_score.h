#pragma once

namespace kestrun {

/// The score that the player has seen: in the lobby, and moved by the changes that results showed. The
/// stored score can move without a result (a forfeit charged by the winner, a server that counted less
/// after the result closed), and such a change is told once, as the difference from this.
class SeenScore {
public:
    static constexpr auto PlayerScoreSeenKey = "PlayerScoreSeen";

    /// A change that a result showed, or a correction of the one it showed.
    static void SawChange(int change);
    /// How far the stored score is from the one seen, which it then is: 0 when nothing is new.
    static int TakeUnseenChange();
};

}  // namespace kestrun
