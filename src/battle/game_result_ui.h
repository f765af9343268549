#pragma once

#include "core/player/rank_progression_config.h"
#include "engine/localization.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "engine/ui/slider.h"

namespace kestrun {

struct GameResultData {
    const bool DidWin;
    const QString LocalName;
    const QString OpponentName;
    const int LocalPointChange;
    const int OpponentPointChange;
    const int LocalScoreAfter;
    const int OpponentScoreAfter;
    const float LocalPowerPercent;
    const float OpponentPowerPercent;
};

/// The popup that closes a battle. It shows a result and computes nothing.
class GameResultUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(GameObject, resultPopup)
    REFERENCE(Label, resultText)
    FIELD(kestrun::LocalizedString, winText, "result.win")
    FIELD(kestrun::LocalizedString, loseText, "result.lose")
    REFERENCE(Picture, localRankImage)
    REFERENCE(Picture, opponentRankImage)
    REFERENCE(Label, localPointChangeText)
    REFERENCE(Label, opponentPointChangeText)
    REFERENCE(Label, localNameText)
    REFERENCE(Label, opponentNameText)
    REFERENCE(Label, localPowerText)
    REFERENCE(Label, opponentPowerText)
    REFERENCE(Slider, localPowerSlider)
    REFERENCE(Button, backToLobbyButton)

    /// Lets the look cheer or mourn.
    OBSERVABLE(bool, showsWin, ShowsWin, SetShowsWin, false)
    /// And colour each side's points by their sign: a friend's battle gives both nothing.
    OBSERVABLE(int, localPointChange, LocalPointChange, SetLocalPointChange, 0)
    OBSERVABLE(int, opponentPointChange, OpponentPointChange, SetOpponentPointChange, 0)

    Button* BackToLobbyButton() const { return backToLobbyButton; }

    void Show(const GameResultData& data, const RankProgressionConfig* rankConfig);
    void Hide() { SetActive(resultPopup, false); }

private:
    static QString FormatPointChange(int change);
    static void SetRankImage(Picture* image, const RankProgressionConfig* rankConfig, int score);
};

}  // namespace kestrun
