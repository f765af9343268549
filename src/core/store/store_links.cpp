/*
 * Builds the market link around the app's package id and decides by scheme and host which
 * addresses may be opened.
 */
#include "core/store/store_links.h"

#include <QUrl>

#include "engine/application.h"
#include "engine/text.h"
#include "services/device/app_store.h"

namespace kestrun {

QString DefaultStoreLink(const QString& fallbackPackageName) {
    return "market://details?id=" +
           OrIfBlank(App().Service<AppStore>().PackageIdentifier(), fallbackPackageName);
}

bool IsOpenableStoreLink(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == "https" || scheme == "http" || scheme == "market") &&
           !parsed.host().isEmpty();
}

}  // namespace kestrun
