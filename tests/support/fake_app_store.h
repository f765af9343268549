/*
 * Records what a test wants to check and answers the two review steps with an error text the test
 * chose beforehand. Both steps count the call and then share one deferred path, so the callback
 * does not run inside the call that asked for it.
 */
#pragma once

#include <QStringList>

#include "services/device/app_store.h"

namespace kestrun {

/// Keeps the links it is handed; each review step answers between frames with the error it is given.
class FakeAppStore : public AppStore {
public:
    QString PackageIdentifier() const override { return packageIdentifier; }
    Platform CurrentPlatform() const override { return platform; }
    void OpenLink(const QString& url) override { openedLinks << url; }
    void RequestReviewFlow(const Callback<QString>& onDone) override {
        ++reviewRequests;
        Answer(requestError, onDone);
    }
    void LaunchReviewFlow(const Callback<QString>& onDone) override {
        ++reviewLaunches;
        Answer(launchError, onDone);
    }

    QString packageIdentifier = "com.kestrun.test";
    Platform platform = Platform::Android;
    QString requestError;
    QString launchError;
    QStringList openedLinks;
    int reviewRequests = 0;
    int reviewLaunches = 0;

private:
    void Answer(const QString& error, const Callback<QString>& onDone) {
        // Both are captured by value, so changing requestError after the call does not alter an
        // answer already on its way.
        later.Run(0, [error, onDone] { onDone(error); });
    }

    Later later;
};

}  // namespace kestrun
