/*
 * Holds the registered reset functions and the counter that orders events across recorders.
 * resetTestState runs the functions in registration order and leaves the counter running.
 */
#include <utils/testing/TestState.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace android {
namespace testing {

namespace {
struct Registry {
  std::mutex lock;
  std::vector<TestStateReset> resets;
};

// Never destroyed, so registrations from static constructors in any order work.
Registry& registry() {
  static Registry* r = new Registry;
  return *r;
}

std::atomic<uint64_t> gEventSequence{0};
}  // namespace

void registerTestStateReset(TestStateReset reset) {
  Registry& r = registry();
  std::lock_guard<std::mutex> l(r.lock);
  r.resets.push_back(reset);
}

void resetTestState() {
  // Works on a copy so that the lock is free while the functions run; one that registers another
  // reset would otherwise deadlock.
  std::vector<TestStateReset> resets;
  {
    Registry& r = registry();
    std::lock_guard<std::mutex> l(r.lock);
    resets = r.resets;
  }
  for (TestStateReset reset : resets) reset();
}

// fetch_add returns the old value, so the first number handed out is 1.
uint64_t nextEventSequence() { return gEventSequence.fetch_add(1, std::memory_order_relaxed) + 1; }

}  // namespace testing
}  // namespace android
