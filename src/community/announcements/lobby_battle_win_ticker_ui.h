#pragma once

#include "community/announcements/battle_win_announcement.h"
#include "engine/ui/label.h"

namespace kestrun {

/// The lobby's banner that scrolls the received battle wins across, one after another.
class LobbyBattleWinTickerUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(kestrun::GameObject, panelRoot)
    REFERENCE(kestrun::Label, messageText)
    REFERENCE(kestrun::GameObject, textMover)
    /// Hides by turning the banner transparent rather than inactive.
    FIELD(bool, hideWithCanvasGroup, true)
    REFERENCE(kestrun::GameObject, clipFrame)
    FIELD(bool, clipTextToFrame, true)
    FIELD(bool, autoAddRectMask, true)
    FIELD(float, scrollSpeed, 150)
    FIELD(float, sidePadding, 40)
    FIELD(float, minMessageSeconds, 5)
    FIELD(float, gapSeconds, 0.15f)

    bool IsPlaying() const { return static_cast<bool>(playRoutine); }
    /// Seconds that an announcement of this text would take.
    float MessageDuration(float frameWidth, float textWidth, float moverWidth) const;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ResolveReferences();
    void StartPlayingIfNeeded();
    void HandleAnnouncementsEnabledChanged(bool enabled);
    Routine PlayQueue();
    Routine PlayAnnouncement(QString message);
    float GetPanelWidth() const;
    bool HidesByTransparency() const;
    void ShowPanel();
    void HidePanel();

    RoutineHandle playRoutine;
    QVector2D originalTextPosition;
    bool hasOriginalTextPosition = false;
    std::optional<BattleWinAnnouncement> currentAnnouncement;
};

}  // namespace kestrun
