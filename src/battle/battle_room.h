#pragma once

#include "battle/rules/bark_message.h"
#include "protocol/realtime/room_properties.h"
#include "services/rooms/room_client.h"

namespace kestrun {

/// What a battle reads from its room and writes to it. Outside a room every read finds nothing and every
/// write is skipped.
class BattleRoom {
public:
    static constexpr std::uint8_t BarkEventCode = 31;
    static constexpr auto StartServerTimeProperty = rooms::StartTimeProperty;
    static constexpr auto BattleWinnerActorProperty = rooms::WinnerProperty;
    static constexpr int NoWinnerActor = 0;
    /// How long a client that is not the master waits for the master to act, in the lobby for the battle
    /// to load and in the battle for its start, before it counts the master as gone and goes back to the
    /// lobby.
    static constexpr float MaxWaitForMasterSeconds = 18;
    /// Said then, and whenever a room stops answering a request.
    static constexpr auto RoomNotRespondingFallback = "Room not responding";

    explicit BattleRoom(RoomClient& client) : client(client) {}

    const Room* Current() const { return client.CurrentRoom(); }
    bool IsMasterClient() const { return client.IsMasterClient(); }
    std::int32_t ServerTime() const { return client.ServerTime(); }
    bool IsLocalActor(int actorNumber) const;

    void CloseCurrentRoomForGameplay();

    /// Only a 32-bit integer counts.
    static std::optional<std::int32_t> FindStartTime(const Properties& properties);
    std::optional<std::int32_t> StoredStartTime() const;
    /// The master's: the start, `countdownSeconds` from now, goes out with no winner yet.
    std::int32_t PublishStartTime(float countdownSeconds);
    /// The master's, for a room whose start was written without a winner.
    void EnsurePhotonBattleResultProperty();

    /// Any integer width, and never `NoWinnerActor`.
    static std::optional<int> TryGetActorNumber(const Properties& properties);
    std::optional<int> StoredWinner() const;
    /// `NoWinnerActor` when nobody can be named.
    int GetWinnerActorNumber(bool didWin, int opponentActorNumberOverride) const;
    /// Once the room holds a winner, only the first write against `NoWinnerActor` is taken. False when
    /// nothing could be sent.
    bool RequestWinner(int winnerActorNumber);

    /// Unreliably, to the other player, at most once in `interval` real seconds.
    void SendBarkData(BarkMessage bark, double now, float interval);

    /// Never against a bot that the lobby handed over. Else the room's match type decides, or without a room
    /// the one the lobby stored: so a friend battle whose room was lost on the way here is still one.
    bool IsFriendMatch() const;
    /// The short battle only when every player of the room runs rules that know it.
    float GetBattleDurationForCurrentMatch(float battleDurationSeconds,
                                           float newVersionBattleDurationSeconds) const;

private:
    RoomClient& client;
    double nextSendTime = 0;
};

}  // namespace kestrun
