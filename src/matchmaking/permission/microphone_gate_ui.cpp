/*
 * Asks for the microphone through the shared helper, on start or on request, and switches a set of
 * buttons off and on around the question. The handle permissionRoutine marks a question that is
 * still open.
 */
#include "matchmaking/permission/microphone_gate_ui.h"

#include "core/text/kestrun_localized_text.h"
#include "core/ui/toast_manager.h"
#include "matchmaking/permission/microphone_permission_helper.h"

namespace kestrun {

void MicrophoneGateUI::Start() {
    // With holding back turned on, the buttons go off here even if requestOnStart is false; they
    // then stay off until someone calls RequestMicrophonePermission and the player answers.
    SetButtonsInteractable(!disableButtonsWhileRequesting);
    if (requestOnStart) RequestMicrophonePermission();
}

void MicrophoneGateUI::RequestMicrophonePermission() {
    // One question at a time: a second call while the first is open changes nothing.
    if (permissionRoutine) return;
    if (disableButtonsWhileRequesting) SetButtonsInteractable(false);
    permissionRoutine = StartRoutine(AskForPermission());
}

Routine MicrophoneGateUI::AskForPermission() {
    co_await MicrophonePermissionHelper::RequestPermission(
        {this, [this](bool granted) { OnPermissionResult(granted); }});
}

void MicrophoneGateUI::OnPermissionResult(bool granted) {
    permissionRoutine = {};
    // The buttons come back after a refusal too, so the gate only holds them until there is an
    // answer.
    SetButtonsInteractable(true);
    if (!granted) {
        ToastManager::Show(
            MicrophonePermissionHelper::RefusalText(microphoneRequiredMessage, MicrophoneRequiredFallback));
    }
}

void MicrophoneGateUI::SetButtonsInteractable(bool interactable) {
    for (const QPointer<Button>& button : gatedButtons) {
        if (button) button->SetInteractable(interactable);
    }
}

QList<QObject*> MicrophoneGateUI::GatedButtons() const {
    QList<QObject*> buttons;
    for (const QPointer<Button>& button : gatedButtons) buttons.push_back(button);
    return buttons;
}

void MicrophoneGateUI::SetGatedButtons(const QList<QObject*>& buttons) {
    gatedButtons.clear();
    // An object that is not a Button becomes a null entry, which SetButtonsInteractable skips.
    for (QObject* button : buttons) gatedButtons.emplace_back(qobject_cast<Button*>(button));
}

}  // namespace kestrun
