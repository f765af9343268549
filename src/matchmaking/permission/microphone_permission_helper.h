#pragma once

#include "engine/callback.h"
#include "engine/localization.h"
#include "engine/routine.h"
#include "services/device/permissions.h"

namespace kestrun {

/// The one place that asks for the microphone.
class MicrophonePermissionHelper {
public:
    static constexpr auto MicrophonePermission = Permissions::Microphone;

    /// Run it on a component of the caller's. It calls `completed` once: at once when the permission was
    /// granted before, otherwise in its first frame after the player has answered. No answer, no call.
    static Routine RequestPermission(Callback<bool> completed);

    static constexpr auto RefusedForGoodFallback =
        "Microphone is required to play. Turn on the Microphone switch in Settings to play.";
    /// The toast after a refusal: one for good also says where the microphone comes back.
    static QString RefusalText(const LocalizedString& requiredMessage, const QString& fallback);
};

}  // namespace kestrun
