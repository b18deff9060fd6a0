/*
 * Tests the add and subtract functions on 8-bit, 16-bit and unsigned 32-bit input, including those
 * whose result type is wider than the source. Small reference functions give the expected value,
 * computing in int64_t and clamping where the result type can be exceeded. The tests cover status
 * codes, exhaustive or near-limit values, floating-point modes, lengths and offsets, and shared
 * buffers. The last one handles a vector too long for the other cases by comparing it with short
 * calls, so it relies on the short lengths being tested above.
 */
#include <gtest/gtest.h>
#include <nrx.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "tests/primitives/addsub/StatusOptions.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {
namespace {

// The exact rules, in int64_t.
uint16_t sum8u16u(uint8_t a, uint8_t b) { return static_cast<uint16_t>(int64_t{a} + b); }
// The sum can reach 131070, so it is formed in 64 bits and clamped: 40000 + 30000 gives 65535, not
// the wrapped 4464.
uint16_t sum16u(uint16_t a, uint16_t b) {
  const int64_t s = int64_t{a} + b;
  return static_cast<uint16_t>(s > 65535 ? 65535 : s);
}
uint32_t sum32u(uint32_t a, uint32_t b) {
  const int64_t s = int64_t{a} + b;
  return static_cast<uint32_t>(s > 4294967295LL ? 4294967295LL : s);
}
// Clamps at both ends, since x is signed and can push the accumulator past either bound.
int32_t accumulate(int32_t acc, int16_t x) {
  const int64_t s = int64_t{acc} + x;
  return static_cast<int32_t>(s > INT32_MAX ? INT32_MAX : (s < INT32_MIN ? INT32_MIN : s));
}
// The float of an integer below 2^24 in magnitude, built from its bits: an
// exponent and a significand, independent of the rounding mode.
float exactFloat(int64_t r) {
  // Zero has no leading one bit, and __builtin_clzll is undefined for it. This return also fixes
  // the sign of a zero result as positive.
  if (r == 0) return 0.0f;
  const uint32_t sign = r < 0 ? 0x80000000u : 0;
  uint64_t m = static_cast<uint64_t>(r < 0 ? -r : r);
  // e is the position of the highest set bit. For r = 5 it is 2, so the exponent field is 129 and
  // the remaining bits 01 move to the top of the fraction, giving 1.25 * 4.
  int e = 63 - __builtin_clzll(m);
  // The mask removes the leading one, which the format implies. The shift needs e to be at most
  // 23, and the largest magnitude used here, 65536, has e = 16.
  const uint32_t bits = sign | static_cast<uint32_t>(127 + e) << 23 | static_cast<uint32_t>((m << (23 - e)) & 0x7FFFFF);
  float f;
  std::memcpy(&f, &bits, 4);
  return f;
}

// Copies n values out of a byte buffer. memcpy makes this valid at odd addresses, where reading
// through a T pointer would not be.
template <class T>
std::vector<T> valuesAt(const uint8_t* p, size_t n) {
  std::vector<T> v(n);
  std::memcpy(v.data(), p, n * sizeof(T));
  return v;
}

TEST(MixedStatus, PointersThenLengthAndNothingWritten) {
  GuardedBytes a(64, 1);
  GuardedBytes b(64, 2);
  GuardedBytes d(64, 3);
  const StatusTableOptions opt = addSubStatusOptions(a, b, d, false);
  const uint8_t* pa = a.data();
  const uint8_t* pb = b.data();
  uint8_t* pd = d.data();
  // The same three buffers serve all functions through casts, which works because the calls in the
  // status table must leave them unwritten.
  expectStatusTable(nrxsAdd_8u16u, opt, pa, pb, reinterpret_cast<uint16_t*>(pd), kLen);
  expectStatusTable(nrxsAdd_16u, opt, reinterpret_cast<const uint16_t*>(pa), reinterpret_cast<const uint16_t*>(pb),
                    reinterpret_cast<uint16_t*>(pd), kLen);
  expectStatusTable(nrxsAdd_32u, opt, reinterpret_cast<const uint32_t*>(pa), reinterpret_cast<const uint32_t*>(pb),
                    reinterpret_cast<uint32_t*>(pd), kLen);
  expectStatusTable(nrxsAdd_16s32s_I, opt, reinterpret_cast<const int16_t*>(pa), reinterpret_cast<int32_t*>(pd), kLen);
  expectStatusTable(nrxsAdd_16s32f, opt, reinterpret_cast<const int16_t*>(pa), reinterpret_cast<const int16_t*>(pb),
                    reinterpret_cast<float*>(pd), kLen);
  expectStatusTable(nrxsSub_16s32f, opt, reinterpret_cast<const int16_t*>(pa), reinterpret_cast<const int16_t*>(pb),
                    reinterpret_cast<float*>(pd), kLen);
}

TEST(Mixed, BytesIntoSixteenBitSumsForEveryPair) {
  std::vector<uint8_t> a(65536);
  std::vector<uint8_t> b(65536);
  for (int i = 0; i < 65536; ++i) {
    // The low byte of i goes to a and the high byte to b, so the 65536 indices form each pair
    // exactly once.
    a[i] = static_cast<uint8_t>(i);
    b[i] = static_cast<uint8_t>(i >> 8);
  }
  std::vector<uint16_t> d(65536);
  ASSERT_EQ(nrxsAdd_8u16u(a.data(), b.data(), d.data(), 65536), nrxStatusOk);
  for (int i = 0; i < 65536; ++i) ASSERT_EQ(d[i], sum8u16u(a[i], b[i])) << i;
  // 255 + 255 is the largest possible sum, so this function never has to saturate.
  EXPECT_EQ(d[65535], 510);
}

TEST(Mixed, UnsignedSixteenBitSumsSaturateInBothPositions) {
  const uint16_t edges[] = {0, 1, 32767, 32768, 65533, 65534, 65535};
  std::vector<uint16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = static_cast<uint16_t>(i);
  // Each edge value meets all 65536 partners, once as the second source and once as the first, so
  // a function that treats its operands differently would show.
  for (uint16_t e : edges) {
    const std::vector<uint16_t> other(65536, e);
    std::vector<uint16_t> d(65536);
    ASSERT_EQ(nrxsAdd_16u(all.data(), other.data(), d.data(), 65536), nrxStatusOk);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(d[i], sum16u(all[i], e)) << i << " + " << e;
    ASSERT_EQ(nrxsAdd_16u(other.data(), all.data(), d.data(), 65536), nrxStatusOk);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(d[i], sum16u(e, all[i])) << e << " + " << i;
  }
  const uint16_t x[5] = {65535, 40000, 32768, 32768, 1};
  const uint16_t y[5] = {1, 30000, 32768, 32767, 65533};
  uint16_t d[5];
  ASSERT_EQ(nrxsAdd_16u(x, y, d, 5), nrxStatusOk);
  // 32768 + 32767 reaches 65535 exactly and 1 + 65533 stays one below it; the first three sums are
  // over the limit and clamp.
  EXPECT_EQ(std::vector<uint16_t>(d, d + 5), (std::vector<uint16_t>{65535, 65535, 65535, 65535, 65534}));
}

TEST(Mixed, UnsignedThirtyTwoBitSumsSaturateAtEveryLength) {
  // The first two pairs sum to 2^32 and must saturate, while the third gives 2^32 - 1 without
  // saturation. All three therefore have the same expected result.
  const uint32_t x[3] = {4294967295u, 2147483648u, 2147483648u};
  const uint32_t y[3] = {1, 2147483648u, 2147483647u};
  std::mt19937 rng(91);
  for (int len = 1; len <= 41; ++len) {
    std::vector<uint32_t> a(len);
    std::vector<uint32_t> b(len);
    for (int i = 0; i < len; ++i) {
      // Three of every four positions use the fixed pairs in turn and the fourth is random, so
      // saturating and ordinary sums stand side by side.
      a[i] = i % 4 == 3 ? static_cast<uint32_t>(rng()) : x[i % 4 % 3];
      b[i] = i % 4 == 3 ? static_cast<uint32_t>(rng()) : y[i % 4 % 3];
    }
    // The odd last element and the ones before it.
    a.back() = x[len % 3];
    b.back() = y[len % 3];
    // The extra element must still be 7 after the call, which shows that nothing was written past
    // len.
    std::vector<uint32_t> d(len + 1, 7);
    ASSERT_EQ(nrxsAdd_32u(a.data(), b.data(), d.data(), len), nrxStatusOk);
    for (int i = 0; i < len; ++i) ASSERT_EQ(d[i], sum32u(a[i], b[i])) << "len " << len << " element " << i;
    EXPECT_EQ(d[len], 7u);
    EXPECT_EQ(d[len - 1], 4294967295u);
    // pDst equal to a source.
    ASSERT_EQ(nrxsAdd_32u(a.data(), b.data(), b.data(), len), nrxStatusOk);
    // This call has overwritten b, so it is compared with the result in d, without the guard
    // element at its end.
    EXPECT_EQ(std::vector<uint32_t>(b.begin(), b.end()), std::vector<uint32_t>(d.begin(), d.end() - 1));
  }
}

TEST(Mixed, SixteenBitValuesIntoAccumulatorsNearBothBounds) {
  std::vector<int16_t> all(65536);
  for (int i = 0; i < 65536; ++i) all[i] = static_cast<int16_t>(i - 32768);
  // The distances 32767 and 32768 mark where saturation begins. From INT32_MAX - 32767 the largest
  // input lands exactly on the bound, and from INT32_MIN + 32768 the smallest one does. One step
  // closer to the bound, the same input saturates.
  for (int64_t acc : {int64_t{INT32_MAX}, int64_t{INT32_MAX} - 1, int64_t{INT32_MAX} - 32767,
                      int64_t{INT32_MAX} - 32768, int64_t{INT32_MIN}, int64_t{INT32_MIN} + 1,
                      int64_t{INT32_MIN} + 32767, int64_t{INT32_MIN} + 32768, int64_t{0}}) {
    std::vector<int32_t> d(65536, static_cast<int32_t>(acc));
    ASSERT_EQ(nrxsAdd_16s32s_I(all.data(), d.data(), 65536), nrxStatusOk);
    for (int i = 0; i < 65536; ++i)
      ASSERT_EQ(d[i], accumulate(static_cast<int32_t>(acc), all[i])) << acc << " + " << all[i];
  }
  int32_t acc[4] = {INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN};
  const int16_t x[4] = {1, -1, -32768, 32767};
  // Only the first two move towards their bound and saturate. The other two move away from it, so
  // they must come out exact even though the accumulator starts at an extreme.
  ASSERT_EQ(nrxsAdd_16s32s_I(x, acc, 4), nrxStatusOk);
  EXPECT_EQ(acc[0], INT32_MAX);
  EXPECT_EQ(acc[1], INT32_MIN);
  EXPECT_EQ(acc[2], 2147450879);
  EXPECT_EQ(acc[3], INT32_MIN + 32767);
}

class MixedFloat : public FpEnvTest {};

// The exact float, +0.0 for a zero result, under every rounding mode with
// FTZ and DAZ off and on; MXCSR as it was.
TEST_F(MixedFloat, SumsAndDifferencesAreExactUnderEveryMode) {
  // The index runs through all 16-bit values of a. The 13 more make the length odd, so elements
  // are left over after steps of any even size.
  const size_t n = 65536 + 13;
  std::vector<int16_t> a(n);
  std::vector<int16_t> b(n);
  for (size_t i = 0; i < n; ++i) {
    a[i] = static_cast<int16_t>(i);
    // One third of the sums cancel to zero and one third of the differences do; the rest mixes
    // unrelated values.
    b[i] = static_cast<int16_t>(i % 3 == 0 ? -a[i] : (i % 3 == 1 ? a[i] : static_cast<int16_t>(i * 40503u)));
  }
  std::vector<float> wantSum(n);
  std::vector<float> wantDiff(n);
  for (size_t i = 0; i < n; ++i) {
    // The expected floats are assembled from integers, so they are the same whichever mode the
    // calls below run in.
    wantSum[i] = exactFloat(int64_t{a[i]} + b[i]);
    wantDiff[i] = exactFloat(int64_t{b[i]} - a[i]);
  }
  forEachSseMode([&](uint32_t mxcsr) {
    std::vector<float> d(n);
    ASSERT_EQ(nrxsAdd_16s32f(a.data(), b.data(), d.data(), static_cast<int>(n)), nrxStatusOk);
    // The function must leave the rounding and denormal settings as it found them. Only the bits
    // in kMxcsrControl are compared.
    EXPECT_EQ(readMxcsr() & kMxcsrControl, mxcsr & kMxcsrControl);
    // The sign of zero matters here. Adding x and -x as floats gives -0.0 when rounding down,
    // while an integer sum converted afterwards gives +0.0.
    EXPECT_TRUE(bitEqual(d.data(), wantSum.data(), n)) << "mxcsr " << std::hex << mxcsr;
    ASSERT_EQ(nrxsSub_16s32f(a.data(), b.data(), d.data(), static_cast<int>(n)), nrxStatusOk);
    EXPECT_EQ(readMxcsr() & kMxcsrControl, mxcsr & kMxcsrControl);
    EXPECT_TRUE(bitEqual(d.data(), wantDiff.data(), n)) << "mxcsr " << std::hex << mxcsr;
  });
  const int16_t x[3] = {-32768, 32767, 5};
  const int16_t y[3] = {-32768, 32767, -5};
  float d[3];
  ASSERT_EQ(nrxsAdd_16s32f(x, y, d, 3), nrxStatusOk);
  EXPECT_EQ(d[0], -65536.0f);
  EXPECT_EQ(d[1], 65534.0f);
  // An ordinary comparison treats -0.0 and +0.0 as equal, so the sign bit is checked separately.
  EXPECT_FALSE(std::signbit(d[2]));
  const int16_t s1[3] = {-32768, 32767, 9};
  const int16_t s2[3] = {32767, -32768, 9};
  ASSERT_EQ(nrxsSub_16s32f(s1, s2, d, 3), nrxStatusOk);
  // 32767 - (-32768) = 65535 does not fit in 16 bits, so the difference has to be formed in a
  // wider type.
  EXPECT_EQ(d[0], 65535.0f);
  EXPECT_EQ(d[1], -65535.0f);
  EXPECT_EQ(d[2], 0.0f);
  EXPECT_FALSE(std::signbit(d[2]));
}

// Lengths 1 to 80 with each pointer at every byte offset within 16 (the
// others held), odd destinations included; nothing past len is written.
TEST(Mixed, EveryLengthAndOffsetOfEachPointerGivesTheRule) {
  std::mt19937 rng(92);
  struct Offsets {
    size_t a, b, d;
  };
  std::vector<Offsets> offsets;
  for (size_t o = 0; o < 16; ++o) {
    // Three of the cases move one pointer alone, and the last moves all three together so that
    // they share the same offset.
    offsets.push_back({o, 6, 10});
    offsets.push_back({6, o, 10});
    offsets.push_back({6, 10, o});
    offsets.push_back({o, o, o});
  }
  for (size_t len = 1; len <= 80; ++len) {
    for (const Offsets& o : offsets) {
      GuardedBytes a(len * 2, o.a);
      GuardedBytes b(len * 2, o.b + 16);
      // Sized for the widest result, four bytes an element. The added 16 and 32 do not change the
      // offset within 16 bytes.
      GuardedBytes d(len * 4, o.d + 32);
      a.fillRandom(rng());
      b.fillRandom(rng());
      // Taken once, before any call. The functions with 2-byte results must therefore run first,
      // because the later ones fill all of d and the second half no longer matches this copy.
      const std::vector<uint8_t> before = d.snapshot();
      auto check = [&](auto want, size_t elemBytes, const char* what) -> ::testing::AssertionResult {
        for (size_t i = 0; i < len; ++i) {
          // Compares bytes rather than values, which works at odd destinations and also tells -0.0
          // from +0.0.
          if (std::memcmp(d.data() + i * elemBytes, &want[i], elemBytes) != 0) {
            return ::testing::AssertionFailure()
                   << what << " len " << len << " offsets " << o.a << "/" << o.b << "/" << o.d << " element " << i;
          }
        }
        // For 2-byte results this covers the unused second half of d. For 4-byte results the range
        // is empty and only the guards detect an overrun.
        for (size_t i = len * elemBytes; i < d.bytes(); ++i) {
          if (d.data()[i] != before[i]) return ::testing::AssertionFailure() << what << " wrote past len " << len;
        }
        ::testing::AssertionResult g = d.guardsIntact();
        return g ? (a.guardsIntact() ? b.guardsIntact() : a.guardsIntact()) : g;
      };
      const std::vector<uint8_t> a8 = valuesAt<uint8_t>(a.data(), len);
      const std::vector<uint8_t> b8 = valuesAt<uint8_t>(b.data(), len);
      std::vector<uint16_t> w16(len);
      for (size_t i = 0; i < len; ++i) w16[i] = sum8u16u(a8[i], b8[i]);
      ASSERT_EQ(nrxsAdd_8u16u(a.data(), b.data(), reinterpret_cast<uint16_t*>(d.data()), static_cast<int>(len)),
                nrxStatusOk);
      ASSERT_TRUE(check(w16, 2, "nrxsAdd_8u16u"));
      const std::vector<uint16_t> a16 = valuesAt<uint16_t>(a.data(), len);
      const std::vector<uint16_t> b16 = valuesAt<uint16_t>(b.data(), len);
      for (size_t i = 0; i < len; ++i) w16[i] = sum16u(a16[i], b16[i]);
      ASSERT_EQ(nrxsAdd_16u(reinterpret_cast<const uint16_t*>(a.data()), reinterpret_cast<const uint16_t*>(b.data()),
                            reinterpret_cast<uint16_t*>(d.data()), static_cast<int>(len)),
                nrxStatusOk);
      ASSERT_TRUE(check(w16, 2, "nrxsAdd_16u"));
      const std::vector<int16_t> x = valuesAt<int16_t>(a.data(), len);
      const std::vector<int16_t> y = valuesAt<int16_t>(b.data(), len);
      std::vector<float> wf(len);
      for (size_t i = 0; i < len; ++i) wf[i] = exactFloat(int64_t{x[i]} + y[i]);
      ASSERT_EQ(nrxsAdd_16s32f(reinterpret_cast<const int16_t*>(a.data()), reinterpret_cast<const int16_t*>(b.data()),
                               reinterpret_cast<float*>(d.data()), static_cast<int>(len)),
                nrxStatusOk);
      ASSERT_TRUE(check(wf, 4, "nrxsAdd_16s32f"));
      for (size_t i = 0; i < len; ++i) wf[i] = exactFloat(int64_t{y[i]} - x[i]);
      ASSERT_EQ(nrxsSub_16s32f(reinterpret_cast<const int16_t*>(a.data()), reinterpret_cast<const int16_t*>(b.data()),
                               reinterpret_cast<float*>(d.data()), static_cast<int>(len)),
                nrxStatusOk);
      ASSERT_TRUE(check(wf, 4, "nrxsSub_16s32f"));
      // Accumulators near the bounds, so that some elements saturate.
      std::vector<int32_t> acc(len);
      for (size_t i = 0; i < len; ++i) {
        // About a third of the accumulators lie within 40000 of the upper bound, a third within
        // 40000 of the lower one, and the rest are arbitrary. Inputs reach about 32767 in
        // magnitude, so both outcomes occur near the bounds.
        acc[i] = static_cast<int32_t>(rng() % 3 == 0 ? INT32_MAX - static_cast<int32_t>(rng() % 40000)
                                                     : (rng() % 2 ? INT32_MIN + static_cast<int32_t>(rng() % 40000)
                                                                  : static_cast<int32_t>(rng())));
      }
      // The function accumulates in place, so d must hold the starting values; the floats of the
      // previous call are replaced here.
      std::memcpy(d.data(), acc.data(), len * 4);
      std::vector<int32_t> wa(len);
      for (size_t i = 0; i < len; ++i) wa[i] = accumulate(acc[i], x[i]);
      ASSERT_EQ(nrxsAdd_16s32s_I(reinterpret_cast<const int16_t*>(a.data()), reinterpret_cast<int32_t*>(d.data()),
                                 static_cast<int>(len)),
                nrxStatusOk);
      ASSERT_TRUE(check(wa, 4, "nrxsAdd_16s32s_I"));
    }
  }
}

// pDst equal to either source, at short and long lengths.
TEST(Mixed, UnsignedSumsIntoOneOfTheirSources) {
  std::mt19937 rng(93);
  for (int len : {1, 5, 6, 7, 8, 9, 22, 23, 24, 40, 100, 1001}) {
    for (int which : {1, 2}) {
      // Offsets count 16-bit elements and apply to both sources alike. The largest is 6, which the
      // 8 spare elements cover.
      for (int off : {0, 1, 2, 6}) {
        std::vector<uint16_t> a(len + 8);
        std::vector<uint16_t> b(len + 8);
        for (uint16_t& v : a) v = static_cast<uint16_t>(rng());
        // Half of the values lie within 255 of the limit, so most of their sums saturate and the
        // others mostly depend on chance.
        for (uint16_t& v : b) v = static_cast<uint16_t>(rng() & 1 ? 65535 - (rng() & 255) : rng());
        std::vector<uint16_t> want(len);
        // Must be computed before the call, which overwrites one of the two sources.
        for (int i = 0; i < len; ++i) want[i] = sum16u(a[off + i], b[off + i]);
        uint16_t* d = which == 1 ? a.data() + off : b.data() + off;
        ASSERT_EQ(nrxsAdd_16u(a.data() + off, b.data() + off, d, len), nrxStatusOk);
        ASSERT_EQ(std::vector<uint16_t>(d, d + len), want) << "len " << len << " into pSrc" << which;
      }
    }
  }
}

// More than 262144 elements after the peel with both sources aligned: the
// prefetching, streaming path gives the values of short vectors.
TEST(Mixed, TheStreamingPathGivesTheValuesOfShortVectors) {
  // The 43 elements beyond 262144 keep the count above that number after a few are peeled off, and
  // they leave 3 over when the rest is taken in steps of 8.
  const size_t n = 262144 + 8 * 5 + 3;
  // aligned_alloc takes whole multiples of the alignment.
  auto block = [](size_t bytes) { return std::aligned_alloc(64, (bytes + 63) / 64 * 64); };
  int16_t* a = static_cast<int16_t*>(block(n * 2));
  int16_t* b = static_cast<int16_t*>(block(n * 2));
  float* d = static_cast<float*>(block(n * 4));
  for (size_t i = 0; i < n; ++i) {
    a[i] = static_cast<int16_t>(i * 2654435761u >> 7);
    b[i] = static_cast<int16_t>(i * 40503u);
  }
  for (bool sum : {true, false}) {
    ASSERT_EQ((sum ? nrxsAdd_16s32f : nrxsSub_16s32f)(a, b, d, static_cast<int>(n)), nrxStatusOk);
    std::vector<float> piece(64);
    // Repeats the calculation in calls of at most 64 elements, a length that the offset test
    // compares with the exact rule. The last piece has 43.
    for (size_t at = 0; at < n; at += 64) {
      const int m = static_cast<int>(std::min<size_t>(64, n - at));
      ASSERT_EQ((sum ? nrxsAdd_16s32f : nrxsSub_16s32f)(a + at, b + at, piece.data(), m), nrxStatusOk);
      ASSERT_TRUE(bitEqual(d + at, piece.data(), static_cast<size_t>(m)))
          << (sum ? "sum" : "difference") << " at " << at;
    }
  }
  std::free(a);
  std::free(b);
  std::free(d);
}

}  // namespace
}  // namespace nrxtest
