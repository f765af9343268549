/*
 * Maps a battle's questions and actions onto the properties and events of the current room. The
 * start time and the winner live in the room's properties, where both players can read them, and
 * the class itself keeps no more than the time of the next permitted bark message.
 * PublishStartTime writes the start together with an empty winner, and RequestWinner later relies
 * on that empty value to settle competing claims.
 */
#include "battle/battle_room.h"

#include "battle/rules/battle_clock.h"
#include "core/player/match_player_data.h"
#include "core/realtime/photon_debug_log.h"

namespace kestrun {

bool BattleRoom::IsLocalActor(int actorNumber) const {
    const Room* room = Current();
    // The first comparison matters while the local player has no number yet: without it, 0 would
    // match 0 and "nobody" would pass for the local player.
    return room && room->localActorNumber != NoWinnerActor && room->localActorNumber == actorNumber;
}

void BattleRoom::CloseCurrentRoomForGameplay() {
    if (Current()) client.CloseRoom();
}

std::optional<std::int32_t> BattleRoom::FindStartTime(const Properties& properties) {
    // A missing property gives a null pointer, which get_if turns into null as well, so absence
    // and a wrong type both end as nullopt.
    const auto* start = std::get_if<std::int32_t>(properties.Find(StartServerTimeProperty));
    return start ? std::optional(*start) : std::nullopt;
}

std::optional<std::int32_t> BattleRoom::StoredStartTime() const {
    return Current() ? FindStartTime(Current()->properties) : std::nullopt;
}

std::int32_t BattleRoom::PublishStartTime(float countdownSeconds) {
    const std::int32_t start = ServerTimeAfter(ServerTime(), countdownSeconds);
    // Both go in one call, so that the new start does not appear beside the winner of an earlier
    // battle.
    client.SetRoomProperties({{StartServerTimeProperty, start}, {BattleWinnerActorProperty, NoWinnerActor}});
    return start;
}

void BattleRoom::EnsurePhotonBattleResultProperty() {
    // Current() is used without a null check, on the strength of IsMasterClient() being false
    // outside a room. A winner already present is left alone, even if it is NoWinnerActor.
    if (!IsMasterClient() || Current()->properties.Find(BattleWinnerActorProperty)) return;
    client.SetRoomProperties({{BattleWinnerActorProperty, NoWinnerActor}});
}

std::optional<int> BattleRoom::TryGetActorNumber(const Properties& properties) {
    const std::optional<int> actor = properties.FindInt(BattleWinnerActorProperty);
    // An empty optional is unequal to 0 and is passed on as empty. A stored 0 becomes empty too,
    // and a stored 2 stays 2.
    return actor == NoWinnerActor ? std::nullopt : actor;
}

std::optional<int> BattleRoom::StoredWinner() const {
    return Current() ? TryGetActorNumber(Current()->properties) : std::nullopt;
}

int BattleRoom::GetWinnerActorNumber(bool didWin, int opponentActorNumberOverride) const {
    const Room* room = Current();
    if (!room) return NoWinnerActor;
    if (didWin) return room->localActorNumber;
    // For a loss the caller's number goes before the room's list, which may no longer hold an
    // opponent who left.
    if (opponentActorNumberOverride != NoWinnerActor) return opponentActorNumberOverride;
    const RoomPlayer* opponent = room->Opponent();
    return opponent ? opponent->actorNumber : NoWinnerActor;
}

bool BattleRoom::RequestWinner(int winnerActorNumber) {
    const Room* room = Current();
    if (!room) return false;
    // This makes the write conditional. If actors 1 and 2 both claim a win while the room holds 0,
    // the first claim changes it and the second no longer finds the 0 it expects. True therefore
    // means that the request went out, not that it won.
    Properties expected;
    if (room->properties.Find(BattleWinnerActorProperty))
        expected.Set(BattleWinnerActorProperty, NoWinnerActor);
    return client.SetRoomProperties({{BattleWinnerActorProperty, winnerActorNumber}}, expected);
}

void BattleRoom::SendBarkData(BarkMessage bark, double now, float interval) {
    // Messages that come too early are dropped, not queued. With an interval of 0.1, one sent at
    // 5.0 blocks the others until 5.1.
    if (!Current() || now < nextSendTime) return;
    nextSendTime = now + interval;
    client.RaiseEvent(BarkEventCode, bark.Encode(), Delivery::Unreliable);
}

bool BattleRoom::IsFriendMatch() const {
    if (App().settings.GetInt(MatchPlayerData::MatchOpponentIsBotKey) == 1) return false;
    const Value* type = Current() ? Current()->properties.Find(MatchPlayerData::MatchTypeProperty) : nullptr;
    // A room that has the property settles the matter, even with a value of another type, which
    // compares unequal. The stored type is not consulted then.
    if (type) return *type == Value(std::string(MatchPlayerData::FriendMatchType));
    return MatchPlayerData::CurrentMatchType() == MatchPlayerData::FriendMatchType;
}

float BattleRoom::GetBattleDurationForCurrentMatch(float battleDurationSeconds,
                                                   float newVersionBattleDurationSeconds) const {
    // Stays in force without a room, or when one player's rules are older. With lengths of 60 and
    // 30, one old player gives 60 and none gives 30.
    float length = battleDurationSeconds;
    if (const Room* room = Current()) {
        const bool isLegacy = std::ranges::any_of(room->players, [](const RoomPlayer& player) {
            return MatchPlayerData::GetBattleRulesVersion(&player) <
                   MatchPlayerData::NewBattleDurationRulesVersion;
        });
        PhotonDebugLog::Log(isLegacy ? "Battle duration uses legacy 60s because at least one player is on an "
                                       "older version."
                                     : "Battle duration uses new 30s rules.");
        if (!isLegacy) length = newVersionBattleDurationSeconds;
    }
    return std::max(1.0f, length);
}

}  // namespace kestrun
