// Kernels shared by the counters and the encoders of the variable-length
// coders: the range check of a block of values and the sum of their code
// lengths, which also finds the values the table does not list.
#ifndef NRX_AUDIO_VLCLENGTHSUM_H
#define NRX_AUDIO_VLCLENGTHSUM_H

#include <cstdint>

#include "primitives/audio/VlcContext.h"

namespace nrx::vlc {

// True when every one of the n values lies in [lo, hi].
bool valuesWithin(const int16_t* src, int n, int32_t lo, int32_t hi);

// An entry of the length or the code table by value. The address is
// formed in integer arithmetic: the table start plus the bias may lie
// outside the table, only its sum with a value inside the table's span
// does not.
class ByValue {
 public:
  ByValue(const void* table, int32_t bias)
      : mBase(reinterpret_cast<uintptr_t>(table) + static_cast<uintptr_t>(int64_t{bias} * 4)) {}
  // Zero-extended, so a -1 length adds 2^32 - 1 to a 64-bit sum.
  uint64_t operator()(int32_t value) const {
    return *reinterpret_cast<const uint32_t*>(mBase + static_cast<uintptr_t>(int64_t{value} * 4));
  }

 private:
  uintptr_t mBase;
};

inline ByValue lengthsByValue(const CodeTable& t) { return ByValue(t.lengths(), t.bias()); }
inline ByValue codesByValue(const CodeTable& t) { return ByValue(t.codes(), t.bias()); }

// Sums of zero-extended lengths stay below 2^32 while no entry is the -1 of
// an unlisted value, as long as a sum covers at most this many entries.
constexpr int kSumChunk = 1 << 27;

// The sum of the lengths of n values (each already known to lie inside the
// length table) modulo 2^32 into *sum; false when one of them is unlisted.
bool sumLengths(const int16_t* src, int n, const CodeTable& t, uint32_t* sum);

}  // namespace nrx::vlc

#endif
