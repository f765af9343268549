#pragma once

#include <QString>

#include "core/player/bot_opponent_profile.h"
#include "protocol/realtime/room_properties.h"
#include "services/rooms/room.h"

namespace kestrun {

/// Who the player is, and whom the lobby hands over to the battle. It has no state of its own: every
/// value is read from the settings store on each call, and every write is saved at once.
class MatchPlayerData {
public:
    static constexpr auto DefaultAvatarId = FirstAvatarId;
    static constexpr auto QuickMatchType = rooms::QuickMatchType;
    static constexpr auto FriendMatchType = rooms::FriendMatchType;

    /// From this version of the rules on, a battle is the short one.
    static constexpr int NewBattleDurationRulesVersion = 2;
    /// From this one on, only the winner submits the result.
    static constexpr int WinnerAuthoritativeScoringRulesVersion = 3;
    static constexpr int CurrentBattleRulesVersion = 3;

    static constexpr auto PlayerUidKey = "PlayerUid";
    static constexpr auto PlayerKeyKey = "PlayerKey";
    static constexpr auto PlayerNameKey = "PlayerName";
    static constexpr auto PlayerAvatarIdKey = "PlayerAvatarId";
    static constexpr auto PlayerScoreKey = "PlayerScore";
    static constexpr auto PlayerBandKey = "PlayerBand";
    static constexpr auto CurrentMatchTypeKey = "CurrentMatchType";
    static constexpr auto MatchOpponentIsBotKey = "MatchOpponentIsBot";
    static constexpr auto MatchOpponentNameKey = "MatchOpponentName";
    static constexpr auto MatchOpponentScoreKey = "MatchOpponentScore";
    static constexpr auto MatchOpponentAvatarIdKey = "MatchOpponentAvatarId";
    static constexpr auto MatchOpponentUidKey = "MatchOpponentUid";
    static constexpr auto MatchOpponentBattleRulesVersionKey = "MatchOpponentBattleRulesVersion";
    static constexpr auto MatchOpponentBotUidKey = "MatchOpponentBotUid";
    static constexpr auto MatchOpponentBotStrengthKey = "MatchOpponentBotStrength";

    static constexpr auto MatchTypeProperty = rooms::MatchTypeProperty;
    static constexpr auto UidProperty = rooms::UidProperty;
    static constexpr auto NameProperty = rooms::NameProperty;
    static constexpr auto ScoreProperty = rooms::ScoreProperty;
    static constexpr auto AvatarIdProperty = rooms::AvatarIdProperty;
    static constexpr auto BattleRulesVersionProperty = rooms::BattleRulesVersionProperty;

    static QString PlayerUid() { return GetOrCreatePlayerUid(); }
    /// The name as it is shown and sent: masked again, since the word list may have grown.
    static QString PlayerName() { return FilterPlayerName(GetOrCreatePlayerName()); }
    static QString PlayerAvatarId();
    static int PlayerScore();
    static bool IsPlayerBanned();
    static QString CurrentMatchType();

    static QString GetOrCreatePlayerUid();
    /// The secret that proves the id to the server, sent with every write and never shown or logged.
    static QString PlayerKey();
    /// The name as it is stored.
    static QString GetOrCreatePlayerName();
    /// The form of every name on screen: masked, or the localized default for a blank one.
    static QString FilterPlayerName(const QString& playerName);

    static void SavePlayerName(const QString& playerName);
    static void SavePlayerAvatarId(const QString& avatarId);
    static void SavePlayerScore(int score);
    static void SavePlayerBandStatus(bool isBanned);
    static void SaveCurrentMatchType(const QString& matchType);

    /// Also makes the match a quick one. Null stands for a default bot.
    static void SaveBotOpponent(const BotOpponentProfile* bot);
    static void SaveHumanOpponent(const QString& opponentName, int opponentScore,
                                  const QString& opponentAvatarId, const QString& opponentUid,
                                  int opponentBattleRulesVersion);

    static Properties CreateLocalPlayerProperties();

    // What another player has published. A missing player has no properties.
    static QString GetUid(const RoomPlayer* player);
    static QString GetName(const RoomPlayer* player);
    static int GetScore(const RoomPlayer* player);
    static QString GetAvatarId(const RoomPlayer* player);
    static int GetBattleRulesVersion(const RoomPlayer* player);
    static bool HasMatchData(const RoomPlayer* player);

private:
    static QString GenerateDefaultPlayerName();
};

}  // namespace kestrun
