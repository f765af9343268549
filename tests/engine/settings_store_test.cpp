/*
 * Saves settings to a temporary JSON file and reopens it with fresh stores, after good, broken and
 * interrupted writes. The fixture writes a good file first, which the tests then read, overwrite,
 * replace or try to save over. A file size limit makes a save fail midway, and the old content has
 * to survive that.
 */
#include <sys/resource.h>

#include <QDir>

#include <csignal>

#include "game_test.h"

namespace kestrun {
namespace {

class Settings : public testing::Test, public LogCapture {
protected:
    Settings() {
        SettingsStore store(path);
        store.SetInt("Score", INT_MIN);
        store.SetString("Name", "Chó \"🐶\"");
        store.Save();
    }

    /// Makes every write past the first kilobyte fail, as on a full disk.
    static void LimitFileSize(rlim_t bytes = 1024) {
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit changes, because an ordinary process cannot raise a lowered hard
        // limit again.
        limit.rlim_cur = std::min(bytes, limit.rlim_max);
        setrlimit(RLIMIT_FSIZE, &limit);
    }

    // Declared before path, whose initialiser uses it.
    QTemporaryDir folder;
    QString path = folder.filePath("settings.json");
    QString longName = QString(4000, 'x');
};

TEST_F(Settings, SurviveARestartWithTheirTypes) {
    const SettingsStore store(path);
    EXPECT_EQ(store.GetInt("Score"), INT_MIN);
    EXPECT_EQ(store.GetString("Name"), "Chó \"🐶\"");
    // A value of another type counts as missing and gives the fallback.
    EXPECT_EQ(store.GetInt("Name", 5), 5);
    EXPECT_EQ(store.GetString("Score", "none"), "none");
    EXPECT_FALSE(store.HasKey("Other"));
}

TEST_F(Settings, EveryBrokenFileIsKeptAside) {
    // Order matters: each row leaves its kept file behind, so the suffix counts up. The last row
    // is valid JSON, too big by the 11 bytes around its filler.
    const std::pair<QByteArray, QString> cases[] = {
        {"{\"Score\": 1", ".broken"},
        {"\xff\x01garbage", ".broken2"},
        {"", ".broken3"},
        {"[1]", ".broken4"},
        {"{\"Big\": \"" + QByteArray(SettingsStore::MaxFileBytes, 'x') + "\"}", ".broken5"}};
    for (const auto& [content, suffix] : cases) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        file.close();

        SettingsStore store(path);
        EXPECT_EQ(TakeWarnings("It is kept as " + path + suffix), 1);
        store.SetInt("Score", 3);
        store.Save();
        EXPECT_EQ(SettingsStore(path).GetInt("Score"), 3);

        QFile aside(path + suffix);
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), content);
    }
}

TEST_F(Settings, SomethingUnreadableInItsPlaceIsKeptAside) {
    QFile::remove(path);
    QDir().mkdir(path);
    const SettingsStore store(path);
    EXPECT_EQ(TakeWarnings("It is kept as"), 1);
    EXPECT_TRUE(QDir(path + ".broken").exists());
}

TEST_F(Settings, AFailedSaveWarnsKeepsTheOldFileAndIsTriedAgain) {
    SettingsStore store(path);
    store.SetString("Name", longName);
    // By default this signal ends the process; once ignored, the write fails with an error
    // instead.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    LimitFileSize();
    store.Save();
    LimitFileSize(RLIM_INFINITY);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(TakeWarnings("Cannot save"), 1);
    EXPECT_EQ(SettingsStore(path).GetString("Name"), "Chó \"🐶\"");
    // Nothing was set in between, so the failed save must have left the change pending.
    store.Save();
    EXPECT_EQ(SettingsStore(path).GetString("Name"), longName);
}

TEST_F(Settings, DeathInTheMiddleOfASaveLeavesTheOldFile) {
    SettingsStore store(path);
    store.SetString("Name", longName);
    const auto dieWhileSaving = [&] {
        // EXPECT_EXIT runs this in a child process, so the limit and handler do not reach other
        // tests. SIGKILL leaves no chance to clean up.
        std::signal(SIGXFSZ, [](int) { std::raise(SIGKILL); });
        LimitFileSize();
        store.Save();
    };
    EXPECT_EXIT(dieWhileSaving(), testing::KilledBySignal(SIGKILL), "");
    EXPECT_EQ(SettingsStore(path).GetString("Name"), "Chó \"🐶\"");
}

}  // namespace
}  // namespace kestrun
