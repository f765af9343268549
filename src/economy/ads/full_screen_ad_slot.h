#pragma once

#include "engine/behaviour.h"
#include "services/ads/ad_network.h"

namespace kestrun {

/// One kind of full-screen ad of one manager: the loaded ad, the load in flight and the pending retry.
class FullScreenAdSlot {
public:
    explicit FullScreenAdSlot(FullScreenAdKind kind) : kind(kind) {}
    ~FullScreenAdSlot() { Destroy(); }

    bool CanShow() const { return ad && ad->CanShow(); }
    bool IsLoading() const { return isLoading; }
    FullScreenAd* Ad() const { return ad.get(); }

    /// Replaces the current ad. `onResult` gets the new ad, or null and the error; only while `owner` lives.
    void Load(Behaviour& owner, const QString& unitId,
              const std::function<void(FullScreenAd*, QString)>& onResult);
    /// Forgets the ad's events, then the ad.
    void Destroy();

    RoutineHandle retry;

private:
    FullScreenAdKind kind;
    std::shared_ptr<FullScreenAd> ad;
    bool isLoading = false;
};

}  // namespace kestrun
