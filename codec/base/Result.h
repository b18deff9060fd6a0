// The status codes of the codec class layer: 0 for success, a negative
// value for each kind of failure.
#ifndef QAST_CODEC_BASE_RESULT_H
#define QAST_CODEC_BASE_RESULT_H

#include <stdint.h>

namespace KVR {

typedef int32_t Result;

constexpr Result ResultOk = 0;
constexpr Result ResultFailed = -999;
constexpr Result ResultNotInitialized = -998;
constexpr Result ResultNullPointer = -995;
constexpr Result ResultNotEnoughData = -996;
constexpr Result ResultBusy = -987;
constexpr Result ResultAllocFailed = -883;
constexpr Result ResultBadParams = -899;
constexpr Result ResultNotImplemented = -878;
constexpr Result ResultBadAlignment = -876;

}  // namespace KVR

#endif
