/*
 * A behaviour that opens the store page on a tap of its button, checking the platform on waking,
 * on enabling and again before the link opens.
 */
#pragma once

#include "core/store/app_version_config.h"
#include "engine/ui/button.h"

namespace kestrun {

/// Opens the game's store page.
class PlayStoreReviewButton : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    REFERENCE(Button, reviewButton)
    FIELD(QString, fallbackPackageName, AppVersionConfig::AndroidPackageName)
    FIELD(bool, hideOnIos, true)

    void OpenReviewPage();

protected:
    void Awake() override;
    void OnEnable() override;

private:
    bool IsHiddenForPlatform() const;
};

}  // namespace kestrun
