#pragma once

#include <QString>

namespace kestrun {

/// The store page of the running application, or of `fallbackPackageName` when it has no id.
QString DefaultStoreLink(const QString& fallbackPackageName);
/// Only web and store links: on a desktop, any other address could open a local file or program.
bool IsOpenableStoreLink(const QString& url);

}  // namespace kestrun
