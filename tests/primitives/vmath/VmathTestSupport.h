#ifndef QAST_TESTS_PRIMITIVES_VMATH_VMATHTESTSUPPORT_H
#define QAST_TESTS_PRIMITIVES_VMATH_VMATHTESTSUPPORT_H

#include <cstdint>

namespace nrxtest {

// The generic kernels follow their recipe, which is not correctly rounded
// everywhere: these six inputs, found by a sweep of every float, round the
// other way. They are kept as they are.
struct KnownRoundingException {
  bool cosine;
  uint32_t x;
  uint32_t result;
  uint32_t correctlyRounded;
};

inline constexpr KnownRoundingException kKnownRoundingExceptions[] = {
    {false, 0x46199998, 0xBEB1FA5E, 0xBEB1FA5D}, {false, 0xC6199998, 0x3EB1FA5E, 0x3EB1FA5D},
    {true, 0x5F18B878, 0x3F7F14BC, 0x3F7F14BB},  {true, 0xDF18B878, 0x3F7F14BC, 0x3F7F14BB},
    {true, 0x6115CB11, 0x3F78142E, 0x3F78142F},  {true, 0xE115CB11, 0x3F78142E, 0x3F78142F},
};

inline bool isKnownRoundingException(bool cosine, uint32_t x) {
  for (const KnownRoundingException& k : kKnownRoundingExceptions) {
    if (k.cosine == cosine && k.x == x) return true;
  }
  return false;
}

// Sets the x87 precision (inexact) flag with the test's own instructions, so
// a call can be seen to clear the flags or to leave them alone. Only the
// precision flag: callers keep it masked.
inline void raiseX87Inexact() {
  asm volatile("fldpi\n\tfldl2t\n\tfmulp\n\tfstp %%st(0)" : : : "memory", "st", "st(1)");
}

}  // namespace nrxtest

#endif
