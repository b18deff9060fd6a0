#ifndef ANDROID_VIDEOENCODER_TESTING_VIDEOENCODERCONTROL_H
#define ANDROID_VIDEOENCODER_TESTING_VIDEOENCODERCONTROL_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include <utils/Timers.h>
#include <videoencoder/VideoEncoderDefs.h>

namespace android {
namespace testing {

// One call of an encoder of this process, with a copy of the record it was
// given (after the call, so a get shows what it returned).
struct VideoEncoderCall {
  enum Op {
    kCreate,
    kRelease,
    kStart,
    kStop,
    kFlush,
    kEncode,
    kGetOutput,
    kGetParameters,
    kSetParameters,
    kGetConfig,
    kSetConfig,
    kGetMaxOutSize,
  };

  uint64_t sequence = 0;  // nextEventSequence()
  uint64_t encoder = 0;   // 1 for the first encoder created, and so on
  Op op = kCreate;
  uint32_t type = 0;      // the record's type code, 0 without a record
  std::vector<uint8_t> record;
  int64_t timeStamp = 0;  // kEncode: the input's; kGetOutput: the output's
  uint32_t value = 0;     // kGetMaxOutSize: the size; kGetOutput: the data size
  Encode_Status result = ENCODE_SUCCESS;

  // The record as its type, for a test that knows the type.
  template <typename T>
  T as() const {
    T t{};
    size_t n = record.size() < sizeof(T) ? record.size() : sizeof(T);
    if (n > 0) memcpy(static_cast<void*>(&t), record.data(), n);
    return t;
  }
};

// Failures that the next encoders produce; all off after resetTestState().
struct VideoEncoderFaults {
  bool createFails = false;
  Encode_Status startResult = ENCODE_SUCCESS;
  // The encode calls of an encoder counted from 1 since its start: the first
  // that fails (0: none), and after it every encodeFailEvery-th (0: only the
  // first), with encodeFailStatus.
  uint32_t encodeFailFirst = 0;
  uint32_t encodeFailEvery = 0;
  Encode_Status encodeFailStatus = ENCODE_INVALID_SURFACE;
  // The getOutput calls counted the same way: the one that fails (0: none)
  // with outputFailStatus; its unit is dropped.
  uint32_t outputFailAt = 0;
  Encode_Status outputFailStatus = ENCODE_NO_OUTPUT;
  // Results of setConfig for the rate-control record and the IDR request.
  Encode_Status bitRateConfigResult = ENCODE_SUCCESS;
  Encode_Status idrRequestResult = ENCODE_SUCCESS;
  // Codes slices as slice_type 2 and 0 instead of 7 and 5.
  bool allSliceTypes = false;
};

void setVideoEncoderFaults(const VideoEncoderFaults& faults);
VideoEncoderFaults videoEncoderFaults();

std::vector<VideoEncoderCall> videoEncoderCalls();
void clearVideoEncoderCalls();
// Keeps only about the newest `entries` calls and bit-rate changes (0, the
// default after resetTestState: every one), for a process that runs long.
void setVideoEncoderLogLimit(size_t entries);
// The bit rates that rate-control configurations changed to, in order.
std::vector<uint32_t> videoEncoderBitRateChanges();
size_t liveVideoEncoderCount();
// Waits until an encoder call of the kind was logged count times.
bool waitForVideoEncoderCalls(VideoEncoderCall::Op op, size_t count, nsecs_t timeoutNs);

}  // namespace testing
}  // namespace android

#endif
