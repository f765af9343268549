/*
 * Fills a slot that holds at most one full-screen ad, and empties it again. The result is stored
 * before `onResult` runs, so the caller can already use the slot there.
 */
#include "economy/ads/full_screen_ad_slot.h"

#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {

void FullScreenAdSlot::Load(Behaviour& owner, const QString& unitId,
                            const std::function<void(FullScreenAd*, QString)>& onResult) {
    Destroy();
    isLoading = true;
    App().Service<AdNetwork>().Load(
        kind, unitId, {&owner, [this, onResult](std::shared_ptr<FullScreenAd> loaded, QString error) {
                           isLoading = false;
                           ad = std::move(loaded);
                           if (!ad && IsBlank(error)) error = "no fill";
                           onResult(ad.get(), error);
                       }});
}

void FullScreenAdSlot::Destroy() {
    if (!ad) return;
    // Cleared first, so that destroying the ad cannot call back into its manager.
    ad->onOpened = {};
    ad->onClosed = {};
    ad->onFailedToShow = {};
    std::exchange(ad, {})->Destroy();
}

}  // namespace kestrun
