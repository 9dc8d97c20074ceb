// The game's time sources with one shared offset that tests and the driver move forward.
#include "platform/Clock.h"

#include <atomic>
#include <cmath>
#include <ctime>

namespace ze {

namespace {
// Offset in microseconds, so that sub-second advances add up exactly.
std::atomic<int64_t> g_offsetUs{0};
}  // namespace

int64_t Clock::wallSeconds() {
    // Whole seconds of the offset only: the wall clock has second resolution.
    int64_t off = g_offsetUs.load(std::memory_order_relaxed);
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    int64_t us = (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000 + off;
    return us >= 0 ? us / 1000000 : -((-us + 999999) / 1000000);
}

int64_t Clock::monotonicMs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    int64_t us = (int64_t)ts.tv_sec * 1000000 + ts.tv_nsec / 1000 + g_offsetUs.load(std::memory_order_relaxed);
    return us / 1000;
}

void Clock::advance(double seconds) {
    if (!std::isfinite(seconds)) return;
    g_offsetUs.fetch_add((int64_t)std::llround(seconds * 1e6), std::memory_order_relaxed);
}

double Clock::offsetSeconds() { return (double)g_offsetUs.load(std::memory_order_relaxed) / 1e6; }

void Clock::resetOffset() { g_offsetUs.store(0, std::memory_order_relaxed); }

}  // namespace ze
