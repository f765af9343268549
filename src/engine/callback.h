#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace kestrun {

/// A function bound to the object it works on. Calling it does nothing when it is empty or that object
/// is gone, so it is safe to hand to something that lives longer.
template <class... Args>
class Callback {
public:
    Callback() = default;
    Callback(QObject* owner, std::function<void(Args...)> function)
        : owner(owner), function(std::move(function)) {}

    /// Also while its owner is gone, when calling it does nothing.
    bool IsSet() const { return static_cast<bool>(function); }

    void operator()(Args... args) const {
        // A copy runs, since the function may replace this very callback.
        if (const auto copy = function; owner && copy) copy(args...);
    }

private:
    QPointer<QObject> owner;
    std::function<void(Args...)> function;
};

}  // namespace kestrun
