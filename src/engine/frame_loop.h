#pragma once

#include <QTimer>

#include <chrono>

namespace kestrun {

class Application;

/// Shows the window and, while it lives, steps the application in real time from Qt's event loop.
/// It also passes on the focus and the pause; a minimised window is paused and runs no frames. It logs
/// when each scene was first drawn, timed from the request to load it.
class FrameLoop : public QObject {
public:
    explicit FrameLoop(Application& app);

private:
    using Clock = std::chrono::steady_clock;

    void Tick();
    void Step();
    void FollowSystemState();
    void ReportDrawn(Clock::time_point drawnAt);

    Application& app;
    QTimer timer;
    Clock::time_point lastFrame = Clock::now();
    Clock::time_point nextFrame = lastFrame;
    bool sceneIsNew = false;
    /// The scene not yet drawn, if any.
    QString undrawnScene;
};

}  // namespace kestrun
