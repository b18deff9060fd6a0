/*
 * Reports a failed check: the two entry points build a "file:line expr" message, with both values
 * when given, and fail logs it, writes it to standard error and aborts the process.
 */
#include <utils/Check.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

namespace android {

namespace {
[[noreturn]] void fail(const char* tag, const std::string& message) {
  log_print(ANDROID_LOG_ERROR, tag, "%s", message.c_str());
  // This write happens whatever the log threshold is. It bypasses stdio, whose buffers abort need
  // not flush.
  std::string line = message + "\n";
  ssize_t w = write(STDERR_FILENO, line.data(), line.size());
  (void)w;
  abort();
}
}  // namespace

void checkFailed(const char* tag, const char* file, int line, const char* expr) {
  fail(tag, std::string(file) + ":" + std::to_string(line) + " " + expr + " failed.");
}

void checkFailedValues(const char* tag, const char* file, int line, const char* expr,
                       const std::string& a, const std::string& b) {
  fail(tag, std::string(file) + ":" + std::to_string(line) + " " + expr + " failed: " + a +
                " vs. " + b);
}

}  // namespace android
