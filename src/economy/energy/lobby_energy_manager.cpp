#include "economy/energy/lobby_energy_manager.h"

#include "core/player/match_player_data.h"
#include "core/text/kestrun_localized_text.h"
#include "engine/net/json_request.h"

namespace kestrun {
namespace {

constexpr auto EnergyInitializedKey = "PlayerEnergyInitialized";
constexpr auto EnergyKey = "PlayerEnergy";

}  // namespace

void LobbyEnergyManager::Start() {
    LoadEnergyCache();
    RefreshEnergyFromServer();
    ScheduleNextPassiveRefresh();
    RefreshUi();
}

void LobbyEnergyManager::Update() {
    const double now = App().time.real;
    const bool isRefillDue = energy.hasServerEnergy && !energy.IsFull() && !lastRequestFailed &&
                             energy.GetVisibleNextRefillSeconds(now) == 0;
    if ((now >= nextPassiveRefreshTime || isRefillDue) && !IsEnergyRequestRunning()) {
        RefreshEnergyFromServer();
        ScheduleNextPassiveRefresh();
    }
    RefreshUi();
}

void LobbyEnergyManager::ScheduleNextPassiveRefresh() {
    nextPassiveRefreshTime = App().time.real + std::max(5.0f, passiveRefreshSeconds);
}

void LobbyEnergyManager::RefreshEnergyFromServer(const Callback<bool>& onComplete) {
    SendEnergyRequest(api::StatusAction, 0, {this, [onComplete](bool isOk, auto) { onComplete(isOk); }});
}

void LobbyEnergyManager::SpendEnergyOnServer(int amount, const Callback<bool>& onComplete) {
    if (amount <= 0) return onComplete(true);
    SendEnergyRequest(api::SpendAction, amount, {this, [onComplete](bool isOk, auto) { onComplete(isOk); }});
}

void LobbyEnergyManager::SendEnergyRequest(const QString& action, int amount,
                                           const Callback<bool, const EnergyServerResponse*>& onComplete) {
    StartRoutine(EnergyRequest({action, MatchPlayerData::PlayerUid(), amount}, onComplete));
}

Routine LobbyEnergyManager::EnergyRequest(api::EnergyServerRequest<QString> body,
                                          Callback<bool, const EnergyServerResponse*> onComplete) {
    ++activeEnergyRequests;
    JsonRequest<EnergyServerResponse> request(ServerAddress::BuildUrl(apiBaseUrl, "energy_v2.php"), body,
                                              requestTimeoutSeconds);
    co_await request.Wait();
    --activeEnergyRequests;

    if (!request.error.isEmpty()) {
        LogWarning("[Energy] Server request failed: " + request.error + " Body: " + request.body);
    }
    if (!request.parseError.isEmpty()) LogWarning("[Energy] Response parse failed: " + request.parseError);

    const EnergyServerResponse* reply =
        request.record && !IsBlank(request.record->status) ? &*request.record : nullptr;
    const bool isOk = reply && reply->status == "ok";
    // A refusal that brings a new countdown is as good as a success for the meter.
    lastRequestFailed = !isOk && !(reply && reply->next_refill_seconds >= 1);
    if (reply) ApplyServerEnergy(*reply);
    onComplete(isOk, reply);
}

void LobbyEnergyManager::ApplyServerEnergy(const EnergyServerResponse& response) {
    energy.Apply(response, App().time.real);
    SaveEnergyCache();
}

void LobbyEnergyManager::LoadEnergyCache() {
    SettingsStore& settings = App().settings;
    energy.maxEnergy = std::max(1, energy.maxEnergy);
    energy.recoverySecondsPerEnergy = std::max(1, energy.recoverySecondsPerEnergy);
    if (settings.GetInt(EnergyInitializedKey) != 0) {
        energy.currentEnergy = std::max(0, settings.GetInt(EnergyKey, energy.maxEnergy));
        return;
    }
    energy.currentEnergy = energy.maxEnergy;
    settings.SetInt(EnergyInitializedKey, 1);
    SaveEnergyCache();
}

void LobbyEnergyManager::SaveEnergyCache() const {
    App().settings.SetInt(EnergyKey, energy.currentEnergy);
    App().settings.Save();
}

void LobbyEnergyManager::RefreshUi() {
    SetText(energyText, QString("%1/%2").arg(energy.currentEnergy).arg(energy.maxEnergy));
    SetText(recoveryTimeText, GetRecoveryTimeText());
    if (watchAdButton) watchAdButton->SetInteractable(!IsEnergyRequestRunning());
}

QString LobbyEnergyManager::GetRecoveryTimeText() const {
    if (energy.IsFull()) return KestrunLocalizedText::Get(fullRecoveryText, "Full");
    if (!energy.hasServerEnergy) return syncingRecoveryText;
    return FormatCountdown(energy.GetVisibleNextRefillSeconds(App().time.real));
}

}  // namespace kestrun
