#pragma once

#include <QTimer>

#include <chrono>

namespace kestrun {

class Application;

/// Shows the window and, while it lives, steps the application in real time from Qt's event loop.
/// It also passes on the focus and the pause; a minimised window is paused and runs no frames. It logs
/// when each scene was first drawn, timed from the request to load it. A window that has drawn nothing
/// and had no input for a while is stepped less often, until it draws or is touched again.
class FrameLoop : public QObject {
public:
    explicit FrameLoop(Application& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Clock = std::chrono::steady_clock;

    void Tick();
    /// Back to the full frame rate, at once.
    void WakeUp();
    void Step();
    void FollowSystemState();
    void ReportDrawn(Clock::time_point drawnAt);

    Application& app;
    QTimer timer;
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point nextFrame = lastFrame;
    Clock::time_point lastActive = lastFrame;
    bool isIdle = false;
    bool sceneIsNew = false;
    /// The scene not yet drawn, if any.
    QString undrawnScene;
};

}  // namespace kestrun
