#pragma once

#include <QStringList>

#include <optional>

#include "engine/callback.h"

namespace kestrun {

struct ConsentDebugSettings {
    int debugGeography = 0;
    QStringList testDeviceHashedIds;
};

struct ConsentRequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<ConsentDebugSettings> debugSettings;
};

/// A form error's message, or nothing when all went well.
using FormError = std::optional<QString>;

/// What the game needs of a privacy consent service. Answers come later, on the main thread.
class ConsentService {
public:
    virtual ~ConsentService() = default;

    virtual void RequestConsentInfoUpdate(const ConsentRequestParameters& parameters,
                                          const Callback<FormError>& onUpdated) = 0;
    virtual bool CanRequestAds() const = 0;
    virtual bool IsPrivacyOptionsRequired() const = 0;
    virtual void LoadAndShowConsentFormIfRequired(const Callback<FormError>& onDismissed) = 0;
    virtual void ShowPrivacyOptionsForm(const Callback<FormError>& onDismissed) = 0;
};

}  // namespace kestrun
