#pragma once

#include <QGuiApplication>
#include <QTemporaryDir>

#include <functional>
#include <optional>

namespace kestrun {

/// Qt without a display, and with a scratch folder in place of the user's. Child processes inherit both.
class Headless {
public:
    Headless(int& argc, char** argv);

private:
    QTemporaryDir home;
    std::optional<QGuiApplication> gui;
};

/// Whether a sanitizer slows this build, whose figures of speed are then not the program's.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool IsSanitized = true;
#else
inline constexpr bool IsSanitized = false;
#endif

/// Runs Qt's event loop until `condition` holds; false when it did not in time.
bool WaitFor(const std::function<bool()>& condition, int timeoutSeconds = 30);

}  // namespace kestrun
