// The time sources the game reads: the wall clock (seconds since the epoch) and the monotonic tick
// (milliseconds), both of which tests and the driver can move forward.
#pragma once
#include <cstdint>

namespace ze {

class Clock {
public:
    static int64_t wallSeconds();      // time(nullptr) + offset
    static int64_t monotonicMs();      // CLOCK_MONOTONIC in ms + offset
    static void advance(double seconds);  // moves both forward
    static double offsetSeconds();
    static void resetOffset();
};

}  // namespace ze
