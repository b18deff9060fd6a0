#ifndef ANDROID_UTILS_TESTING_BOUNDEDLOG_H
#define ANDROID_UTILS_TESTING_BOUNDEDLOG_H

#include <stddef.h>

#include <vector>

namespace android {
namespace testing {

// Appends to a stand-in's log of calls. With a limit (0: none) the log keeps
// at least the newest `limit` entries and at most twice as many, so a long
// run (the demo's) stays bounded while each append stays cheap.
template <typename T>
void appendBounded(std::vector<T>* log, T entry, size_t limit) {
  log->push_back(std::move(entry));
  if (limit != 0 && log->size() >= 2 * limit) {
    log->erase(log->begin(), log->end() - typename std::vector<T>::difference_type(limit));
  }
}

}  // namespace testing
}  // namespace android

#endif
