/*
 * Shared helpers take wall time, processor time and memory readings, and reduce samples to
 * percentiles.
 */
#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace kestrun {

/// How often this thread has called `new`.
std::size_t AllocationCount();

template <class Work>
double Milliseconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Unlike Milliseconds, this leaves out time spent asleep or waiting.
inline double ProcessorSecondsOfThisThread() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

/// A size from /proc/`process`/status, such as "VmRSS", in megabytes; `process` may be "self".
inline double StatusMegabytes(const std::string& process, const std::string& field) {
    std::ifstream status("/proc/" + process + "/status");
    for (std::string line; std::getline(status, line);) {
        // The colon makes the whole name match. The file counts in kB, so 51200 becomes 50.
        if (line.starts_with(field + ":")) return std::stod(line.substr(field.size() + 1)) / 1024;
    }
    // No such process or field.
    return 0;
}

// Needs at least one value and never interpolates: the median of 40 is index 19, the 20th
// smallest.
inline double Percentile(std::vector<double> values, int percent) {
    std::ranges::sort(values);
    return values[(values.size() - 1) * percent / 100];
}

}  // namespace kestrun
