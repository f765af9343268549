#pragma once

#include <QQuickItem>
#include <QStringList>

namespace kestrun {

/// The smallest lettering that a phone held at arm's length still reads, in canvas units.
constexpr double LegibleCanvasSize = 24;

/// One line for each text of ours, shown under `root`, that is cut, elided, shrunk below a legible
/// size, taller than its box, or broken into lines where its script never breaks: before a closing stop,
/// bracket or mark, or before the last character of the text alone. `canvasScale` is the window's pixels
/// per canvas unit.
QStringList TextsThatDoNotFit(const QQuickItem& root, double canvasScale);

}  // namespace kestrun
