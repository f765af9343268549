#pragma once

// The names that the game's clients write into a room and that the room service reads back: its own checks
// of a battle, and of the voice room beside each game room, hang on them.

namespace kestrun::rooms {

// Of the room.
inline constexpr auto MatchTypeProperty = "matchType";
inline constexpr auto StartTimeProperty = "battleStartTime";
inline constexpr auto WinnerProperty = "battleWinnerActor";

// Values of `MatchTypeProperty`.
inline constexpr auto QuickMatchType = "quick";
inline constexpr auto FriendMatchType = "friend";

// Of each player.
inline constexpr auto UidProperty = "uid";
inline constexpr auto NameProperty = "name";
inline constexpr auto ScoreProperty = "score";
inline constexpr auto AvatarIdProperty = "avatarId";
inline constexpr auto BattleRulesVersionProperty = "battleRulesVersion";

/// A game room's voice room is named by the game room's name and this.
inline constexpr auto VoiceRoomSuffix = "_voice_";

}  // namespace kestrun::rooms
