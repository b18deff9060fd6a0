#ifndef ANDROID_UTILS_TESTING_LOGLEVEL_H
#define ANDROID_UTILS_TESTING_LOGLEVEL_H

namespace android {
namespace testing {

// The lowest priority that reaches standard error from now on, in place of
// the one QAST_LOG_LEVEL gave; a program sets it before anything logs.
void setLogThreshold(int priority);
// The priority of a QAST_LOG_LEVEL letter (V, D, I, W, E, either case); -1
// for anything else.
int logPriorityOf(char letter);

}  // namespace testing
}  // namespace android

#endif
