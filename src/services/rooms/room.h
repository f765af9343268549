#pragma once

#include <QString>

#include "protocol/properties.h"

namespace kestrun {

/// A player as everyone in a room sees them.
struct RoomPlayer {
    QString nickName;
    Properties properties;
    int actorNumber = 0;
};

/// A client's copy of its room. It changes only as the server says.
struct Room {
    QString name;
    int maxPlayers = 0;
    Properties properties;
    /// In order of arrival: the master client first.
    std::vector<RoomPlayer> players;
    int localActorNumber = 0;

    bool IsMasterClient() const {
        return !players.empty() && players.front().actorNumber == localActorNumber;
    }

    /// The first player who is not the local one, or null.
    const RoomPlayer* Opponent() const {
        for (const RoomPlayer& player : players) {
            if (player.actorNumber != localActorNumber) return &player;
        }
        return nullptr;
    }
};

}  // namespace kestrun
