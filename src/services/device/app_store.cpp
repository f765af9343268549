/*
 * Opening a link is fire and forget: a failure is only logged, never told to the caller.
 */
#include "services/device/app_store.h"

#include <QDesktopServices>
#include <QUrl>

#include "engine/log.h"

namespace kestrun {

void DesktopAppStore::OpenLink(const QString& url) {
    if (!QDesktopServices::openUrl(QUrl(url))) LogWarning("Nothing here opens " + url);
}

}  // namespace kestrun
