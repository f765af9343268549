#pragma once

#include <functional>
#include <vector>

#include "engine/application.h"

namespace kestrun {

/// Runs work between frames, after a delay in real time: how a platform's answers reach the game.
class Later : public QObject {
    Q_OBJECT

public:
    Later() { connect(&App(), &Application::BetweenFrames, this, &Later::RunDue); }

    void Run(double delaySeconds, std::function<void()> work) {
        queue.push_back({App().time.real + delaySeconds, std::move(work)});
    }

private:
    struct Entry {
        double dueTime;
        std::function<void()> work;
    };

    void RunDue() {
        const double now = App().time.real;
        std::vector<Entry> due;
        std::erase_if(queue, [&](Entry& entry) {
            if (entry.dueTime > now) return false;
            due.push_back(std::move(entry));
            return true;
        });
        // Taken off first, since work may queue more.
        for (const Entry& entry : due) entry.work();
    }

    std::vector<Entry> queue;
};

}  // namespace kestrun
