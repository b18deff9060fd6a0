#ifndef ANDROID_UTILS_TESTING_TESTSTATE_H
#define ANDROID_UTILS_TESTING_TESTSTATE_H

#include <stdint.h>

namespace android {
namespace testing {

// Every stand-in registers the function that clears its test controls; the
// shared test main calls resetTestState() between tests.
typedef void (*TestStateReset)();
void registerTestStateReset(TestStateReset reset);
void resetTestState();

// One process-wide counter; every recorder of the stand-ins stamps its records
// with it, so a test can check the order of events across stand-ins.
uint64_t nextEventSequence();

// Registers a reset function from a static constructor.
struct TestStateResetRegistration {
  explicit TestStateResetRegistration(TestStateReset reset) { registerTestStateReset(reset); }
};

}  // namespace testing
}  // namespace android

#endif
