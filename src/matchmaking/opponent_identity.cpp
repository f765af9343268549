/*
 * Copies what an opponent has published into one value, so that the log, the screen and the data
 * saved for the battle can all come from the same reading.
 */
#include "matchmaking/opponent_identity.h"

#include "core/player/match_player_data.h"

namespace kestrun {

OpponentIdentity OpponentIdentity::Read(const RoomPlayer& opponent) {
    // The order must follow the members of the struct. Swapping the avatar and the uid would still
    // compile, since both are strings.
    return {MatchPlayerData::GetName(&opponent), MatchPlayerData::GetScore(&opponent),
            MatchPlayerData::GetAvatarId(&opponent), MatchPlayerData::GetUid(&opponent),
            MatchPlayerData::GetBattleRulesVersion(&opponent)};
}

QString OpponentIdentity::Describe() const {
    // In one pass, so that a "%2" in the name stays as written.
    return QString("%1 score=%2 rules=%3")
        .arg(name, QString::number(score), QString::number(battleRulesVersion));
}

void OpponentIdentity::Save() const {
    MatchPlayerData::SaveHumanOpponent(name, score, avatarId, uid, battleRulesVersion);
}

}  // namespace kestrun
