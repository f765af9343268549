#pragma once

#include "engine/callback.h"
#include "services/later.h"

namespace kestrun {

/// What the game asks of the system about its store listing.
class AppStore {
public:
    enum class Platform { Android, Ios, Desktop };

    virtual ~AppStore() = default;

    /// The running application's package id; may be blank.
    virtual QString PackageIdentifier() const = 0;
    virtual Platform CurrentPlatform() const = 0;
    /// Hands a link to the system, which opens it as it sees fit.
    virtual void OpenLink(const QString& url) = 0;
    /// The two steps of the store's rating prompt. Each ends later, between frames, with the name of an
    /// error code, or blank when it succeeded.
    virtual void RequestReviewFlow(const Callback<QString>& onDone) = 0;
    virtual void LaunchReviewFlow(const Callback<QString>& onDone) = 0;
};

/// A desktop has no store, so its review flow ends with an error; links go to the desktop's opener.
class DesktopAppStore : public AppStore {
public:
    static constexpr auto NoStoreError = "PlayStoreNotFound";

    QString PackageIdentifier() const override { return "com.kestrunarena"; }
    Platform CurrentPlatform() const override { return Platform::Desktop; }
    void OpenLink(const QString& url) override;
    void RequestReviewFlow(const Callback<QString>& onDone) override { Fail(onDone); }
    void LaunchReviewFlow(const Callback<QString>& onDone) override { Fail(onDone); }

private:
    void Fail(const Callback<QString>& onDone) {
        later.Run(0, [onDone] { onDone(NoStoreError); });
    }

    Later later;
};

}  // namespace kestrun
