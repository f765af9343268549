#pragma once

namespace kestrun {

/// What this build tells the server and the store about itself.
struct AppVersionConfig {
    static constexpr int CurrentVersionCode = 5;
    static constexpr auto AndroidPackageName = "com.kestrunarena";
    static constexpr auto IosAppStoreUrl = "";
};

}  // namespace kestrun
