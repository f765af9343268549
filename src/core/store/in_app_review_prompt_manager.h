#pragma once

#include "engine/single_instance.h"

namespace kestrun {

/// Once the player has played enough matches, asks the store for its rating prompt a moment after the
/// lobby is entered, at most once per installation.
class InAppReviewPromptManager : public Behaviour, public SingleInstance<InAppReviewPromptManager> {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto ObjectName = "In-App Review Prompt Manager";
    static constexpr auto AttemptedKey = "Kestrun.InAppReview.Attempted";

    FIELD(QString, lobbySceneName, "Sanh")
    FIELD(int, requiredMatches, 5)
    FIELD(float, promptDelayAfterLobbySeconds, 2)
    FIELD(bool, onlyPromptOnce, true)

    RoutineHandle promptRoutine;
    bool isPrompting = false;

protected:
    void Awake() override { ClaimInstanceForRun(); }
    void OnEnable() override;
    void OnDisable() override { promptRoutine.Stop(); }

private:
    bool IsPromptDue() const;
    void TrySchedulePrompt(const QString& scene);
    Routine DelayedPrompt();
    Routine RunReviewFlow();
};

}  // namespace kestrun
