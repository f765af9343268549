/*
 * Sets up Qt for a run without a screen, and waits on conditions by running its event loop.
 */
#include "support/headless.h"

#include <QDeadlineTimer>
#include <QTimer>

namespace kestrun {

Headless::Headless(int& argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    qputenv("LC_ALL", "C.UTF-8");
    for (const char* name :
         {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        qputenv(name, home.path().toUtf8());
    }
    // Built only now, as Qt reads the platform choice from the environment when the application is
    // constructed.
    gui.emplace(argc, argv);
}

bool WaitFor(const std::function<bool()>& condition, int timeoutSeconds) {
    const QDeadlineTimer deadline(timeoutSeconds * 1000LL);
    QTimer wakeUp;
    // Without these ticks, processEvents could block with no event coming, and neither condition
    // nor deadline would be looked at.
    wakeUp.start(10);
    while (!condition()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace kestrun
