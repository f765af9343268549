#include "core/store/play_store_review_button.h"

#include "core/store/store_links.h"
#include "services/device/app_store.h"

namespace kestrun {

bool PlayStoreReviewButton::IsHiddenForPlatform() const {
    const AppStore::Platform platform = App().Service<AppStore>().CurrentPlatform();
    // A desktop has no store page to rate the game on, and a button that does nothing reads as broken.
    return (hideOnIos && platform == AppStore::Platform::Ios) || platform == AppStore::Platform::Desktop;
}

void PlayStoreReviewButton::Awake() {
    if (!reviewButton) reviewButton = Object().Get<Button>();
    if (reviewButton && IsHiddenForPlatform()) reviewButton->SetActive(false);
}

void PlayStoreReviewButton::OnEnable() {
    if (IsHiddenForPlatform()) {
        if (reviewButton) reviewButton->SetActive(false);
        return;
    }
    ListenWhileEnabled(reviewButton, &Button::Clicked, &PlayStoreReviewButton::OpenReviewPage);
}

void PlayStoreReviewButton::OpenReviewPage() {
    if (IsHiddenForPlatform()) return;
    App().Service<AppStore>().OpenLink(DefaultStoreLink(fallbackPackageName));
}

}  // namespace kestrun
