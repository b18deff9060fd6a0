#ifndef ANDROID_UTILS_TESTING_LOGCAPTURE_H
#define ANDROID_UTILS_TESTING_LOGCAPTURE_H

#include <stdint.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <utils/Log.h>
#include <utils/Timers.h>

namespace android {
namespace testing {

struct LogLine {
  uint64_t sequence;  // from nextEventSequence()
  int level;          // ANDROID_LOG_DEBUG ... ANDROID_LOG_ERROR
  std::string tag;
  std::string text;   // exactly as formatted, a trailing "\n" included
};

// Records every line at debug level or above while it lives, whatever the
// threshold of standard error. Thread safe.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> lines() const;
  size_t count(int level, const std::string& tag, const std::string& text) const;
  // Waits until a matching line was recorded; false when the time ran out.
  bool waitFor(int level, const std::string& tag, const std::string& text,
               nsecs_t timeoutNs) const;
  // The same with a predicate of the caller.
  bool waitFor(const std::function<bool(const LogLine&)>& match, nsecs_t timeoutNs) const;
  void clear();

  // Called by the log sink.
  void record(int level, const char* tag, const std::string& text);

 private:
  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::vector<LogLine> mLines;
};

}  // namespace testing
}  // namespace android

#endif
