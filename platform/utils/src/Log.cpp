/*
 * Formats log lines and delivers them to standard error, gated by a threshold, and to every
 * registered LogCapture, which gets debug priority and above whatever the threshold. The shared
 * Sink holds the threshold and the capture list; its lock guards the list, while each capture
 * guards its own lines. A LogCapture registers itself on construction and leaves the list on
 * destruction. The locks nest in one order, the sink's first and then the capture's.
 */
#include <utils/Log.h>

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <utils/testing/LogCapture.h>
#include <utils/testing/LogLevel.h>
#include <utils/testing/TestState.h>

namespace android {

namespace {

// Only the first character counts, so "warn" and "W" both give the warning priority. An unset,
// empty or unknown value falls back to info.
int thresholdFromEnvironment() {
  const char* v = getenv("QAST_LOG_LEVEL");
  if (v == nullptr || v[0] == '\0') return ANDROID_LOG_INFO;
  int priority = testing::logPriorityOf(v[0]);
  return priority < 0 ? ANDROID_LOG_INFO : priority;
}

// Priorities without a case of their own, those above error included, print as E.
char levelLetter(int priority) {
  switch (priority) {
    case ANDROID_LOG_VERBOSE: return 'V';
    case ANDROID_LOG_DEBUG: return 'D';
    case ANDROID_LOG_INFO: return 'I';
    case ANDROID_LOG_WARN: return 'W';
    default: return 'E';
  }
}

// The sink is created on first use and never destroyed, so static
// constructors and code running at exit can log.
struct Sink {
  // Atomic because log calls compare against it without taking the lock.
  std::atomic<int> threshold{thresholdFromEnvironment()};
  std::mutex lock;
  std::vector<testing::LogCapture*> captures;
};

Sink& sink() {
  static Sink* s = new Sink;
  return *s;
}

}  // namespace

// A live capture makes debug lines loggable even below the threshold; otherwise callers that ask
// first would skip lines the capture should see. With the threshold at info, debug passes only
// while a capture is registered, and verbose does not pass.
bool log_is_loggable(int priority) {
  Sink& s = sink();
  if (priority >= s.threshold) return true;
  if (priority < ANDROID_LOG_DEBUG) return false;
  std::lock_guard<std::mutex> l(s.lock);
  return !s.captures.empty();
}

void log_print(int priority, const char* tag, const char* fmt, ...) {
  Sink& s = sink();
  bool toStderr = priority >= s.threshold;
  bool capturing;
  {
    std::lock_guard<std::mutex> l(s.lock);
    capturing = !s.captures.empty() && priority >= ANDROID_LOG_DEBUG;
  }
  // Leaves before formatting, so a line nobody receives costs only the checks above.
  if (!toStderr && !capturing) return;

  va_list ap;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so the pass that writes the text needs its own copy.
  va_list ap2;
  va_copy(ap2, ap);
  int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string text;
  if (n > 0) {
    // vsnprintf also writes a terminating NUL, which the second resize removes: for "ab", n is 2,
    // the buffer is 3 bytes and the text ends at 2.
    text.resize(size_t(n) + 1);
    vsnprintf(&text[0], text.size(), fmt, ap2);
    text.resize(size_t(n));
  }
  va_end(ap2);

  if (tag == nullptr) tag = "";

  if (capturing) {
    // Holding the sink lock while recording makes a LogCapture destructor wait, so a capture
    // cannot leave the list while its record runs.
    std::lock_guard<std::mutex> l(s.lock);
    for (testing::LogCapture* c : s.captures) c->record(priority, tag, text);
  }

  if (toStderr) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char head[64];
    // The fraction is microseconds padded to six digits: 1234567 ns prints as 001234.
    snprintf(head, sizeof(head), "%lld.%06ld %ld %c ", static_cast<long long>(ts.tv_sec),
             ts.tv_nsec / 1000, static_cast<long>(syscall(SYS_gettid)), levelLetter(priority));
    std::string line = head;
    line += tag;
    line += ": ";
    line += text;
    if (line.empty() || line.back() != '\n') line += '\n';
    ssize_t off = 0;
    // write may take only part of the line, so the loop goes on from where it stopped. An error
    // drops the rest of the line.
    while (off < ssize_t(line.size())) {
      ssize_t w = write(STDERR_FILENO, line.data() + off, line.size() - size_t(off));
      if (w <= 0) break;
      off += w;
    }
  }
}

namespace testing {

int logPriorityOf(char letter) {
  switch (letter) {
    case 'V': case 'v': return ANDROID_LOG_VERBOSE;
    case 'D': case 'd': return ANDROID_LOG_DEBUG;
    case 'I': case 'i': return ANDROID_LOG_INFO;
    case 'W': case 'w': return ANDROID_LOG_WARN;
    case 'E': case 'e': return ANDROID_LOG_ERROR;
    default: return -1;
  }
}

void setLogThreshold(int priority) { sink().threshold = priority; }

LogCapture::LogCapture() {
  Sink& s = sink();
  std::lock_guard<std::mutex> l(s.lock);
  s.captures.push_back(this);
}

LogCapture::~LogCapture() {
  Sink& s = sink();
  std::lock_guard<std::mutex> l(s.lock);
  s.captures.erase(std::remove(s.captures.begin(), s.captures.end(), this), s.captures.end());
}

void LogCapture::record(int level, const char* tag, const std::string& text) {
  {
    std::lock_guard<std::mutex> l(mLock);
    // The sequence number is drawn under mLock, so the stored lines are in ascending sequence
    // order.
    mLines.push_back(LogLine{nextEventSequence(), level, tag, text});
  }
  mChanged.notify_all();
}

std::vector<LogLine> LogCapture::lines() const {
  std::lock_guard<std::mutex> l(mLock);
  return mLines;
}

size_t LogCapture::count(int level, const std::string& tag, const std::string& text) const {
  std::lock_guard<std::mutex> l(mLock);
  size_t n = 0;
  for (const LogLine& line : mLines) {
    if (line.level == level && line.tag == tag && line.text == text) ++n;
  }
  return n;
}

bool LogCapture::waitFor(int level, const std::string& tag, const std::string& text,
                         nsecs_t timeoutNs) const {
  return waitFor(
      [&](const LogLine& line) {
        return line.level == level && line.tag == tag && line.text == text;
      },
      timeoutNs);
}

// Lines recorded before the call can match too. The predicate runs with mLock held, so it must not
// call methods of this capture or log at debug level or above, which would try to take the same
// lock again.
bool LogCapture::waitFor(const std::function<bool(const LogLine&)>& match,
                         nsecs_t timeoutNs) const {
  std::unique_lock<std::mutex> l(mLock);
  size_t checked = 0;
  // The deadline is fixed once, so wakeups for other lines do not lengthen the wait.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::nanoseconds(timeoutNs);
  for (;;) {
    for (; checked < mLines.size(); ++checked) {
      if (match(mLines[checked])) return true;
    }
    if (mChanged.wait_until(l, deadline) == std::cv_status::timeout) {
      // A line may have arrived between the timeout and getting the lock back, so the new lines
      // get one last check.
      for (; checked < mLines.size(); ++checked) {
        if (match(mLines[checked])) return true;
      }
      return false;
    }
  }
}

void LogCapture::clear() {
  std::lock_guard<std::mutex> l(mLock);
  mLines.clear();
}

}  // namespace testing
}  // namespace android
