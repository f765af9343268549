#pragma once

#include "engine/application.h"
#include "engine/text.h"

namespace kestrun {

/// The one lookup of translated texts. A missing or blank translation gives the caller's fallback.
class KestrunLocalizedText {
public:
    static QString Get(const LocalizedString& reference, const QString& fallback) {
        return IsBlank(reference.entry) ? fallback : OrIfBlank(App().localization.Find(reference), fallback);
    }

    static QString Get(const QString& key, const QString& fallback) {
        return Get(LocalizedString{key}, fallback);
    }
};

}  // namespace kestrun
