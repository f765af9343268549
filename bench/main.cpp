/*
 * Runs the benchmarks within one headless setup and replaces the global new and delete, so that
 * allocations can be counted.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "measure.h"
#include "support/headless.h"

namespace {

// One count per thread: what other threads allocate does not show up in a caller's difference.
thread_local std::size_t allocations = 0;

}  // namespace

std::size_t kestrun::AllocationCount() {
    return allocations;
}

// Not inlined, or GCC takes these for a mismatched malloc and delete.
[[gnu::noinline]] void* operator new(std::size_t size) {
    ++allocations;
    if (void* memory = std::malloc(size)) return memory;
    throw std::bad_alloc();
}

[[gnu::noinline]] void operator delete(void* memory) noexcept {
    std::free(memory);
}

[[gnu::noinline]] void operator delete(void* memory, std::size_t /*size*/) noexcept {
    std::free(memory);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
    // Must outlive the run below.
    const kestrun::Headless headless(argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
