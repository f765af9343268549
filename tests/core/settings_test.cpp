/*
 * Taps through the settings popup in a small scene and checks that the stored value, the change
 * signals and the visible buttons agree. The fixture writes down the sound and microphone signals
 * in order, reads the saved values from the file and turns the buttons into a row of digits. The
 * scene can leave out the notification buttons, to show that the popup works without them.
 */
#include "core/settings/manager_setting.h"
#include "game_test.h"

namespace kestrun {
namespace {

class PlayerSettings : public GameTest {
protected:
    PlayerSettings() {
        QObject::connect(&ManagerSetting::Changes(), &SettingChanges::SoundEnabledChanged,
                         [this](bool on) { told << QString("sound %1").arg(on); });
        QObject::connect(&ManagerSetting::Changes(), &SettingChanges::BackupMicModeChanged,
                         [this](bool on) { told << QString("mic %1").arg(on); });
    }

    // The extra text becomes further properties of the manager. Without it the notification
    // buttons are in the popup, but the manager does not know them.
    void LoadPopup(const QString& extra = {}) {
        LoadScene(R"(
            Button { id: open; name: 'Open' }
            SettingsPopup { id: popup }
            GameObject { name: 'Manager'
                ManagerSetting { openSettingsButton: open; settingsPopup: popup
                    turnSoundOnButton: popup.soundOn; turnSoundOffButton: popup.soundOff
                    turnBackupMicOnButton: popup.backupMicOn; turnBackupMicOffButton: popup.backupMicOff
                    )" +
                  extra + R"( } })");
        Step();
    }

    static constexpr auto BothNotificationButtons =
        "turnBattleWinNotificationsOnButton: popup.notificationsOn; "
        "turnBattleWinNotificationsOffButton: popup.notificationsOff";

    /// Which button of each pair shows: the one whose tap flips the setting.
    QString Shown() {
        QString shown;
        for (const char* name :
             {"SoundOn", "SoundOff", "BackupMicOn", "BackupMicOff", "NotificationsOn", "NotificationsOff"})
            shown += Named(name).IsActiveInHierarchy() ? "1" : "0";
        return shown;
    }

    // A new store reads the file, so a value that was set but not saved would be missed.
    SettingsStore Stored() { return SettingsStore(folder.filePath("settings.json")); }

    QStringList told;
};

TEST_F(PlayerSettings, AFirstRunHasSoundAndNotificationsOnAndTheBackupMicOff) {
    EXPECT_TRUE(ManagerSetting::IsSoundEnabled());
    EXPECT_FALSE(ManagerSetting::IsBackupMicModeEnabled());
    EXPECT_TRUE(ManagerSetting::AreBattleWinNotificationsEnabled());
    app.settings.SetInt(ManagerSetting::BackupMicModeKey, 2);
    EXPECT_TRUE(ManagerSetting::IsBackupMicModeEnabled()) << "any value but 0 is on";

    LoadPopup(BothNotificationButtons);
    EXPECT_FALSE(Named("SettingsPopup").IsActive()) << "hidden when it wakes";
    EXPECT_EQ(told, QStringList({"sound 1", "sound 1"}))
        << "the voice is told when it wakes and on its first frame";
    Tap("Open");
    EXPECT_TRUE(Named("SettingsPopup").IsActive());
    // Three pairs of digits, on button first. All three settings are on, so each pair shows its
    // off button: 01 01 01.
    EXPECT_EQ(Shown(), "010101");
}

TEST_F(PlayerSettings, ATapStoresSavesAndTellsAtOnceAndFlipsThePair) {
    LoadPopup(BothNotificationButtons);
    Tap("Open");
    told.clear();
    Tap("SoundOff");
    Tap("BackupMicOn");
    Tap("NotificationsOff");
    // Three taps leave two entries, because the fixture listens to no signal for the
    // notifications.
    EXPECT_EQ(told, QStringList({"sound 0", "mic 1"}));
    // Sound went off and shows its on button (10), the microphone went on (01) and the
    // notifications went off (10).
    EXPECT_EQ(Shown(), "100110");
    // The default given here is the opposite of the expected value, so a missing entry would fail
    // the check. The two lines below do the same.
    EXPECT_EQ(Stored().GetInt(ManagerSetting::SoundEnabledKey, 1), 0) << "saved at once";
    EXPECT_EQ(Stored().GetInt(ManagerSetting::BackupMicModeKey, 0), 1);
    EXPECT_EQ(Stored().GetInt(ManagerSetting::BattleWinNotificationsEnabledKey, 1), 0);

    ManagerSetting::SetBackupMicModeEnabled(true);
    EXPECT_EQ(told.last(), "mic 1") << "told also when nothing changes";
}

TEST_F(PlayerSettings, APopupWithMissingButtonsOpensAndShowsThoseItHas) {
    // A managed pair would show 10 for this value. The pair stays at 11 below, which proves that
    // nobody touched it.
    app.settings.SetInt(ManagerSetting::BattleWinNotificationsEnabledKey, 0);
    LoadPopup();
    Tap("Open");
    EXPECT_EQ(Shown(), "011011") << "the pair that nobody manages keeps its look";
    Tap("SoundOff");
    EXPECT_EQ(Shown(), "101011");
    // Missing buttons must not reset the stored choice.
    EXPECT_FALSE(ManagerSetting::AreBattleWinNotificationsEnabled());
}

}  // namespace
}  // namespace kestrun
