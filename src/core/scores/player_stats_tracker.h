#pragma once

#include "engine/single_instance.h"

namespace kestrun {

/// Counts the time played and the matches, and sends them to the server: every minute, after a match and
/// when the game is paused.
class PlayerStatsTracker : public Behaviour, public SingleInstance<PlayerStatsTracker> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "Player Stats Tracker";

    static constexpr auto OnlineSecondsKey = "PlayerOnlineSeconds";
    static constexpr auto PvpMatchesKey = "PlayerPvpMatches";
    static constexpr auto FriendMatchesKey = "PlayerFriendMatches";

    FIELD(float, saveInterval, 10)
    FIELD(float, submitInterval, 60)

    static int TotalOnlineSeconds() { return Count(OnlineSecondsKey); }
    /// Bot matches included.
    static int PvpMatches() { return Count(PvpMatchesKey); }
    static int FriendMatches() { return Count(FriendMatchesKey); }

    static void RegisterPvpMatchPlayed() { RegisterMatch(PvpMatchesKey); }
    static void RegisterFriendMatchPlayed() { RegisterMatch(FriendMatchesKey); }
    /// Skipped while an earlier one is in flight; the next one carries the totals anyway.
    static void SubmitStatsNow() { EnsureInstance().SubmitStats(); }

protected:
    void Awake() override { ClaimInstanceForRun(); }
    void Update() override;
    void OnApplicationPause(bool isPaused) override;
    void OnApplicationQuit() override { FlushAndSave(); }

private:
    static int Count(const char* key);
    static void AddInt(const char* key, int amount);
    static void RegisterMatch(const char* key);

    void MoveWholeSeconds();
    void FlushAndSave();
    void SubmitStats();

    float wholeSecondBuffer = 0;
    float saveTimer = 0;
    float submitTimer = 0;
    bool isSubmitting = false;
};

}  // namespace kestrun
