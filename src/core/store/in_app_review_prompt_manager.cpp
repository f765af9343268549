/*
 * Asks the store for a review once enough matches are played and the player is in the lobby.
 * Entering the lobby starts a delay, after which the conditions are checked again and the review
 * is requested, then launched.
 */
#include "core/store/in_app_review_prompt_manager.h"

#include "core/scores/player_stats_tracker.h"
#include "engine/log.h"
#include "services/device/app_store.h"

namespace kestrun {

void InAppReviewPromptManager::OnEnable() {
    ListenWhileEnabled(&App().scenes, &Scenes::SceneLoaded, &InAppReviewPromptManager::TrySchedulePrompt);
    // The current scene may have loaded before this was listening, so it is tried directly.
    TrySchedulePrompt(App().scenes.ActiveName());
}

bool InAppReviewPromptManager::IsPromptDue() const {
    if (isPrompting) return false;
    if (onlyPromptOnce && App().settings.GetInt(AttemptedKey, 0) == 1) return false;
    // PvP and friend matches count together, and at least 1 is needed even if the field says 0.
    return PlayerStatsTracker::PvpMatches() + PlayerStatsTracker::FriendMatches() >=
           std::max(1, requiredMatches);
}

void InAppReviewPromptManager::TrySchedulePrompt(const QString& scene) {
    if (scene.isEmpty() || scene != lobbySceneName || !IsPromptDue()) return;
    // A new lobby visit restarts the delay instead of adding a second prompt.
    promptRoutine.Stop();
    promptRoutine = StartRoutine(DelayedPrompt());
}

Routine InAppReviewPromptManager::DelayedPrompt() {
    co_await RealSeconds(std::max(0.0F, promptDelayAfterLobbySeconds));
    promptRoutine = {};
    // The player may have left the lobby during the delay.
    if (App().scenes.ActiveName() != lobbySceneName || !IsPromptDue()) co_return;
    co_await RunReviewFlow();
}

Routine InAppReviewPromptManager::RunReviewFlow() {
    // Makes IsPromptDue false while the store is being asked.
    isPrompting = true;
    // Marked before the store is asked: an attempt that then fails is not made again.
    if (onlyPromptOnce) {
        App().settings.SetInt(AttemptedKey, 1);
        App().settings.Save();
    }
    AppStore& store = App().Service<AppStore>();
    // Shared with the store's answer, which may come after this routine has been stopped.
    auto error = std::make_shared<std::optional<QString>>();
    const Callback<QString> answer{this, [error](const QString& code) { *error = code; }};
    store.RequestReviewFlow(answer);
    while (!*error) co_await NextFrame();
    // An empty string means success; no value at all means no answer yet.
    if (!(*error)->isEmpty()) {
        LogWarning("[InAppReview] Request review flow failed: " + **error);
    } else {
        // Without this reset the next loop would take the first answer for the launch's.
        error->reset();
        store.LaunchReviewFlow(answer);
        while (!*error) co_await NextFrame();
        if (!(*error)->isEmpty()) LogWarning("[InAppReview] Launch review flow failed: " + **error);
    }
    isPrompting = false;
}

}  // namespace kestrun
