#pragma once

#include "core/player/bot_opponent_profile.h"
#include "engine/callback.h"
#include "engine/single_instance.h"
#include "protocol/api/scores.h"
#include "services/server_address.h"

namespace kestrun {

using RankingEntryData = api::RankingEntryData<QString>;
using LeaderboardResponse = api::LeaderboardResponse<QString>;

/// The one client of the score endpoints. Each call sends its request at once, from what is stored at that
/// moment, and ends with exactly one of its callbacks. Replies bring the banned flag and the server's score.
class LeaderboardApiClient : public Behaviour, public SingleInstance<LeaderboardApiClient> {
    Q_OBJECT
    QML_ELEMENT

public:
    using OnFailed = Callback<QString>;

    static constexpr auto ObjectName = "Leaderboard API Client";
    static QString DefaultBaseUrl() { return ServerAddress::ApiBase(); }

    FIELD(QString, apiBaseUrl, DefaultBaseUrl())
    FIELD(int, requestTimeoutSeconds, 12)

    static bool IsCurrentPlayerBanned();

    // These two succeed with the stored score, as the reply has left it.
    static void SubmitCurrentPlayerScoreDelta(int scoreDelta, const Callback<int>& onSuccess = {},
                                              const OnFailed& onFailed = {});
    static void SubmitMatchResult(int localScoreDelta, const QString& opponentPlayerUid,
                                  int opponentScoreDelta, int opponentScoreAfter, const QString& opponentName,
                                  const QString& opponentAvatarId, const Callback<int>& onSuccess = {},
                                  const OnFailed& onFailed = {});

    static void SubmitCurrentPlayerStats(const Callback<>& onSuccess, const OnFailed& onFailed,
                                         bool syncScoreFromServer);
    static void SubmitCurrentPlayerScore(const Callback<>& onSuccess = {}, const OnFailed& onFailed = {});

    /// Tries once more without the player's id, so that the top places can still show.
    static void LoadLeaderboard(int limit, const Callback<LeaderboardResponse>& onSuccess,
                                const OnFailed& onFailed);

    static void LoadBotOpponent(const Callback<BotOpponentProfile>& onSuccess, const OnFailed& onFailed);
    /// `scoreChange` is the bot's change that the result shows.
    static void SubmitBotScore(const QString& botUid, int score, int scoreChange = 0);

signals:
    /// A score change that the server answered, with how far it moved the score and why not further.
    void ScoreChangeAnswered(int asked, int applied, const QString& why);
    /// The same for the opponent of a match result or a bot battle, whose change its result shows.
    void OpponentScoreChangeAnswered(int asked, int applied, const QString& why);
    /// The server's score of the player has been stored.
    void ServerScoreTaken();

protected:
    void Awake() override { ClaimInstanceForRun(); }
};

}  // namespace kestrun
