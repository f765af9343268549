#pragma once

#include <QObject>

#include "engine/application.h"
#include "engine/ui/button.h"
#include "services/device/permissions.h"

namespace kestrun {

/// Tells the layers above that a setting was switched; app/ connects them.
class SettingChanges : public QObject {
    Q_OBJECT

signals:
    /// Carries the value read back through `IsSoundEnabled`.
    void SoundEnabledChanged(bool enabled);
    /// The voice input is re-applied first, then the running battle's microphone mode.
    void BackupMicModeChanged(bool enabled);
    void BattleWinNotificationsChanged(bool enabled);
};

/// The player's three on/off settings, read from the store on every call, so valid in any scene, and
/// the lobby's popup with an on/off pair of buttons for each.
class ManagerSetting : public Behaviour {
    Q_OBJECT
    QML_ELEMENT

public:
    static constexpr auto SoundEnabledKey = "Kestrun.Settings.SoundEnabled";
    static constexpr auto BackupMicModeKey = "Kestrun.Settings.BackupMicMode";
    static constexpr auto BattleWinNotificationsEnabledKey = "Kestrun.Settings.BattleWinNotificationsEnabled";

    REFERENCE(Button, openSettingsButton)
    REFERENCE(GameObject, settingsPopup)
    FIELD(bool, hidePopupOnAwake, true)
    REFERENCE(Button, turnSoundOnButton)
    REFERENCE(Button, turnSoundOffButton)
    REFERENCE(Button, turnBackupMicOnButton)
    REFERENCE(Button, turnBackupMicOffButton)
    REFERENCE(Button, turnBattleWinNotificationsOnButton)
    REFERENCE(Button, turnBattleWinNotificationsOffButton)
    /// The game's own place for the microphone permission, as a phone's settings have one.
    REFERENCE(Button, turnMicrophoneOnButton)
    REFERENCE(Button, turnMicrophoneOffButton)

    static bool IsSoundEnabled() { return App().settings.GetInt(SoundEnabledKey, 1) != 0; }
    static bool IsBackupMicModeEnabled() { return App().settings.GetInt(BackupMicModeKey, 0) != 0; }
    static bool AreBattleWinNotificationsEnabled() {
        return App().settings.GetInt(BattleWinNotificationsEnabledKey, 1) != 0;
    }
    static bool ShouldShowBackupMicControls() { return true; }
    static bool IsMicrophoneAllowed() { return Permissions::IsGranted(Permissions::Microphone); }
    /// Grants the permission, or withdraws it so that the next match asks again.
    static void SetMicrophoneAllowed(bool allowed);
    /// Passes the stored sound setting to the voice playback.
    static void ApplySoundSetting() { emit Changes().SoundEnabledChanged(IsSoundEnabled()); }

    /// Each stores and saves, then notifies, also when nothing changes; an enabled popup, told last,
    /// then shows the new state.
    static void SetSoundEnabled(bool enabled);
    static void SetBackupMicModeEnabled(bool enabled);
    static void SetBattleWinNotificationsEnabled(bool enabled);

    void OpenSettings();
    void RefreshButtons();

    static SettingChanges& Changes() { return App().State<SettingChanges>(); }

protected:
    void Awake() override;
    void OnEnable() override;
    void Start() override;
};

}  // namespace kestrun
