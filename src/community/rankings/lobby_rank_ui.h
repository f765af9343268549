#pragma once

#include "core/player/rank_progression_config.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace kestrun {

/// The lobby's score and rank: the stored score, the current rank, the next one and the way there. Each
/// time it is enabled it redraws and asks the server for the score that counts.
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

    Q_INVOKABLE void Refresh();
    Q_INVOKABLE void SyncScoreFromServer();
    void SetScore(int score);
    static int GetCurrentScore();

    bool IsSyncingScore() const { return isSyncingScore; }

protected:
    void OnEnable() override;

private:
    bool isSyncingScore = false;
};

}  // namespace kestrun
