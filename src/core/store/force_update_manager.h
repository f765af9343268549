#pragma once

#include "engine/ui/button.h"
#include "services/server_address.h"

namespace kestrun {

/// Asks the server once per scene whether this build may still be played; when it may not, a popup
/// that cannot be dismissed sends the player to the store.
class ForceUpdateManager : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto Endpoint = "app_update.php";

    REFERENCE(GameObject, updatePopup)
    REFERENCE(Button, storeButton)
    FIELD(bool, keepPopupOpenWhenRequired, true)
    FIELD(QString, apiBaseUrl, ServerAddress::ApiBase())
    FIELD(int, requestTimeoutSeconds, 12)

    bool updateRequired = false;
    QString storeUrl;

    void CheckUpdateNow() { StartRoutine(CheckUpdate()); }
    void OpenStorePage();

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override { CheckUpdateNow(); }
    void Update() override;

private:
    Routine CheckUpdate();
    void ShowPopup();
};

}  // namespace kestrun
