#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>

namespace kestrun {

/// Why a server cannot start, as one line for whoever started it.
struct StartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Most likely by another server, which a game can then use.
struct PortTaken : StartError {
    using StartError::StartError;
};

inline void LogServer(const std::string& line) {
    std::fprintf(stderr, "kestrun-server: %s\n", line.c_str());
}

}  // namespace kestrun
