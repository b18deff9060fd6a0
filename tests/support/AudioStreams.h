#ifndef QAST_TESTS_SUPPORT_AUDIOSTREAMS_H
#define QAST_TESTS_SUPPORT_AUDIOSTREAMS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <audio/testing/AudioRecordControl.h>
#include <mediafw/MetaData.h>
#include <utils/RefBase.h>

namespace qast_test {

// n bytes of the recorder's ramp from stream position firstByte on: the
// 16-bit little-endian sample at sample index i is i mod 2^16.
std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n);

// A buffer that the capture source makes of the recorder's ramp.
struct CapturedBuffer {
  int64_t timeUs = 0;
  std::vector<uint8_t> bytes;
};

// The whole buffers that the capture source makes of these deliveries of the
// ramp: lost frames are heard of only once a buffer was queued; up to one
// buffer's worth of them becomes silence before the data, and each whole
// buffer beyond that only moves the time on.
std::vector<CapturedBuffer> expectedCapture(
    const std::vector<android::testing::AudioDelivery>& deliveries, uint32_t sampleRate,
    uint32_t framesPerBuffer, uint32_t frameSize);

// Expects the format of a raw PCM stream with these values.
void expectRawAudioFormat(const android::sp<android::MetaData>& format, int32_t sampleRate,
                          int32_t channels, int32_t maxInputSize);

}  // namespace qast_test

#endif
