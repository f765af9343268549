/*
 * Decides each frame whether the battle's hint panel is visible and which text it carries, with
 * the silence warning taking precedence over the playing hint.
 */
#include "battle/microphone_notice.h"

namespace kestrun {

bool MicrophoneNotice::ShowsSilence() const {
    return detector && detector->SecondsWithoutSound() >= silentSeconds;
}

void MicrophoneNotice::Update() {
    const bool counting = countdown && countdown->IsActive();
    const bool silent = ShowsSilence() && (counting || (detector && detector->IsListening()));
    if (messageText) messageText->SetTextKey(silent ? silentKey : hintKey);
    SetActive(panel, counting || silent);
}

}  // namespace kestrun
