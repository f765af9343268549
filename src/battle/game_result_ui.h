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
    /// False for a battle whose room went away before a winner was agreed on.
    const bool Counts = true;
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
    FIELD(kestrun::LocalizedString, doesNotCountText, "result.does_not_count")
    REFERENCE(Label, noticeText)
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
    /// A battle that does not count shows why in place of the power shares.
    OBSERVABLE(bool, counts, Counts, SetCounts, true)
    /// And colour each side's points by their sign: a friend's battle gives both nothing.
    OBSERVABLE(int, localPointChange, LocalPointChange, SetLocalPointChange, 0)
    OBSERVABLE(int, opponentPointChange, OpponentPointChange, SetOpponentPointChange, 0)

    Button* BackToLobbyButton() const { return backToLobbyButton; }

    void Show(const GameResultData& data, const RankProgressionConfig* rankConfig);
    void Hide() { SetActive(resultPopup, false); }

private:
    static QString FormatPointChange(int change);

    /// The local change that this result has shown.
    int seenChange = 0;
    static void SetRankImage(Picture* image, const RankProgressionConfig* rankConfig, int score);
};

}  // namespace kestrun
