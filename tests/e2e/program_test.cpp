/*
 * Runs the built programs as child processes and judges them from outside, by exit code, merged
 * output and the files they leave in a temporary data folder. A test launches a process with
 * Start(), may read its log up to the lobby with ReadUntilInLobby(), and collects the end with
 * Outcome() or ExpectCleanEnd(). Reading consumes output, so what Outcome() returns is only what
 * came after the last read. Runs within one test share the folder, and several steps build on the
 * state an earlier run left there.
 */
#include <QDir>
#include <QProcess>

#include <csignal>

#include "game_test.h"
#include "server/store/database.h"
#include "support/real_server.h"

namespace kestrun {
namespace {

/// The real program, as a user starts it.
class Program : public testing::Test {
protected:
    // Puts a private --listen address ahead of the test's own arguments, so that a test can still
    // pass its own --listen after it. With --server among the arguments nothing is added. The
    // channel mode must be set before start(), as it applies to the next start.
    static void Start(QProcess& game, const QStringList& arguments, const QString& program = "kestrun") {
        game.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList listen{"--listen", QString::fromStdString(PrivateAddress().ToString())};
        game.start(ProgramPath(program), arguments.contains("--server") ? arguments : listen + arguments);
    }

    /// Waits for the end and gives the exit code, with what it printed.
    static std::pair<int, QString> Outcome(QProcess& game) {
        // EXPECT rather than ASSERT, since ASSERT can only be used in a function that returns
        // void.
        EXPECT_TRUE(game.waitForFinished(60'000));
        EXPECT_EQ(game.exitStatus(), QProcess::NormalExit);
        return {game.exitCode(), game.readAll()};
    }

    /// Ends with 0 and has had nothing to warn of since it was in the lobby.
    static void ExpectCleanEnd(QProcess& game) {
        const auto [exitCode, output] = Outcome(game);
        EXPECT_EQ(exitCode, 0);
        EXPECT_FALSE(output.contains("warning")) << output.toStdString();
    }

    // Gathers the log in pieces, since the awaited line may arrive split over two reads. The loop
    // also ends when the process exits or stays silent for a minute, so callers must check the
    // returned text themselves.
    static QString ReadUntilInLobby(QProcess& game) {
        QString log;
        while (!log.contains("Kestrun is running") && game.waitForReadyRead(60'000)) log += game.readAll();
        return log;
    }

    QTemporaryDir folder;
};

TEST_F(Program, AnswersWithoutADisplay) {
    const struct {
        QStringList arguments;
        int exitCode;
        // A regular expression that must match the whole output. A class that excludes the newline
        // keeps the message to a single line.
        const char* output;
    } cases[] = {{{"--version"}, 0, "kestrun [0-9.]+\n"},
                 {{"--help"}, 0, "Usage.*--data-dir.*"},
                 {{"--bark"}, 1, "kestrun: Unknown option 'bark'.\n"},
                 {{"--data-dir"}, 1, "kestrun: Missing value[^\n]*\n"},
                 {{"stray"}, 1, "kestrun: Unexpected argument 'stray'.\n"},
                 {{"--listen", "localhost"}, 1, "kestrun: --listen takes[^\n]*\n"},
                 {{"--server", "file:///etc"}, 1, "kestrun: --server takes[^\n]*\n"},
                 {{"--server", "http://127.0.0.1:65534"}, 1, "kestrun: --server takes[^\n]*\n"},
                 {{}, 1, "kestrun: No display[^\n]*\n"}};
    auto environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM goes too, because a value such as "offscreen" would let Qt start without a
    // display and spoil the last case.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(name);

    for (const auto& expected : cases) {
        QProcess game;
        game.setProcessEnvironment(environment);
        Start(game, expected.arguments);
        const auto [exitCode, output] = Outcome(game);
        EXPECT_EQ(exitCode, expected.exitCode);
        EXPECT_THAT(output.toStdString(), testing::MatchesRegex(expected.output));
    }
}

TEST_F(Program, RefusesAFolderThatItCannotWrite) {
    // Nothing can be created in /proc, even by root, and /dev/null is no directory, so nothing can
    // lie below it.
    for (const QString path : {"/proc", "/dev/null/below"}) {
        QProcess game;
        Start(game, {"--data-dir", path});
        EXPECT_EQ(Outcome(game), std::pair(1, "kestrun: Cannot write to the data folder '" + path + "'.\n"));
    }
}

TEST_F(Program, OneCopyOwnsAFolderUntilItEndsOrIsKilled) {
    // All rounds use the same folder, so each new start also proves that the previous end released
    // it, even after SIGKILL, when the program can run no cleanup.
    for (const int signal : {SIGKILL, SIGINT, SIGTERM}) {
        QProcess first;
        Start(first, {"--data-dir", folder.path()});
        const QString log = ReadUntilInLobby(first);
        ASSERT_TRUE(log.contains("Kestrun is running") && !log.contains("warning")) << log.toStdString();

        QProcess second;
        Start(second, {"--data-dir", folder.path()});
        const auto [exitCode, output] = Outcome(second);
        EXPECT_EQ(exitCode, 1);
        EXPECT_THAT(output.toStdString(), testing::MatchesRegex("kestrun: Another copy[^\n]*\n"));

        // QProcess itself can send only SIGTERM and SIGKILL, so SIGINT needs the system call.
        kill(static_cast<pid_t>(first.processId()), signal);
        // A killed process counts as crashed, which ExpectCleanEnd() would report as a failure. It
        // is still waited for, so that it is gone before the next round.
        if (signal == SIGKILL) {
            first.waitForFinished();
        } else {
            ExpectCleanEnd(first);
        }
    }
}

TEST_F(Program, StartsOnABrokenSettingsFile) {
    // An existing, readable file that is not JSON. It must be moved to a ".broken" name rather
    // than lost.
    QFile::copy(":/art/logo.svg", folder.filePath("settings.json"));
    QProcess game;
    Start(game, {"--data-dir", folder.path()});
    EXPECT_TRUE(ReadUntilInLobby(game).contains("warning: [Settings] Cannot read"));
    game.terminate();
    EXPECT_EQ(Outcome(game).first, 0);
    EXPECT_TRUE(QFile::exists(folder.filePath("settings.json.broken")));
}

TEST_F(Program, RunsAServerOfItsOwnOrSharesTheOneThatIsThere) {
    QProcess first;
    Start(first, {"--data-dir", folder.filePath("first")});
    EXPECT_TRUE(ReadUntilInLobby(first).contains("this window's own"));
    EXPECT_EQ(RawHttp().Call("leaderboard.php").status, 200);

    // Same listen address but another data folder, since two copies cannot share one.
    QProcess second;
    Start(second, {"--data-dir", folder.filePath("second")});
    EXPECT_THAT(ReadUntilInLobby(second).toStdString(),
                testing::HasSubstr(PrivateAddress().ToString() + "\n"));
    // The second goes first, because it uses the server inside the first and could otherwise warn
    // about losing it.
    for (QProcess* game : {&second, &first}) {
        game->terminate();
        ExpectCleanEnd(*game);
    }
}

TEST_F(Program, TheServerSaysInOneLineWhyItCannotStart) {
    // Folds exit code and output into one string, such as "1 kestrun-server: ...", so that one
    // pattern checks both.
    const auto answer = [this](const QStringList& arguments) {
        QProcess server;
        Start(server, QStringList{"--data-dir", folder.path()} + arguments, "kestrun-server");
        const auto [exitCode, output] = Outcome(server);
        return std::to_string(exitCode) + " " + output.toStdString();
    };
    // The reason is spliced into the pattern unescaped, so it may itself be a regular expression,
    // as in "empty.*--new-database".
    const auto refusal = [](const std::string& reason) {
        return testing::MatchesRegex("1 kestrun-server: [^\n]*" + reason + "[^\n]*\n");
    };
    EXPECT_THAT(answer({"--version"}), testing::MatchesRegex("0 kestrun-server [0-9.]+\n"));
    EXPECT_THAT(answer({"--help"}), testing::MatchesRegex("0 Usage.*--cert.*"));
    EXPECT_THAT(answer({"--bark"}), refusal("Unknown option"));
    EXPECT_THAT(answer({"--key"}), refusal("Missing value"));
    EXPECT_THAT(answer({"--listen=127.0.0.1:65535"}), refusal("--listen takes"));
    EXPECT_THAT(answer({"--cert", "a"}), refusal("go together"));
    EXPECT_THAT(answer({"--cert", "a", "--key", "b"}), refusal("Cannot read a certificate"));
    EXPECT_THAT(answer({"--data-dir", "/proc/below"}), refusal("Cannot write"));

    WriteFile(folder.filePath("kestrun.db"), QByteArray(5000, 'x'));
    EXPECT_THAT(answer({}), refusal("not a database"));
    // Empty or damaged, a store is not quietly begun anew.
    WriteFile(folder.filePath("kestrun.db"), {});
    // SQLite would accept a file of zero bytes as a new database, so this refusal has to come from
    // the server's own check.
    EXPECT_THAT(answer({}), refusal("empty.*--new-database"));
    QFile written(KESTRUN_SOURCE_DIR "/tests/server/data/kestrun-v1.db");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QByteArray damaged = written.readAll();
    // Overwrites bytes 12296 to 15295 and keeps the length. The SQLite header at the start stays
    // intact, so the file still passes for a database.
    damaged.replace(3 * 4096 + 8, 3000, QByteArray(3000, '\xff'));
    WriteFile(folder.filePath("kestrun.db"), damaged);
    EXPECT_THAT(answer({}), refusal("damaged.*--new-database"));
    {
        QProcess server;
        Start(server, {"--data-dir", folder.path(), "--new-database"}, "kestrun-server");
        // peek() leaves the output in the buffer, so each try sees the text from its beginning,
        // and a line that arrives in pieces is still found.
        ASSERT_TRUE(
            WaitFor([&] { return server.waitForReadyRead(100), server.peek(4096).contains("Serving"); }, 30));
        server.terminate();
        EXPECT_EQ(Outcome(server).first, 0);
        EXPECT_EQ(QDir(folder.path()).entryList({"kestrun.db.damaged-*"}).size(), 1);
        EXPECT_EQ(Database::FindDamage(folder.filePath("kestrun.db").toStdString()), std::nullopt);
    }
    // A newer server's store is neither begun anew nor set aside, and keeps its version.
    const auto version = [&](std::optional<int> set = std::nullopt) {
        // Opened anew for each call and closed on return, so no handle stays open while a server
        // runs. Without OPEN_CREATE a missing file throws instead of being created.
        SQLite::Database file(folder.filePath("kestrun.db").toStdString(), SQLite::OPEN_READWRITE);
        if (set) file.exec("PRAGMA user_version = " + std::to_string(*set));
        return file.execAndGet("PRAGMA user_version").getInt();
    };
    version(4);
    EXPECT_THAT(answer({}), refusal("newer"));
    EXPECT_THAT(answer({"--new-database"}), refusal("newer"));
    EXPECT_EQ(version(), 4);
    EXPECT_EQ(QDir(folder.path()).entryList({"kestrun.db.damaged-*"}).size(), 1);
    // Back to a version that the server accepts, so that the next refusal is about the settings.
    version(3);
    WriteFile(folder.filePath("server.json"), R"({"energy": {"max_energy": 0}})");
    EXPECT_THAT(answer({}), refusal("max_energy"));

    RealServer running;
    running.Start();
    // The faulty server.json is still in the folder, yet the answer must name the occupied
    // address.
    EXPECT_THAT(answer({}), refusal("already in use"));
}

}  // namespace
}  // namespace kestrun
