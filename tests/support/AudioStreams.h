#ifndef QAST_TESTS_SUPPORT_AUDIOSTREAMS_H
#define QAST_TESTS_SUPPORT_AUDIOSTREAMS_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace qast_test {

// n bytes of the recorder's ramp from stream position firstByte on: the
// 16-bit little-endian sample at sample index i is i mod 2^16.
std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n);

}  // namespace qast_test

#endif
