/*
 * Loads the supporters when the panel is enabled and draws them into pooled rows.
 * LoadSupportRanking redraws the kept reply or starts the one load routine, and OnDisable stops
 * that routine, so a load cut short keeps nothing new. supportRankingLoadRoutine is also the mark
 * of a running load, which is why it is emptied both when the reply arrives and when the load is
 * stopped.
 */
#include "community/rankings/support_ranking_panel.h"

#include "core/ui/banner_ad_popup_blocker.h"
#include "engine/log.h"
#include "engine/net/json_request.h"

namespace kestrun {

QString SupportRankingPanel::GetSupportUsdText(const SupportRankingEntry* entry) {
    if (entry && !IsBlank(entry->support_usd_text)) return entry->support_usd_text;
    // Written by hand, not by the locale: a point and no grouping in every language.
    return "$" + QString::number(std::max(0.0, entry ? entry->support_usd : 0.0), 'f', 2);
}

void SupportRankingPanel::Open() {
    Object().SetActive(true);
}

void SupportRankingPanel::OnEnable() {
    // Paired with End in OnDisable, so the two stay matched however the panel is shown or hidden.
    BannerAdPopupBlocker::Begin(&Object());
    LoadSupportRanking(false);
}

void SupportRankingPanel::OnDisable() {
    BannerAdPopupBlocker::End(&Object());
    StopSupportRankingLoad();
}

void SupportRankingPanel::LoadSupportRanking(bool forceReload) {
    // This switch holds back forced reloads too.
    if (!loadSupportRankingOnOpen) return;
    if (!forceReload && hasLoadedSupportRanking && cachedSupportLeaderboard) {
        return ShowSupportRanking(cachedSupportLeaderboard->top);
    }
    // A forced reload during a load starts no second one; the running one will bring the list.
    if (!supportRankingLoadRoutine) supportRankingLoadRoutine = StartRoutine(LoadSupportRankingRoutine());
}

void SupportRankingPanel::StopSupportRankingLoad() {
    supportRankingLoadRoutine.Stop();
    supportRankingLoadRoutine = {};
}

Routine SupportRankingPanel::LoadSupportRankingRoutine() {
    // The old rows go before the request, so a failed reload leaves the list empty.
    rows.HideAll();
    // A limit of 0 asks for 1 and one of 900 asks for 500.
    const int limit = std::clamp(supportRankingLimit, 1, MaxLimit);
    JsonRequest<SupportLeaderboardResponse> request(
        BuildUrl("support_leaderboard.php") + "?limit=" + QString::number(limit), requestTimeoutSeconds);
    co_await request.Wait();
    // Emptied before the checks, so that each early exit below leaves the panel free to load
    // again.
    supportRankingLoadRoutine = {};

    if (!request.error.isEmpty()) {
        LogWarning("[Supporters] Load failed: " + request.error);
        co_return;
    }
    // Only logged: the next check decides whether there is a record to use.
    if (!request.parseError.isEmpty()) LogWarning("[Supporters] Reply unreadable: " + request.parseError);
    if (!request.record || request.record->status != "ok") {
        LogWarning("[Supporters] Reply rejected: " + request.body);
        co_return;
    }
    // Replaced only by an accepted reply, so a failure keeps the former list for the next opening.
    cachedSupportLeaderboard = std::move(request.record);
    hasLoadedSupportRanking = true;
    ShowSupportRanking(cachedSupportLeaderboard->top);
}

void SupportRankingPanel::ShowSupportRanking(const std::vector<SupportRankingEntry>& entries) {
    rows.EnsureCount(supportRankingItemPrefab, supportRankingGridRoot, std::ssize(entries));
    for (std::size_t i = 0; i < rows.Items().size(); ++i) {
        RankingItemUI* row = rows.Items()[i];
        if (!row) continue;
        if (i >= entries.size()) {
            row->Hide();
            continue;
        }
        const SupportRankingEntry& entry = entries[i];
        // Recast as a ranking entry to share the common row. With is_bot at 0, a tap opens the
        // supporter's profile.
        const RankingEntryData data{.rank = entry.rank,
                                    .player_uid = entry.player_uid,
                                    .player_name = entry.player_name,
                                    .avatar_id = entry.avatar_id,
                                    .score = entry.score,
                                    .band = entry.band,
                                    .is_bot = 0};
        row->Show(data, avatarDatabase, rankConfig, GetSupportUsdText(&entry));
    }
}

}  // namespace kestrun
