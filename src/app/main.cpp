/*
 * Starts the desktop game: it reads the options, claims the data folder, starts a server of its
 * own unless one was named, hands the platform's services to the Application and runs the event
 * loop until quitting. Order matters throughout Run, since each step relies on the ones before it
 * and the locals are destroyed in reverse. Problems that the player can mend end in Refuse with a
 * message.
 */
#include <sys/eventfd.h>

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QLockFile>
#include <QSocketNotifier>

#include <csignal>

#include "app/options.h"
#include "app/startup.h"
#include "engine/application.h"
#include "engine/audio/cubeb_microphone.h"
#include "engine/frame_loop.h"
#include "engine/log.h"
#include "engine/net/qt_http_client.h"
#include "server/server.h"
#include "services/ads/house_ads.h"
#include "services/chat/qt_web_socket_network.h"
#include "services/device/app_store.h"
#include "services/realtime/enet_network.h"
#include "services/server_address.h"
#include "services/voice/cubeb_voice_audio.h"

namespace kestrun {
namespace {

/// Two copies on one folder would overwrite each other's saves.
std::unique_ptr<QLockFile> LockDataDir(const QString& dataDir) {
    auto lock = std::make_unique<QLockFile>(dataDir + "/lock");
    // Zero turns off expiry by age. With Qt's default of 30 seconds, the lock of a long session
    // would count as stale and a second copy could take it.
    lock->setStaleLockTime(0);
    // The checks stop at the first failure. With an empty or uncreatable folder the lock is never
    // tried, its error stays unset, and the message about writing follows instead of the one about
    // another copy.
    if (!dataDir.isEmpty() && QDir().mkpath(dataDir) && lock->tryLock()) return lock;
    if (lock->error() == QLockFile::LockFailedError) {
        Refuse("Another copy is using " + dataDir + ". Give this one its own --data-dir.");
    }
    Refuse("Cannot write to the data folder '" + dataDir + "'.");
}

/// Null when the port is taken: another window's server, most likely, which this one then shares.
std::unique_ptr<Server> StartOwnServer(const Address& listen) {
    try {
        return std::make_unique<Server>(HttpOptions{listen}, Server::DefaultDataDir(), false,
                                        Server::OwnPeers);
    } catch (const PortTaken&) {
        return nullptr;
    } catch (const StartError& error) {
        Refuse(error.what());
    }
}

QUrl ServerUrl(const Options& options) {
    if (!options.server.isEmpty()) return options.server;
    Address own = options.listen;
    if (own.host == "0.0.0.0") own.host = Address().host;
    return ServerAddress::UrlOf(own);
}

bool HasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

/// A descriptor that becomes readable on SIGINT or SIGTERM; a handler itself may do next to nothing.
int WatchQuitSignals() {
    // Static, because a signal handler must be a plain function and so can't capture the
    // descriptor.
    static const int descriptor = eventfd(0, EFD_CLOEXEC);
    for (const int signal : {SIGINT, SIGTERM}) std::signal(signal, [](int) { eventfd_write(descriptor, 1); });
    return descriptor;
}

int Run(int argc, char** argv) {
    // Comes first, so that a signal during startup isn't lost: the descriptor stays readable until
    // the notifier below sees it in the event loop.
    const int quitSignals = WatchQuitSignals();
    qSetMessagePattern("%{time hh:mm:ss.zzz} %{if-warning}warning: %{endif}%{message}");
    qputenv("QT_FORCE_STDERR_LOGGING", "1");

    const Options options = ParseOptions(argc, argv, KESTRUN_VERSION);
    if (!HasDisplay()) Refuse("No display found. Start the game from a desktop.");
    // Held until Run returns. Being declared before `app`, it is released only after `app` is
    // gone.
    const auto lock = LockDataDir(options.dataDir);

    const QGuiApplication gui(argc, argv);
    if (!options.caFile.isEmpty() && !TrustCertificates(options.caFile)) {
        Refuse("Cannot read a certificate from '" + options.caFile + "'.");
    }
    // Null both when a server was named and when the port was taken; in the second case ServerUrl
    // still leads to that port.
    const auto ownServer = options.server.isEmpty() ? StartOwnServer(options.listen) : nullptr;
    const QSocketNotifier quitNotifier(quitSignals, QSocketNotifier::Read);
    QObject::connect(&quitNotifier, &QSocketNotifier::activated, &gui, &QCoreApplication::quit);

    Application app(options.dataDir + "/settings.json");
    app.stage.setTitle("Kestrun");
    app.stage.setIcon(QIcon(":/art/avatars/avatar_01.svg"));
    app.Provide<HttpClient>(std::make_shared<QtHttpClient>());
    app.Provide<Microphone>(std::make_shared<CubebMicrophone>());
    app.Provide<VoiceAudio>(std::make_shared<CubebVoiceAudio>());
    // Must be set before the next line, which builds the realtime network from it.
    ServerAddress::Url() = ServerUrl(options);
    app.Provide<RealtimeNetwork>(std::make_shared<EnetNetwork>(ServerAddress::Url()));
    app.Provide<WebSocketNetwork>(std::make_shared<QtWebSocketNetwork>());
    app.Provide<AdNetwork>(std::make_shared<HouseAdNetwork>());
    app.Provide<ConsentService>(std::make_shared<HouseConsent>());
    app.Provide<AppStore>(std::make_shared<DesktopAppStore>());
    StartGame(app);

    const FrameLoop loop(app);
    Log("Kestrun is running. Player data: " + options.dataDir +
        ". Server: " + ServerAddress::Url().toDisplayString() + (ownServer ? " (this window's own)" : ""));
    const int status = QGuiApplication::exec();
    // Runs after the event loop has ended but while the services and the window's own server still
    // exist.
    app.NotifyQuit();
    return status;
}

}  // namespace
}  // namespace kestrun

int main(int argc, char** argv) {
    return kestrun::Run(argc, argv);
}
