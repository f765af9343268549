#pragma once

#include "engine/application.h"
#include "protocol/api/config.h"

namespace kestrun {

/// What the room, voice and chat clients connect with. The server may replace the built-in values.
struct RealtimeSettings {
    QString appIdRealtime = api::RealtimeAppId;
    QString appIdVoice = api::VoiceAppId;
    QString appIdChat = api::ChatAppId;
    QString fixedRegion = api::Region;
    /// Also the room client's game version.
    QString appVersion = api::RealtimeVersion;

    static RealtimeSettings& Current() { return App().State<RealtimeSettings>(); }
};

}  // namespace kestrun
