#pragma once

#include <QImage>
#include <QPointF>
#include <QTemporaryDir>

#include <optional>

#include "support/child_process.h"

namespace kestrun {

/// The program kestrun as a player sees it: in a real window on an X display of its own, with its own
/// data folder, tapped with a real pointer. It hears nothing unless a sound server is given.
class DesktopGame {
public:
    /// Throws when the display does not come up.
    explicit DesktopGame(const QStringList& options, const QStringList& environment = {});

    /// The whole log so far.
    QString Log() const;
    /// Waits until the log has had `text` this many times, in all; false when that took too long.
    bool WaitForLine(const QString& text, int times = 1, int timeoutSeconds = 60) const;
    /// A click on a point of the 1080 x 1920 canvas.
    void Tap(QPointF canvasPoint) const;
    /// What the screen shows, at the canvas's scale; null when it cannot be read.
    QImage Grab() const;
    /// Keys, as typed on a keyboard.
    void Type(const QString& text) const;
    void Signal(int signal) const { game->Signal(signal); }
    bool Succeeds() { return game->Succeeds(); }

    QTemporaryDir folder;

private:
    void Control(const QStringList& arguments) const;

    std::optional<ChildProcess> display;
    QString displayName;
    std::optional<ChildProcess> game;
};

}  // namespace kestrun
