#include "matchmaking/permission/microphone_permission_helper.h"

#include <memory>

#include "services/device/permissions.h"

namespace kestrun {

Routine MicrophonePermissionHelper::RequestPermission(Callback<bool> completed) {
    if (Permissions::IsGranted(MicrophonePermission)) {
        completed(true);
        co_return;
    }
    bool permissionAnswered = false;
    bool permissionGranted = false;
    // The answer may come after this routine has been stopped; then nobody hears it.
    const auto guard = std::make_unique<QObject>();
    Permissions::Request(MicrophonePermission, {guard.get(), [&](Permissions::Answer answer) {
                                                    permissionAnswered = true;
                                                    permissionGranted =
                                                        answer == Permissions::Answer::Granted;
                                                }});
    do {
        co_await NextFrame();
    } while (!permissionAnswered);
    completed(permissionGranted);
}

}  // namespace kestrun
