#ifndef ANDROID_UTILS_TESTING_TIME_H
#define ANDROID_UTILS_TESTING_TIME_H

#include <utils/Timers.h>

namespace android {
namespace testing {

// Moves systemTime(SYSTEM_TIME_MONOTONIC) forward by ns at once. A negative
// value is refused (returns false). Looper delays, Condition::waitRelative and
// ALooper::GetNowUs keep the real clock.
bool advanceMonotonicTime(nsecs_t ns);
// Makes systemTime(SYSTEM_TIME_MONOTONIC) return exactly ns until unfrozen.
void freezeMonotonicTime(nsecs_t ns);
void unfreezeMonotonicTime();
// Clears the offset and the frozen value.
void resetMonotonicTime();

}  // namespace testing
}  // namespace android

#endif
