/*
 * Holds a bot's data for a match, put in order once by the full constructor and then only read
 * through getters.
 */
#pragma once

#include <QString>

#include <algorithm>

#include "core/player/avatar_database.h"
#include "engine/text.h"

namespace kestrun {

/// The opponent that the server picks when a quick match finds nobody.
class BotOpponentProfile {
public:
    static constexpr int DefaultStrength = 5;

    // The initialisers read the parameters, not the members of the same name. A strength of 0 or
    // -4 becomes 1 and a blank avatar id becomes FirstAvatarId, but the score is kept as given.
    BotOpponentProfile(QString botUid, QString botName, int score, const QString& avatarId, int strength)
        : botUid(std::move(botUid)),
          botName(std::move(botName)),
          score(score),
          avatarId(OrIfBlank(avatarId, FirstAvatarId)),
          strength(std::max(1, strength)) {}

    // Leaves BotUid empty.
    BotOpponentProfile(QString botName, int score)
        : BotOpponentProfile({}, std::move(botName), score, FirstAvatarId, DefaultStrength) {}

    QString BotUid() const { return botUid; }
    QString BotName() const { return botName; }
    int Score() const { return score; }
    QString AvatarId() const { return avatarId; }
    int Strength() const { return strength; }

private:
    QString botUid;
    QString botName;
    int score;
    QString avatarId;
    int strength;
};

}  // namespace kestrun
