#ifndef ANDROID_UTILS_LOG_H
#define ANDROID_UTILS_LOG_H

// The platform log. Every source file defines LOG_TAG before it includes this
// header; ALOGV is compiled out unless the file defines LOG_NDEBUG as 0.

namespace android {

enum android_LogPriority {
  ANDROID_LOG_VERBOSE = 2,
  ANDROID_LOG_DEBUG = 3,
  ANDROID_LOG_INFO = 4,
  ANDROID_LOG_WARN = 5,
  ANDROID_LOG_ERROR = 6,
};

// Formats one line and hands it to the log sink.
void log_print(int priority, const char* tag, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));

// True when a line of this priority would reach standard error or a capture.
bool log_is_loggable(int priority);

}  // namespace android

#ifndef LOG_TAG
#define LOG_TAG nullptr
#endif

#ifndef LOG_NDEBUG
#define LOG_NDEBUG 1
#endif

#if LOG_NDEBUG
#define ALOGV(...)                                                   \
  do {                                                               \
    if (false) ::android::log_print(::android::ANDROID_LOG_VERBOSE,  \
                                    LOG_TAG, __VA_ARGS__);           \
  } while (0)
#else
#define ALOGV(...) \
  ::android::log_print(::android::ANDROID_LOG_VERBOSE, LOG_TAG, __VA_ARGS__)
#endif

#define ALOGD(...) ::android::log_print(::android::ANDROID_LOG_DEBUG, LOG_TAG, __VA_ARGS__)
#define ALOGI(...) ::android::log_print(::android::ANDROID_LOG_INFO, LOG_TAG, __VA_ARGS__)
#define ALOGW(...) ::android::log_print(::android::ANDROID_LOG_WARN, LOG_TAG, __VA_ARGS__)
#define ALOGE(...) ::android::log_print(::android::ANDROID_LOG_ERROR, LOG_TAG, __VA_ARGS__)

#endif
