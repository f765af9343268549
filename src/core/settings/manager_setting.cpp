#include "core/settings/manager_setting.h"

namespace kestrun {

void ManagerSetting::SetBattleWinNotificationsEnabled(bool enabled) {
    App().settings.SetInt(BattleWinNotificationsEnabledKey, enabled ? 1 : 0);
    App().settings.Save();
    emit Changes().BattleWinNotificationsChanged(enabled);
}

}  // namespace kestrun
