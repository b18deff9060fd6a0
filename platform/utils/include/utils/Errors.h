/*
 * Defines status_t and its codes: 0 is success and each error is negative, so methods returning
 * ssize_t can carry either an index or an error.
 */
#ifndef ANDROID_UTILS_ERRORS_H
#define ANDROID_UTILS_ERRORS_H

#include <stdint.h>

namespace android {

typedef int32_t status_t;

enum {
  OK = 0,
  NO_ERROR = 0,
  UNKNOWN_ERROR = INT32_MIN,
  NAME_NOT_FOUND = -2,
  WOULD_BLOCK = -11,
  NO_MEMORY = -12,
  NO_INIT = -19,
  BAD_VALUE = -22,
  INVALID_OPERATION = -38,
  NOT_ENOUGH_DATA = -61,
  TIMED_OUT = -110,
};

}  // namespace android

#endif
