/*
 * Compares two memory blocks and reports the first differing byte as a gtest failure.
 */
#include "tests/support/primitives/Compare.h"

#include <cstring>
#include <iomanip>

namespace nrxtest {

::testing::AssertionResult bytesEqual(const void* actual, const void* expected, size_t bytes) {
  const uint8_t* a = static_cast<const uint8_t*>(actual);
  const uint8_t* e = static_cast<const uint8_t*>(expected);
  // Zero bytes count as equal without either pointer being read.
  if (bytes == 0 || std::memcmp(a, e, bytes) == 0) return ::testing::AssertionSuccess();
  for (size_t i = 0; i < bytes; ++i) {
    if (a[i] != e[i]) {
      // std::hex follows the index and length, so those print in decimal; the casts make the bytes
      // print as numbers, not characters.
      return ::testing::AssertionFailure() << "byte " << i << " of " << bytes << " is 0x" << std::hex
                                           << static_cast<int>(a[i]) << ", expected 0x" << static_cast<int>(e[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace nrxtest
