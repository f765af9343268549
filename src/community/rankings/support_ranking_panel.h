#pragma once

#include "community/rankings/ranking_rows.h"
#include "protocol/api/players.h"
#include "services/server_address.h"

namespace kestrun {

using SupportRankingEntry = api::SupportRankingEntry<QString>;
using SupportLeaderboardResponse = api::SupportLeaderboardResponse<QString>;

/// The game's supporters, each with the amount in place of the score. It sits on its popup: opening it
/// loads the ranking the first time and shows the kept one after that.
class SupportRankingPanel : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr int MaxLimit = 500;

    FIELD(QString, apiBaseUrl, ServerAddress::ApiBase())
    FIELD(int, requestTimeoutSeconds, 12)
    REFERENCE(AvatarDatabase, avatarDatabase)
    REFERENCE(RankProgressionConfig, rankConfig)
    REFERENCE(QQuickItem, supportRankingGridRoot)
    REFERENCE(QQmlComponent, supportRankingItemPrefab)
    FIELD(int, supportRankingLimit, 100)
    FIELD(bool, loadSupportRankingOnOpen, true)

    /// What a row shows for the amount: the server's own text, else dollars with two decimals.
    static QString GetSupportUsdText(const SupportRankingEntry* entry);

    /// Shows the panel, which loads as it opens.
    Q_INVOKABLE void Open();
    void LoadSupportRanking(bool forceReload);
    void StopSupportRankingLoad();

    const std::vector<QPointer<RankingItemUI>>& SupportRankingItems() const { return rows.Items(); }
    bool IsLoading() const { return static_cast<bool>(supportRankingLoadRoutine); }
    bool HasLoadedSupportRanking() const { return hasLoadedSupportRanking; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Routine LoadSupportRankingRoutine();
    void ShowSupportRanking(const std::vector<SupportRankingEntry>& entries);
    QString BuildUrl(const QString& endpoint) const { return ServerAddress::BuildUrl(apiBaseUrl, endpoint); }

    RankingRows rows;
    RoutineHandle supportRankingLoadRoutine;
    std::optional<SupportLeaderboardResponse> cachedSupportLeaderboard;
    bool hasLoadedSupportRanking = false;
};

}  // namespace kestrun
