#pragma once

#include <QQuickItem>
#include <QStringList>

namespace kestrun {

/// The smallest lettering that a phone held at arm's length still reads, in canvas units.
constexpr double LegibleCanvasSize = 24;

/// One line for each text of ours, shown under `root`, that is cut, elided, shrunk below a legible
/// size or taller than its box. `canvasScale` is the window's pixels per canvas unit.
QStringList TextsThatDoNotFit(const QQuickItem& root, double canvasScale);

}  // namespace kestrun
