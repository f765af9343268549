#pragma once

#include "protocol/api/players.h"
#include "protocol/api/scores.h"
#include "server/store/database.h"

namespace kestrun {

/// Everyone on the leaderboard. Equal scores share a rank.
class Players {
public:
    // The most that one battle can give and take.
    static constexpr int MaxGain = 20;
    static constexpr int MaxLoss = 60;

    struct Identity {
        std::string uid;
        std::string name;
        std::string avatarId;
    };

    explicit Players(Database& database) : database(database) {}

    /// Adds the player unless they are known, and says whether they were new.
    bool Add(const Identity& player, UnixTime now);
    /// Adds or updates. The player's latest name is kept, whoever else holds it: the game asks before.
    void Save(const Identity& player, UnixTime now);
    /// Whether no other player holds the name, in any letter case.
    bool IsNameAvailable(const std::string& name, const std::string& uid);

    void ChangeScore(const std::string& uid, int delta);
    /// A counter never goes down.
    void RaiseStatistics(const std::string& uid, int onlineSeconds, int pvpMatches, int friendMatches);
    void CountChatMessage(const std::string& uid);
    void MarkOnline(const api::PhotonStatusPayload<>& status, UnixTime now);

    bool Exists(const std::string& uid);
    /// 0 for an unknown player.
    int Score(const std::string& uid);
    std::vector<api::RankingEntryData<>> Top(int limit);
    /// With the rank left at 0, which takes the most time to find.
    std::optional<api::RankingEntryData<>> Find(const std::string& uid);
    int RankOfScore(int score);
    std::optional<api::PlayerProfileData<>> Profile(const std::string& uid, UnixTime now);

private:
    void Rename(const Identity& player);

    Database& database;
};

}  // namespace kestrun
