#ifndef QAST_TESTS_SUPPORT_AUDIOSTREAMS_H
#define QAST_TESTS_SUPPORT_AUDIOSTREAMS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <mediafw/MetaData.h>
#include <utils/RefBase.h>

namespace qast_test {

// n bytes of the recorder's ramp from stream position firstByte on: the
// 16-bit little-endian sample at sample index i is i mod 2^16.
std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n);

// Expects the format of a raw PCM stream with these values.
void expectRawAudioFormat(const android::sp<android::MetaData>& format, int32_t sampleRate,
                          int32_t channels, int32_t maxInputSize);

}  // namespace qast_test

#endif
