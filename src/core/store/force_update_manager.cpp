/*
 * Asks the server whether this build is too old and keeps a popup open while it is. CheckUpdate
 * sets `storeUrl` and `updateRequired`, Update reopens the popup from that flag, and the button
 * opens the link. A failed, unreadable or refused check leaves the earlier state as it was.
 */
#include "core/store/force_update_manager.h"

#include "core/store/app_version_config.h"
#include "core/store/store_links.h"
#include "core/ui/banner_ad_popup_blocker.h"
#include "engine/log.h"
#include "engine/net/json_request.h"
#include "protocol/api/config.h"
#include "services/device/app_store.h"

namespace kestrun {

void ForceUpdateManager::Awake() {
    BannerAdPopupBlocker::EnsureOn(updatePopup);
    // Stays hidden until a check demands the update.
    if (updatePopup) updatePopup->SetActive(false);
}

void ForceUpdateManager::OnEnable() {
    ListenWhileEnabled(storeButton, &Button::Clicked, &ForceUpdateManager::OpenStorePage);
}

void ForceUpdateManager::Update() {
    // Brings the popup back on the next frame if something else has closed it.
    if (updateRequired && keepPopupOpenWhenRequired && updatePopup && !updatePopup->IsActive()) ShowPopup();
}

Routine ForceUpdateManager::CheckUpdate() {
    const QString url = ServerAddress::BuildUrl(apiBaseUrl, Endpoint) + "?platform=" + EscapeUrl("android") +
                        "&version_code=" + QString::number(AppVersionConfig::CurrentVersionCode);
    JsonRequest<api::UpdateResponse<QString>> request(url, requestTimeoutSeconds);
    co_await request.Wait();

    if (!request.error.isEmpty()) {
        LogWarning("[Update] Check failed: " + request.error + " Body: " + request.body);
        co_return;
    }
    if (!request.parseError.isEmpty()) {
        LogWarning("[Update] Parse failed: " + request.parseError);
        co_return;
    }
    const auto& reply = request.record;
    if (!reply || reply->status != "ok") co_return;

    // Set before the popup shows, so that its button already has the link.
    storeUrl = reply->store_url;
    // The server's flag wins whatever the version numbers say.
    if (reply->force_update) {
        updateRequired = true;
        ShowPopup();
        co_return;
    }
    // The minimum itself is still accepted: version 5 passes a minimum of 5 and fails one of 6.
    updateRequired = reply->min_version_code > AppVersionConfig::CurrentVersionCode;
    if (updateRequired) {
        ShowPopup();
    } else if (updatePopup) {
        BannerAdPopupBlocker::End(updatePopup);
        updatePopup->SetActive(false);
    }
}

void ForceUpdateManager::ShowPopup() {
    if (!updatePopup) return;
    BannerAdPopupBlocker::Begin(updatePopup);
    updatePopup->SetActive(true);
}

void ForceUpdateManager::OpenStorePage() {
    // A link that cannot be opened, or none, gives way to the store page of the package name.
    const QString url = IsOpenableStoreLink(storeUrl)
                            ? storeUrl.trimmed()
                            : DefaultStoreLink(AppVersionConfig::AndroidPackageName);
    App().Service<AppStore>().OpenLink(url);
}

}  // namespace kestrun
