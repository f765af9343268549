#pragma once

#include "services/rooms/room.h"

namespace kestrun {

/// What the other player of a room has published of themselves, with the readers' defaults for what
/// has not arrived yet.
struct OpponentIdentity {
    QString name;
    int score = 0;
    QString avatarId;
    QString uid;
    int battleRulesVersion = 0;

    static OpponentIdentity Read(const RoomPlayer& opponent);

    /// "{name} score={score} rules={version}", for the log.
    QString Describe() const;
    /// Hands the opponent over to the battle.
    void Save() const;
};

}  // namespace kestrun
