/*
 * Loads the leaderboard and spreads it over the podium, the list and the player's own row.
 * LoadRanking redraws the kept reply or starts a chain: the statistics if wanted, then the list,
 * ending in HandleLeaderboardLoaded or HandleLeaderboardFailed. isLoading allows one chain at a
 * time, while hasLoadedThisScene tells whether the kept reply will do. List rows past the first
 * batch come from GrowGrid over the next frames; it reads cachedResponse, so both handlers stop it
 * before they touch the rows.
 */
#include "community/rankings/ranking_popup_ui.h"

#include "community/profile/profile_events.h"
#include "core/player/match_player_data.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "engine/log.h"

namespace kestrun {

void RankingPopupUI::Start() {
    // Found before LoadRanking runs below, as that shows the loading text at once.
    if (!statusText && popup) {
        if (GameObject* found = popup->FindDescendant("LeaderboardStatus")) statusText = found->Get<Label>();
    }
    BannerAdPopupBlocker::EnsureOn(popup);
    if (hidePopupOnStart) SetActive(popup, false);
    // Skips a button that is not set and keeps each connection for OnDestroy to cut.
    const auto bind = [this](Button* button, void (RankingPopupUI::*operation)()) {
        if (button) bindings.push_back(connect(button, &Button::Clicked, this, operation));
    };
    bind(openPopupButton, &RankingPopupUI::OpenPopup);
    bind(closePopupButton, &RankingPopupUI::ClosePopup);
    bind(secondClosePopupButton, &RankingPopupUI::ClosePopup);
    LoadRanking();
}

void RankingPopupUI::OnEnable() {
    // The server learns a new name or picture with the statistics that the next load sends first.
    const auto stale = [this] { hasLoadedThisScene = false; };
    ListenWhileEnabled(&ProfileEvents::Instance(), &ProfileEvents::PlayerNameChanged, stale);
    ListenWhileEnabled(&ProfileEvents::Instance(), &ProfileEvents::AvatarChanged, stale);
}

void RankingPopupUI::OnDestroy() {
    // The exchange empties the member first, so no connection is cut twice.
    for (const auto& binding : std::exchange(bindings, {})) disconnect(binding);
}

void RankingPopupUI::OpenPopup() {
    BannerAdPopupBlocker::Begin(popup);
    SetActive(popup, true);
    // The server may be back since the last try, or the list older than others' changes.
    if (hasLoadedThisScene && App().time.real - loadedAt >= reloadAfterSeconds) hasLoadedThisScene = false;
    if (!hasLoadedThisScene) LoadRanking();
}

void RankingPopupUI::ClosePopup() {
    BannerAdPopupBlocker::End(popup);
    // Without a popup this hides the object that the component sits on.
    SetActive(popup ? popup.data() : &Object(), false);
}

void RankingPopupUI::LoadRanking() {
    if (isLoading) return;
    if (hasLoadedThisScene) {
        if (cachedResponse) HandleLeaderboardLoaded(*cachedResponse);
        return;
    }
    // Only the two handlers clear this, so each path from here has to end in one of them, or no
    // later load could start.
    isLoading = true;
    HideAllRows();
    ShowStatus("leaderboard.loading");
    if (!submitScoreBeforeLoad) return LoadLeaderboard();
    // Either way the leaderboard follows.
    LeaderboardApiClient::SubmitCurrentPlayerStats(
        {this, [this] { LoadLeaderboard(); }}, {this, [this](const QString&) { LoadLeaderboard(); }}, true);
}

void RankingPopupUI::LoadLeaderboard() {
    LeaderboardApiClient::LoadLeaderboard(
        leaderboardLimit,
        {this,
         [this](const LeaderboardResponse& reply) {
             // Stamped here and not in the handler, which also redraws the kept reply: a redraw
             // must not make an old list look fresh.
             loadedAt = App().time.real;
             HandleLeaderboardLoaded(reply);
         }},
        {this, [this](const QString& error) { HandleLeaderboardFailed(error); }});
}

void RankingPopupUI::HandleLeaderboardLoaded(const LeaderboardResponse& reply) {
    // The reply may be the kept one itself.
    const LeaderboardResponse shown = reply;
    cachedResponse = shown;
    isLoading = false;
    const auto& top = shown.top;
    // An empty list may be a server that has just begun again: the next opening asks once more.
    hasLoadedThisScene = !top.empty();
    ShowStatus(top.empty() ? "leaderboard.empty" : QString());
    Log("[Leaderboard] Ranking popup loaded. Top count: " + QString::number(top.size()));

    // A place past the end gives no entry, and Show then hides the row: a list of two leaves the
    // third podium place hidden.
    const auto entry = [&top](std::size_t i) {
        return i < top.size() ? std::optional(top[i]) : std::nullopt;
    };
    for (std::size_t i = 0; RankingItemUI * podium : {top1Item.data(), top2Item.data(), top3Item.data()}) {
        if (podium) podium->Show(entry(i), avatarDatabase, rankConfig);
        ++i;
    }

    gridGrowth.Stop();
    // With 100 entries GridCount is 97. An empty grid gets 10 rows now and the other 87 over nine
    // frames, the last adding 7. A grid that already has 97 rows is refilled here in one go.
    ShowGridRows(0);
    if (std::ssize(gridItems.Items()) < GridCount()) gridGrowth = StartRoutine(GrowGrid());

    if (!myRankingItem) return;
    std::optional<RankingEntryData> mine = shown.me;
    // When the reply names no own entry, the player is looked up in the top list by uid. If that
    // fails too, Show hides the own row.
    if (!mine) {
        const QString uid = MatchPlayerData::PlayerUid();
        const auto found = std::ranges::find(top, uid, &RankingEntryData::player_uid);
        if (found != top.end()) mine = *found;
    }
    myRankingItem->Show(mine, avatarDatabase, rankConfig);
}

qsizetype RankingPopupUI::GridCount() const {
    const qsizetype rows = cachedResponse ? std::ssize(cachedResponse->top) : 0;
    // Zero without a template or parent also keeps GrowGrid from waiting forever for rows that
    // EnsureCount cannot make. A reply of two entries gives max(0, -1) = 0.
    return gridItemPrefab && gridRoot ? std::max<qsizetype>(0, rows - 3) : 0;
}

void RankingPopupUI::ShowGridRows(qsizetype from) {
    const qsizetype count = GridCount();
    gridItems.EnsureCount(gridItemPrefab, gridRoot, std::min(count, from + RowsPerFrame));
    const auto& rows = gridItems.Items();
    // Runs over the rows that exist and not over the entries, so that rows left from a longer list
    // are hidden.
    for (auto i = static_cast<std::size_t>(from); i < rows.size(); ++i) {
        if (!rows[i]) continue;
        if (static_cast<qsizetype>(i) < count) {
            // The podium has the first three, so list row 0 shows top[3], which is place 4.
            rows[i]->Show(cachedResponse->top[i + 3], avatarDatabase, rankConfig);
        } else {
            rows[i]->Hide();
        }
    }
}

Routine RankingPopupUI::GrowGrid() {
    while (std::ssize(gridItems.Items()) < GridCount()) {
        // Waits first, because HandleLeaderboardLoaded has already made this frame's batch.
        co_await NextFrame();
        // Starting at the present size leaves the rows already drawn alone.
        ShowGridRows(std::ssize(gridItems.Items()));
    }
}

void RankingPopupUI::HandleLeaderboardFailed(const QString& error) {
    // Growth left running would add visible rows next to the failure text.
    gridGrowth.Stop();
    isLoading = false;
    HideAllRows();
    ShowStatus("leaderboard.failed");
    LogWarning("[Leaderboard] Ranking popup failed: " + error);
}

void RankingPopupUI::ShowStatus(const QString& key) {
    if (!statusText) return;
    statusText->SetActive(!key.isEmpty());
    if (!key.isEmpty()) statusText->SetTextKey(key);
}

void RankingPopupUI::HideAllRows() {
    for (RankingItemUI* row : {top1Item.data(), top2Item.data(), top3Item.data(), myRankingItem.data()})
        Hide(row);
    gridItems.HideAll();
}

}  // namespace kestrun
