#include "core/store/play_store_review_button.h"

#include "core/store/store_links.h"
#include "services/device/app_store.h"

namespace kestrun {

bool PlayStoreReviewButton::IsHiddenForPlatform() const {
    return hideOnIos && App().Service<AppStore>().CurrentPlatform() == AppStore::Platform::Ios;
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
