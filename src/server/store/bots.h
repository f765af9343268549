#pragma once

#include "protocol/api/scores.h"
#include "server/store/database.h"

namespace kestrun {

/// The opponents for a player whom nobody else is there to meet. They stand among the players, each with
/// a home score that fixes its strength and that it never strays far from, so every rank keeps its bots.
class Bots {
public:
    /// Adds those of the roster that are missing.
    explicit Bots(Database& database);

    /// One of the few nearest, at random.
    std::optional<api::BotOpponentData<>> ChooseNear(int score);
    std::optional<api::BotOpponentData<>> Find(const std::string& uid);

    /// Moves towards `score`, as far as one battle can. False when there is no such bot.
    bool MoveTowards(const std::string& uid, int score);

private:
    /// Near `score`, or the one of `uid` when it is given.
    std::optional<api::BotOpponentData<>> Choose(int score, const std::string& uid);

    Database& database;
};

}  // namespace kestrun
