/*
 * Stores the settings, announces them through the shared SettingChanges and drives the popup's
 * buttons. A tap calls a static setter, which saves and then emits; the enabled popup listens to
 * the same signals and redraws its button pairs, so a switch made elsewhere shows as well.
 */
#include "core/settings/manager_setting.h"

#include "core/ui/banner_ad_popup_blocker.h"

namespace kestrun {
namespace {

// Saves before the setters emit, so a listener that reads the store finds the new value.
void Store(const char* key, bool enabled) {
    App().settings.SetInt(key, enabled ? 1 : 0);
    App().settings.Save();
}

/// Exactly one of the pair shows: the one whose tap flips the setting.
void ShowPair(Button* onButton, Button* offButton, bool isOn) {
    // Either button may be missing. With the setting on, the "on" button hides and the "off"
    // button shows.
    if (onButton) onButton->SetActive(!isOn);
    if (offButton) offButton->SetActive(isOn);
}

}  // namespace

void ManagerSetting::SetSoundEnabled(bool enabled) {
    Store(SoundEnabledKey, enabled);
    emit Changes().SoundEnabledChanged(IsSoundEnabled());
}

void ManagerSetting::SetBackupMicModeEnabled(bool enabled) {
    Store(BackupMicModeKey, enabled);
    emit Changes().BackupMicModeChanged(enabled);
}

void ManagerSetting::SetBattleWinNotificationsEnabled(bool enabled) {
    Store(BattleWinNotificationsEnabledKey, enabled);
    emit Changes().BattleWinNotificationsChanged(enabled);
}

// Emits no signal, unlike the other setters, so the caller has to refresh the buttons.
void ManagerSetting::SetMicrophoneAllowed(bool allowed) {
    Permissions::SetGranted(Permissions::Microphone, allowed);
}

void ManagerSetting::OpenSettings() {
    if (!settingsPopup) return;
    BannerAdPopupBlocker::Begin(settingsPopup);
    settingsPopup->SetActive(true);
    // The microphone permission can change without a signal, so the pairs are read afresh on
    // opening.
    RefreshButtons();
}

void ManagerSetting::RefreshButtons() {
    ShowPair(turnSoundOnButton, turnSoundOffButton, IsSoundEnabled());
    ShowPair(turnBackupMicOnButton, turnBackupMicOffButton, IsBackupMicModeEnabled());
    ShowPair(turnBattleWinNotificationsOnButton, turnBattleWinNotificationsOffButton,
             AreBattleWinNotificationsEnabled());
    ShowPair(turnMicrophoneOnButton, turnMicrophoneOffButton, IsMicrophoneAllowed());
}

void ManagerSetting::Awake() {
    BannerAdPopupBlocker::EnsureOn(settingsPopup);
    if (hidePopupOnAwake && settingsPopup) settingsPopup->SetActive(false);
    ApplySoundSetting();
    RefreshButtons();
}

void ManagerSetting::OnEnable() {
    ListenWhileEnabled(openSettingsButton, &Button::Clicked, &ManagerSetting::OpenSettings);
    // The microphone handlers capture `this` to refresh the buttons themselves; the others rely on
    // the signals connected below.
    const std::pair<Button*, std::function<void()>> handlers[] = {
        {turnSoundOnButton, [] { SetSoundEnabled(true); }},
        {turnSoundOffButton, [] { SetSoundEnabled(false); }},
        {turnBackupMicOnButton, [] { SetBackupMicModeEnabled(true); }},
        {turnBackupMicOffButton, [] { SetBackupMicModeEnabled(false); }},
        {turnBattleWinNotificationsOnButton, [] { SetBattleWinNotificationsEnabled(true); }},
        {turnBattleWinNotificationsOffButton, [] { SetBattleWinNotificationsEnabled(false); }},
        {turnMicrophoneOnButton,
         [this] {
             SetMicrophoneAllowed(true);
             RefreshButtons();
         }},
        {turnMicrophoneOffButton,
         [this] {
             SetMicrophoneAllowed(false);
             RefreshButtons();
         }},
    };
    for (const auto& [button, handler] : handlers) ListenWhileEnabled(button, &Button::Clicked, handler);
    // The three signals share one signature, which lets one loop connect them. RefreshButtons
    // reads the settings again instead of using the value sent.
    for (auto signal : {&SettingChanges::SoundEnabledChanged, &SettingChanges::BackupMicModeChanged,
                        &SettingChanges::BattleWinNotificationsChanged}) {
        ListenWhileEnabled(&Changes(), signal, &ManagerSetting::RefreshButtons);
    }
}

void ManagerSetting::Start() {
    // Announces the stored sound setting a second time, for listeners that were connected after
    // Awake.
    ApplySoundSetting();
    RefreshButtons();
}

}  // namespace kestrun
