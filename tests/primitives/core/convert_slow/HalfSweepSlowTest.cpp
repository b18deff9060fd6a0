// Every one of the 2^32 single-precision patterns converted to half in both
// modes and compared with F16C: truncation matches everywhere (NaNs keep
// their top mantissa bits, quiet), rounding to nearest everywhere but for
// NaNs and the inputs that the scaling rounds twice, which the integer
// model decides.
#include <gtest/gtest.h>

#include <nrx.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "tests/support/primitives/HalfOracle.h"

namespace {

// Counts from one worker's range. Each thread writes to its own Tally, so plain integers are
// enough, and they are added up only after the join.
struct Tally {
  uint64_t truncationMismatches = 0;
  uint64_t nearestUnexplained = 0;
  uint64_t doubleRoundedPositive = 0;
  uint64_t doubleRoundedNegative = 0;
  // Meaningful only while anyBad is set: 0 is itself a tested pattern and cannot stand for none.
  uint32_t firstBad = 0;
  bool anyBad = false;
};

void noteBad(Tally& t, uint32_t b) {
  if (!t.anyBad) t.firstBad = b;
  t.anyBad = true;
}

// Patterns [begin, end) in blocks.
void sweep(uint64_t begin, uint64_t end, Tally& t) {
  constexpr size_t kBlock = 1 << 14;
  std::vector<uint32_t> bits(kBlock);
  std::vector<uint16_t> oursZero(kBlock), oursOne(kBlock), f16cZero(kBlock), f16cOne(kBlock);
  for (uint64_t base = begin; base < end; base += kBlock) {
    for (size_t i = 0; i < kBlock; ++i) bits[i] = static_cast<uint32_t>(base + i);
    const float* src = reinterpret_cast<const float*>(bits.data());
    // Mode 0 is compared with the F16C call that gets true, mode 1 with the one that gets false.
    nrxsConvert_32f16f(src, oursZero.data(), static_cast<int>(kBlock), 0);
    nrxsConvert_32f16f(src, oursOne.data(), static_cast<int>(kBlock), 1);
    nrxtest::f16cFloatToHalf(bits.data(), f16cZero.data(), kBlock, true);
    nrxtest::f16cFloatToHalf(bits.data(), f16cOne.data(), kBlock, false);
    for (size_t i = 0; i < kBlock; ++i) {
      const uint32_t b = bits[i];
      const bool nan = (b & 0x7FFFFFFF) > 0x7F800000;
      const uint16_t sign = static_cast<uint16_t>((b >> 16) & 0x8000);
      // A NaN is checked by formula instead of against F16C: sign, full exponent and quiet bit,
      // then the top ten mantissa bits. 0x7F802000 must give 0x7E00 | 1 = 0x7E01.
      const uint16_t expectZero = nan ? static_cast<uint16_t>(sign | 0x7E00 | ((b >> 13) & 0x3FF)) : f16cZero[i];
      if (oursZero[i] != expectZero) {
        ++t.truncationMismatches;
        noteBad(t, b);
      }
      if (nan) {
        // In this mode the payload is lost: a NaN must become 0x7FFF or 0xFFFF, by its sign.
        if (oursOne[i] != (sign | 0x7FFF)) {
          ++t.nearestUnexplained;
          noteBad(t, b);
        }
        continue;
      }
      if (oursOne[i] == f16cOne[i]) continue;
      const int step = static_cast<int>(oursOne[i] & 0x7FFF) - static_cast<int>(f16cOne[i] & 0x7FFF);
      // A difference is accepted only if the integer model gives the same half, the input's
      // magnitude is below 2^-14 (0x38800000), the smallest normal half, and the two results are
      // neighbours.
      const bool explained = oursOne[i] == nrxtest::modelFloatToHalfNearest(b) && (b & 0x7FFFFFFF) < 0x38800000 &&
                             (step == 1 || step == -1);
      if (!explained) {
        ++t.nearestUnexplained;
        noteBad(t, b);
      } else if (sign != 0) {
        ++t.doubleRoundedNegative;
      } else {
        ++t.doubleRoundedPositive;
      }
    }
  }
}

TEST(HalfSweep, EverySinglePatternAgainstF16c) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the full sweep runs only without sanitizers";
#endif
  if (!nrxtest::hasF16c()) GTEST_SKIP() << "no F16C on this processor";
  // hardware_concurrency may return 0; the lower bound of 1 keeps the division below valid.
  const unsigned threads = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  const uint64_t total = uint64_t{1} << 32;
  const uint64_t share = total / threads;
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < threads; ++k) {
    const uint64_t begin = share * k;
    const uint64_t end = k + 1 == threads ? total : begin + share;
    // tallies has its final size before the first thread starts, so the reference stays valid; k
    // is copied because the loop goes on changing it.
    pool.emplace_back([begin, end, &tallies, k] { sweep(begin, end, tallies[k]); });
  }
  for (std::thread& th : pool) th.join();
  Tally sum;
  for (const Tally& t : tallies) {
    sum.truncationMismatches += t.truncationMismatches;
    sum.nearestUnexplained += t.nearestUnexplained;
    sum.doubleRoundedPositive += t.doubleRoundedPositive;
    sum.doubleRoundedNegative += t.doubleRoundedNegative;
    if (t.anyBad && !sum.anyBad) noteBad(sum, t.firstBad);
  }
  char first[16];
  std::snprintf(first, sizeof first, "0x%08X", sum.firstBad);
  EXPECT_EQ(sum.truncationMismatches, 0u) << "first bad pattern " << first;
  EXPECT_EQ(sum.nearestUnexplained, 0u) << "first bad pattern " << first;
  // Exact counts, not limits: a conversion that rounded only once would agree with F16C, leave
  // both at 0 and fail here.
  EXPECT_EQ(sum.doubleRoundedPositive, 6144u);
  EXPECT_EQ(sum.doubleRoundedNegative, 6144u);
}

}  // namespace
