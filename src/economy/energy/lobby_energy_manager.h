#pragma once

#include "economy/energy/energy_state.h"
#include "engine/callback.h"
#include "engine/single_instance.h"
#include "engine/ui/button.h"
#include "engine/ui/label.h"
#include "services/server_address.h"

namespace kestrun {

/// The lobby's energy meter. The server keeps the energy; this only asks it and shows the answer.
class LobbyEnergyManager : public Behaviour, public SingleInstance<LobbyEnergyManager> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxEnergy READ MaxEnergy WRITE SetMaxEnergy)
    Q_PROPERTY(int recoverySecondsPerEnergy READ RecoverySecondsPerEnergy WRITE SetRecoverySecondsPerEnergy)

public:
    REFERENCE(Label, energyText)
    REFERENCE(Label, recoveryTimeText)
    REFERENCE(Button, watchAdButton)
    FIELD(kestrun::LocalizedString, fullRecoveryText, "energy.full")
    FIELD(QString, syncingRecoveryText, "--:--")
    FIELD(QString, apiBaseUrl, ServerAddress::ApiBase())
    FIELD(int, requestTimeoutSeconds, 12)
    FIELD(float, passiveRefreshSeconds, 30)

    int CurrentEnergy() const { return energy.currentEnergy; }
    int MaxEnergy() const { return energy.maxEnergy; }
    bool HasServerEnergy() const { return energy.hasServerEnergy; }
    bool HasEnergy(int amount) const { return amount <= 0 || energy.currentEnergy >= amount; }
    bool IsEnergyRequestRunning() const { return activeEnergyRequests > 0; }

    // Each calls back once, after the reply has been applied, with whether the server said "ok".
    void RefreshEnergyFromServer(const Callback<bool>& onComplete = {});
    void SpendEnergyOnServer(int amount, const Callback<bool>& onComplete = {});
    /// Also hands over the reply, or null when there was none to apply.
    void SendEnergyRequest(const QString& action, int amount,
                           const Callback<bool, const EnergyServerResponse*>& onComplete);

    void ApplyServerEnergy(const EnergyServerResponse& response);
    void RefreshUi();

protected:
    void Awake() override { ClaimInstance(); }
    void Start() override;
    void Update() override;

private:
    // The scene's values hold until the server sends its own.
    void SetMaxEnergy(int value) { energy.maxEnergy = value; }
    int RecoverySecondsPerEnergy() const { return energy.recoverySecondsPerEnergy; }
    void SetRecoverySecondsPerEnergy(int value) { energy.recoverySecondsPerEnergy = value; }

    Routine EnergyRequest(api::EnergyServerRequest<QString> body,
                          Callback<bool, const EnergyServerResponse*> onComplete);
    void LoadEnergyCache();
    void SaveEnergyCache() const;
    void ScheduleNextPassiveRefresh();
    QString GetRecoveryTimeText() const;

    EnergyState energy{.maxEnergy = 10, .recoverySecondsPerEnergy = 300};
    int activeEnergyRequests = 0;
    double nextPassiveRefreshTime = 0;
    /// A countdown that has run out then waits for the periodic refresh, or we would ask on every frame.
    bool lastRequestFailed = false;
};

}  // namespace kestrun
