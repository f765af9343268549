#include "engine/frame_loop.h"

#include <QEvent>
#include <QGuiApplication>

#include "engine/application.h"
#include "engine/log.h"

namespace kestrun {
namespace {

using namespace std::chrono_literals;

/// A lobby left alone draws nothing, and stepping it 60 times a second only warms the processor. Longer than
/// a second, so that a countdown that changes once a second keeps the full rate.
constexpr auto IdleAfter = 2s;
/// Still often enough that news from the network shows soon after it came.
constexpr auto IdlePeriod = 100ms;

}  // namespace

FrameLoop::FrameLoop(Application& app) : app(app) {
    QSurfaceFormat format = app.stage.requestedFormat();
    format.setSwapInterval(app.vSyncCount);
    app.stage.setFormat(format);
    app.stage.show();

    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &FrameLoop::FollowSystemState);
    connect(&app.stage, &QWindow::windowStateChanged, this, &FrameLoop::FollowSystemState);
    // The first scene was loaded before the loop was made.
    undrawnScene = app.scenes.ActiveName();
    connect(&app.scenes, &Scenes::SceneLoaded, this, [this](const QString& name) {
        sceneIsNew = true;
        undrawnScene = name;
    });
    // A render thread may draw; the report is made on this one.
    connect(
        &app.stage, &QQuickWindow::frameSwapped, this,
        [this] {
            const Clock::time_point drawnAt = Clock::now();
            QMetaObject::invokeMethod(this, [this, drawnAt] {
                lastActive = drawnAt;
                ReportDrawn(drawnAt);
            });
        },
        Qt::DirectConnection);
    app.stage.installEventFilter(this);
    connect(&timer, &QTimer::timeout, this, &FrameLoop::Tick);
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(0);
}

void FrameLoop::Tick() {
    using namespace std::chrono;
    if (app.IsPaused()) {
        emit app.BetweenFrames();
        timer.start(50ms);
        return;
    }

    Step();
    // A new scene is not drawn before its behaviours have had their first frame to fill it in.
    if (std::exchange(sceneIsNew, false)) Step();

    // Deadlines add up, so whole-millisecond timers still average the target; lost time is not made up.
    isIdle = Clock::now() - lastActive > IdleAfter;
    const nanoseconds period = isIdle ? IdlePeriod : nanoseconds(1s) / std::max(app.targetFrameRate, 1);
    nextFrame = std::max(nextFrame + period, Clock::now());
    timer.start(std::max(round<milliseconds>(nextFrame - Clock::now()), 1ms));
}

bool FrameLoop::eventFilter(QObject* watched, QEvent* event) {
    if (event->isInputEvent() || event->type() == QEvent::Expose || event->type() == QEvent::Resize) WakeUp();
    return QObject::eventFilter(watched, event);
}

void FrameLoop::WakeUp() {
    lastActive = Clock::now();
    if (!std::exchange(isIdle, false) || app.IsPaused()) return;
    // The input is answered in this frame, not at the end of an idle wait.
    nextFrame = lastActive;
    timer.start(0);
}

void FrameLoop::Step() {
    const auto now = Clock::now();
    app.Step(std::chrono::duration<double>(now - std::exchange(lastFrame, now)).count());
}

void FrameLoop::ReportDrawn(Clock::time_point drawnAt) {
    if (undrawnScene.isEmpty()) return;
    const std::chrono::duration<double, std::milli> waited = drawnAt - app.scenes.ActiveAskedAt();
    Log(QString("[Scene] %1 drawn %2 ms after its load was asked for")
            .arg(std::exchange(undrawnScene, {}))
            .arg(qRound(waited.count())));
}

void FrameLoop::FollowSystemState() {
    const Qt::ApplicationState state = QGuiApplication::applicationState();
    app.SetFocused(state == Qt::ApplicationActive);
    const bool paused =
        state == Qt::ApplicationSuspended || app.stage.windowStates().testFlag(Qt::WindowMinimized);
    // Nothing but the room and chat services runs while paused, which is worth knowing in a log.
    if (paused != app.IsPaused()) Log(paused ? "[App] Paused" : "[App] Resumed");
    app.SetPaused(paused);
}

}  // namespace kestrun
