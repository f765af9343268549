#pragma once

#include "community/rankings/ranking_rows.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"

namespace kestrun {

/// The lobby's leaderboard: places 1 to 3 on the podium, a list from place 4 and the player's own row.
/// It loads once per lobby, on its first frame, so the rows are there when the popup opens.
class RankingPopupUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    /// Rows that one frame makes, so that a long list arrives without a stutter.
    static constexpr qsizetype RowsPerFrame = 10;

    REFERENCE(AvatarDatabase, avatarDatabase)
    REFERENCE(RankProgressionConfig, rankConfig)
    FIELD(int, leaderboardLimit, 100)
    /// Sends the statistics first, so that the server's score is stored before the own row arrives.
    FIELD(bool, submitScoreBeforeLoad, true)
    FIELD(bool, hidePopupOnStart, true)
    REFERENCE(GameObject, popup)
    REFERENCE(RankingItemUI, top1Item)
    REFERENCE(RankingItemUI, top2Item)
    REFERENCE(RankingItemUI, top3Item)
    REFERENCE(QQuickItem, gridRoot)
    REFERENCE(QQmlComponent, gridItemPrefab)
    REFERENCE(RankingItemUI, myRankingItem)
    REFERENCE(Button, openPopupButton)
    REFERENCE(Button, closePopupButton)
    REFERENCE(Button, secondClosePopupButton)
    /// Says that the list loads, failed or is empty; found in the popup by name when not set.
    REFERENCE(Label, statusText)
    /// An opening after so long asks again, so that others' new names and pictures show.
    FIELD(float, reloadAfterSeconds, 60)

    /// Loads, unless a load runs or one has succeeded in this scene: then it shows the kept reply again.
    /// A failed or empty load is tried again when the popup opens.
    Q_INVOKABLE void LoadRanking();
    Q_INVOKABLE void OpenPopup();
    Q_INVOKABLE void ClosePopup();
    void HandleLeaderboardLoaded(const LeaderboardResponse& reply);
    void HandleLeaderboardFailed(const QString& error);

    const std::vector<QPointer<RankingItemUI>>& GridItems() const { return gridItems.Items(); }
    bool IsLoading() const { return isLoading; }
    bool HasLoadedThisScene() const { return hasLoadedThisScene; }

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;

private:
    void LoadLeaderboard();
    qsizetype GridCount() const;
    /// Shows the list's rows from `from` on, making as many as one frame may.
    void ShowGridRows(qsizetype from);
    Routine GrowGrid();
    void HideAllRows();
    /// No key hides the status.
    void ShowStatus(const QString& key);

    RankingRows gridItems;
    RoutineHandle gridGrowth;
    bool isLoading = false;
    bool hasLoadedThisScene = false;
    double loadedAt = 0;
    std::optional<LeaderboardResponse> cachedResponse;
    std::vector<QMetaObject::Connection> bindings;
};

}  // namespace kestrun
