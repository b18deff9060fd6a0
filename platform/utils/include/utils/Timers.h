#ifndef ANDROID_UTILS_TIMERS_H
#define ANDROID_UTILS_TIMERS_H

#include <stdint.h>

namespace android {

typedef int64_t nsecs_t;

enum {
  SYSTEM_TIME_REALTIME = 0,
  SYSTEM_TIME_MONOTONIC = 1,
};

// Nanoseconds of the given clock. The monotonic clock can be moved forward or
// frozen by the test controls; nothing else in the stand-ins follows it.
nsecs_t systemTime(int clock = SYSTEM_TIME_MONOTONIC);

constexpr nsecs_t seconds_to_nanoseconds(nsecs_t s) { return s * 1000000000LL; }
constexpr nsecs_t milliseconds_to_nanoseconds(nsecs_t ms) { return ms * 1000000LL; }
constexpr nsecs_t microseconds_to_nanoseconds(nsecs_t us) { return us * 1000LL; }
constexpr nsecs_t nanoseconds_to_seconds(nsecs_t ns) { return ns / 1000000000LL; }
constexpr nsecs_t nanoseconds_to_milliseconds(nsecs_t ns) { return ns / 1000000LL; }
constexpr nsecs_t nanoseconds_to_microseconds(nsecs_t ns) { return ns / 1000LL; }

}  // namespace android

#endif
