#pragma once

#include <QObject>

#include "engine/application.h"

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

/// The player's three on/off settings, read from the store on every call, so valid in any scene.
class ManagerSetting {
public:
    static constexpr auto SoundEnabledKey = "Kestrun.Settings.SoundEnabled";
    static constexpr auto BackupMicModeKey = "Kestrun.Settings.BackupMicMode";
    static constexpr auto BattleWinNotificationsEnabledKey = "Kestrun.Settings.BattleWinNotificationsEnabled";

    static bool IsSoundEnabled() { return App().settings.GetInt(SoundEnabledKey, 1) != 0; }
    static bool IsBackupMicModeEnabled() { return App().settings.GetInt(BackupMicModeKey, 0) != 0; }
    static bool AreBattleWinNotificationsEnabled() {
        return App().settings.GetInt(BattleWinNotificationsEnabledKey, 1) != 0;
    }

    /// Each stores and saves, then notifies, also when nothing changes.
    static void SetSoundEnabled(bool enabled);
    static void SetBackupMicModeEnabled(bool enabled);
    static void SetBattleWinNotificationsEnabled(bool enabled);

    static SettingChanges& Changes() { return App().State<SettingChanges>(); }
};

}  // namespace kestrun
