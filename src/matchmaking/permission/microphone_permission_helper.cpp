/*
 * Asks the device for the microphone and reports the answer through a callback, and picks the text
 * to show after a refusal. The request runs as a routine that checks two local flags each frame,
 * so stopping the routine also drops the answer.
 */
#include "matchmaking/permission/microphone_permission_helper.h"

#include <memory>

#include "core/text/kestrun_localized_text.h"
#include "services/device/permissions.h"

namespace kestrun {

QString MicrophonePermissionHelper::RefusalText(const LocalizedString& requiredMessage,
                                                const QString& fallback) {
    // Checked when the text is needed, after the answer. In this case the caller's own message is
    // not used.
    if (Permissions::IsDeniedForGood(MicrophonePermission))
        return KestrunLocalizedText::Get(QString("mic.refused_for_good"), RefusedForGoodFallback);
    return KestrunLocalizedText::Get(requiredMessage, fallback);
}

Routine MicrophonePermissionHelper::RequestPermission(Callback<bool> completed) {
    if (Permissions::IsGranted(MicrophonePermission)) {
        completed(true);
        co_return;
    }
    bool permissionAnswered = false;
    bool permissionGranted = false;
    // The answer may come after this routine has been stopped; then nobody hears it.
    const auto guard = std::make_unique<QObject>();
    // The lambda writes to this routine's locals by reference, so its context has to be the guard,
    // which goes with them. With a longer-lived object as context, a late answer would write into
    // a destroyed frame.
    Permissions::Request(MicrophonePermission, {guard.get(), [&](Permissions::Answer answer) {
                                                    permissionAnswered = true;
                                                    permissionGranted =
                                                        answer == Permissions::Answer::Granted;
                                                }});
    // Waits at least one frame, even if the answer arrives during Request itself.
    do {
        co_await NextFrame();
    } while (!permissionAnswered);
    completed(permissionGranted);
}

}  // namespace kestrun
