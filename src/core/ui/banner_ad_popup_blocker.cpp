/*
 * Turns two conditions, the popup's mark and its active state, into paired signals for the banner.
 * Begin, End, enabling and disabling all lead to RefreshBlockState, which compares the result with
 * what was last announced.
 */
#include "core/ui/banner_ad_popup_blocker.h"

namespace kestrun {

BannerAdPopupBlocker* BannerAdPopupBlocker::EnsureOn(GameObject* popup) {
    if (!popup) return nullptr;
    auto* blocker = popup->Get<BannerAdPopupBlocker>();
    return blocker ? blocker : &popup->Add<BannerAdPopupBlocker>();
}

void BannerAdPopupBlocker::Begin(GameObject* popup) {
    if (auto* blocker = EnsureOn(popup)) blocker->SetBlockWhenEnabled(true);
}

void BannerAdPopupBlocker::End(GameObject* popup) {
    if (auto* blocker = popup ? popup->Get<BannerAdPopupBlocker>() : nullptr)
        blocker->SetBlockWhenEnabled(false);
}

void BannerAdPopupBlocker::SetBlockWhenEnabled(bool value) {
    blockWhenEnabled = value;
    RefreshBlockState();
}

void BannerAdPopupBlocker::RefreshBlockState() {
    const bool shouldBlock = blockWhenEnabled && IsActiveAndEnabled();
    // Announces changes only, so a second Begin on an open popup does not add the same blocker
    // twice.
    if (shouldBlock == isBlocking) return;
    isBlocking = shouldBlock;
    if (isBlocking) {
        emit Changes().BlockerAdded(this);
    } else {
        emit Changes().BlockerRemoved(this);
    }
}

void BannerAdPopupBlocker::OnDestroy() {
    // If disabling has already released the banner, the flag is false and no second removal is
    // sent.
    if (!std::exchange(isBlocking, false)) return;
    emit Changes().BlockerRemoved(this);
}

}  // namespace kestrun
