#pragma once

#include "engine/localization.h"
#include "engine/ui/button.h"

namespace kestrun {

/// Asks for the microphone on its first frame, and can hold buttons back until the player has answered.
class MicrophoneGateUI : public Behaviour {
    Q_OBJECT
    QML_ELEMENT
    /// Entries that are gone, or no buttons, are skipped; QML nulls those that it deletes.
    Q_PROPERTY(QList<QObject*> gatedButtons READ GatedButtons WRITE SetGatedButtons)

public:
    static constexpr auto MicrophoneRequiredFallback = "Microphone is required to play";

    FIELD(bool, requestOnStart, true)
    FIELD(bool, disableButtonsWhileRequesting, false)
    FIELD(kestrun::LocalizedString, microphoneRequiredMessage, "mic.required")

    Q_INVOKABLE void RequestMicrophonePermission();
    void SetButtonsInteractable(bool interactable);
    bool IsRequesting() const { return static_cast<bool>(permissionRoutine); }

protected:
    void Start() override;

private:
    QList<QObject*> GatedButtons() const;
    void SetGatedButtons(const QList<QObject*>& buttons);

    Routine AskForPermission();
    void OnPermissionResult(bool granted);

    std::vector<QPointer<Button>> gatedButtons;
    RoutineHandle permissionRoutine;
};

}  // namespace kestrun
