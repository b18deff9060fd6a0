#ifndef ANDROID_VIDEOENCODER_SRC_ENCODERREGISTRY_H
#define ANDROID_VIDEOENCODER_SRC_ENCODERREGISTRY_H

#include <stdint.h>

#include <videoencoder/testing/VideoEncoderControl.h>

namespace android {
namespace videoencoder {

// The process-wide side of the encoders: the call log, the failure switches
// and the counts that the test controls read.
void logCall(testing::VideoEncoderCall call);
testing::VideoEncoderFaults currentFaults();
void recordBitRateChange(uint32_t bitRate);
// A new encoder's number, from 1.
uint64_t encoderCreated();
void encoderReleased();

}  // namespace videoencoder
}  // namespace android

#endif
