#include <sys/eventfd.h>

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>

#include "app/startup.h"
#include "engine/application.h"
#include "engine/audio/cubeb_microphone.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/qt_http_client.h"

namespace kestrun {
namespace {

struct Options {
    QString dataDir;
};

[[noreturn]] void Refuse(const QString& reason) {
    std::fprintf(stderr, "kestrun: %s\n", qPrintable(reason));
    std::exit(EXIT_FAILURE);
}

/// Answers --help, --version and a bad option by itself, without needing a display.
Options ParseOptions(int argc, char** argv) {
    const QCoreApplication console(argc, argv);
    const QString defaultDataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);

    QCommandLineParser parser;
    parser.setApplicationDescription("Kestrun, the bark battle game.");
    const QCommandLineOption help({"h", "help"}, "Displays this help.");
    const QCommandLineOption dataDir("data-dir",
                                     "Keeps one player's data in <DIR> (default: " + defaultDataDir + ").",
                                     "DIR", defaultDataDir);
    parser.addOptions({help, dataDir});
    const QCommandLineOption version = parser.addVersionOption();

    if (!parser.parse(QCoreApplication::arguments())) Refuse(parser.errorText());
    if (!parser.positionalArguments().isEmpty())
        Refuse("Unexpected argument '" + parser.positionalArguments()[0] + "'.");
    if (parser.isSet(help)) parser.showHelp();
    if (parser.isSet(version)) parser.showVersion();
    return {parser.value(dataDir)};
}

/// Two copies on one folder would overwrite each other's saves.
std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir) {
    auto lock = std::make_unique<QLockFile>(dataDir + "/lock");
    lock->setStaleLockTime(0);
    if (!dataDir.isEmpty() && QDir().mkpath(dataDir) && lock->tryLock()) return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        Refuse("Another copy is using " + dataDir + ". Give this one its own --data-dir.");
    }
    Refuse("Cannot write to the data folder '" + dataDir + "'.");
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

/// A descriptor that becomes readable on SIGINT or SIGTERM; a handler itself may do next to nothing.
int WatchQuitSignals() {
    static const int descriptor = eventfd(0, EFD_CLOEXEC);
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { eventfd_write(descriptor, 1); });
    return descriptor;
}

int Run(int argc, char** argv) {
    const int quitSignals = WatchQuitSignals();
    qSetMessagePattern("%{time hh:mm:ss.zzz} %{if-warning}warning: %{endif}%{message}");
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    QCoreApplication::setApplicationName("kestrun");
    QCoreApplication::setApplicationVersion(KESTRUN_VERSION);

    const Options options = ParseOptions(argc, argv);
    if (!HasDisplay()) Refuse("No display found. Start the game from a desktop.");
    const auto lock = LockDataDir(options.dataDir);

    const QGuiApplication gui(argc, argv);
    const QSocketNotifier quitNotifier(quitSignals, QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &gui, &QCoreApplication::quit);

    Application app(options.dataDir + "/settings.json");
    app.stage.setTitle("Kestrun");
    app.stage.setIcon(QIcon(":/art/avatars/avatar_01.svg"));
    app.Provide<HttpClient>(std::make_shared<QtHttpClient>());
    app.Provide<Microphone>(std::make_shared<CubebMicrophone>());
    StartGame(app);

    const FrameLoop loop(app);
    Log("Kestrun is running. Player data: " + options.dataDir);
    const int status = QGuiApplication::exec();
    app.NotifyQuit();
    return status;
}

}  // namespace
}  // namespace kestrun

int main(int argc, char** argv) {
    return kestrun::Run(argc, argv);
}
