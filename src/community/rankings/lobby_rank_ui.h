#pragma once

#include "core/player/rank_progression_config.h"
#include "engine/localization.h"
#include "engine/routine.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace kestrun {

/// The lobby's score and rank: the stored score, the current rank, the next one and the way there. Each
/// time it is enabled it redraws and asks the server for the score that counts, and again now and then,
/// since a battle that the player left can still be charged; a change that no result showed is told.
class LobbyRankUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(RankProgressionConfig, rankConfig)
    REFERENCE(Label, scoreTextPrimary)
    REFERENCE(Label, scoreTextSecondary)
    REFERENCE(Slider, rankProgressSlider)
    REFERENCE(Picture, currentRankImage)
    REFERENCE(Picture, nextRankImage)
    REFERENCE(Label, rankNameText)
    FIELD(bool, syncScoreFromServerOnEnable, true)
    /// Between two syncs while the lobby is shown; none at 0.
    FIELD(float, syncIntervalSeconds, 60)
    FIELD(kestrun::LocalizedString, unseenChangeText, "lobby.score_changed")

    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void SyncScoreFromServer();
    void SetScore(int score);
    static int GetCurrentScore();

    bool IsSyncingScore() const { return isSyncingScore; }

protected:
    void OnEnable() override;
    /// Once the scene's toasts are awake.
    void Start() override {
        hasStarted = true;
        TellUnseenScoreChange();
    }

private:
    void OnServerScoreTaken();
    void TellUnseenScoreChange();
    Routine KeepInSync();

    bool isSyncingScore = false;
    bool hasStarted = false;
};

}  // namespace kestrun
