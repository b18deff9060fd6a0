#ifndef ANDROID_UIBC_TESTING_UIBCRECORDER_H
#define ANDROID_UIBC_TESTING_UIBCRECORDER_H

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include <uibc/UibcController.h>
#include <utils/Errors.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

struct UibcEvent {
  enum Kind { kConstructed, kStarted, kStopped, kDestroyed };

  uint64_t sequence = 0;  // nextEventSequence(); for kStarted when start returns
  Kind kind = kConstructed;
  const UibcController* controller = nullptr;  // identity only
  // kStarted: the host and the capability bytes given, and the result.
  std::string host;
  std::array<uint8_t, 16> caps{};
  status_t result = OK;
};

// The process-wide record of every UibcController, in order. Reset between
// tests.
class UibcRecorder {
 public:
  static std::vector<UibcEvent> events();
  static size_t count(UibcEvent::Kind kind);
  static bool waitFor(UibcEvent::Kind kind, size_t count, nsecs_t timeoutNs);
  // What start returns from now on.
  static void setStartResult(status_t result);
  // How long start takes, from now on.
  static void setStartDelay(nsecs_t delayNs);
  static void reset();
};

}  // namespace testing
}  // namespace android

#endif
