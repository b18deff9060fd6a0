#include "tests/support/AudioStreams.h"

namespace qast_test {

std::vector<uint8_t> rampBytes(uint64_t firstByte, size_t n) {
  std::vector<uint8_t> out(n);
  for (size_t i = 0; i < n; ++i) {
    const uint64_t pos = firstByte + i;
    const uint16_t sample = uint16_t(pos / 2);
    out[i] = (pos & 1) != 0 ? uint8_t(sample >> 8) : uint8_t(sample & 0xFF);
  }
  return out;
}

}  // namespace qast_test
