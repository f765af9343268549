#include "core/settings/manager_setting.h"

namespace kestrun {

namespace {

void Store(const char* key, bool enabled) {
    App().settings.SetInt(key, enabled ? 1 : 0);
    App().settings.Save();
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

}  // namespace kestrun
