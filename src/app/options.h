#pragma once

#include <QUrl>

#include "protocol/address.h"

namespace kestrun {

struct Options {
    QString dataDir;
    /// Empty when the game is to run a server of its own, at `listen`.
    QUrl server;
    Address listen;
    QString caFile;
};

/// Answers --help, --version and a bad option by itself, without needing a display.
Options ParseOptions(int argc, char** argv, const QString& version);

/// Ends the program with one line.
[[noreturn]] void Refuse(const QString& reason);

}  // namespace kestrun
