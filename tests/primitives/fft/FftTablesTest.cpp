// The sine, radix-4 twiddle, recombination and bit-reversal tables: bit for
// bit against the scalar model, the sine tables against MPFR, and the
// layouts' telling entries.
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftMpfr.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBuffer;

// Gives the raw bits of a float, so a check through it tells +0 from -0, which EXPECT_EQ on the
// floats themselves would accept as equal.
uint32_t bitsOf(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Rounds an address up to a multiple of 64 and leaves an aligned one alone: 0x1004 becomes 0x1040,
// 0x1040 stays. The builders' returned end pointers are checked against it.
uint8_t* rup64(void* p) { return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63}); }

// Compares only the expected.size() words the model produced, so an empty model passes without
// reading `actual`. What lies beyond them is the job of Dest::untouchedFrom.
template <typename T>
::testing::AssertionResult sameWords(const T* actual, const std::vector<T>& expected) {
  for (size_t i = 0; i < expected.size(); ++i) {
    if (std::memcmp(actual + i, &expected[i], sizeof(T)) != 0) {
      return ::testing::AssertionFailure() << "word " << i << " is " << actual[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}

// A 64-aligned destination with guard bytes, sentinel-filled, roomy enough
// for `bytes` plus the builder's rounding.
template <typename T>
struct Dest {
  // The 64 spare bytes keep the rounded-up end pointer inside the buffer and leave sentinel bytes
  // after the table to inspect.
  explicit Dest(size_t bytes) : buf((bytes + 64) / sizeof(T), 0) { buf.fillSentinel(); }
  T* ptr() { return buf.ptr(); }
  // No byte written at or after `from` bytes.
  ::testing::AssertionResult untouchedFrom(size_t from) const {
    // Scans from the table's end through the spare bytes, then asks for the guards outside the
    // buffer. A stray write that happens to store the sentinel value itself goes unnoticed.
    for (size_t i = from; i < buf.bytes(); ++i) {
      if (buf.data()[i] != nrxtest::GuardedBytes::kSentinel)
        return ::testing::AssertionFailure() << "byte " << i << " written";
    }
    return buf.guardsIntact();
  }
  GuardedBuffer<T> buf;
};

// Entry k is sin(2 pi k / 1024), so 257 entries cover the quarter wave with both ends included.
TEST(FftSineTables, FixedTableIsCorrectlyRounded) {
  for (unsigned long k = 0; k <= 256; ++k) {
    EXPECT_EQ(bitsOf(fft_fix_twiddle_table_32f[k]), bitsOf(ffttest::mpfrSinTurns(k, 1024))) << "entry " << k;
  }
  // Literal bit patterns that do not depend on the MPFR helper: entry 64 is sin(pi/8), 128 is
  // sin(pi/4), and 256 is exactly 1.
  const struct {
    int k;
    uint32_t bits;
  } spots[] = {{1, 0x3BC90F88},   {64, 0x3EC3EF15},  {128, 0x3F3504F3},
               {192, 0x3F6C835E}, {255, 0x3F7FFEC4}, {256, 0x3F800000}};
  for (const auto& s : spots) EXPECT_EQ(bitsOf(fft_fix_twiddle_table_32f[s.k]), s.bits) << "entry " << s.k;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(fft_fix_twiddle_table_32f) % 16, 0u);
}

TEST(FftSineTables, LowOrdersCopyTheFixedTable) {
  for (int order = 2; order <= 10; ++order) {
    // A quarter wave of n = 2^order points needs n/4 + 1 entries: order 2 gives two (0 and 1),
    // order 10 the whole 257-entry fixed table.
    const size_t q = (1u << order) / 4;
    Dest<float> d(4 * (q + 1));
    void* end = nrxs_initTabTwdBase_32f(order, d.ptr());
    EXPECT_EQ(end, rup64(d.ptr() + q + 1)) << "order " << order;
    EXPECT_TRUE(sameWords(d.ptr(), fftmodel::sineTableFromFixed(order, fft_fix_twiddle_table_32f)))
        << "order " << order;
    // The returned end is rounded up to 64 bytes, but the gap before it must stay unwritten: at
    // order 2 the table is 8 bytes and the end lies 64 bytes in.
    EXPECT_TRUE(d.untouchedFrom(4 * (q + 1)));
  }
}

// Each entry the correctly rounded sine (lower half) or cosine (upper
// half) of its float angle, both ends exact: this holds for whichever
// vector sine and cosine the builder calls.
TEST(FftSineTables, ComputedTablesAreCorrectlyRoundedOnTheirFloatAngles) {
  for (int order = 11; order <= 17; ++order) {
    const size_t n = 1u << order;
    const size_t q = n / 4;
    Dest<float> d(4 * (q + 1));
    void* end = nrxs_initTabTwdBase_32f(order, d.ptr());
    EXPECT_EQ(end, rup64(d.ptr() + q + 1));
    EXPECT_TRUE(d.untouchedFrom(4 * (q + 1)));
    const float* t = d.ptr();
    EXPECT_EQ(bitsOf(t[0]), 0u) << "order " << order;
    EXPECT_EQ(t[q], 1.0f) << "order " << order;
    const std::vector<float> angles = fftmodel::sineTableAngles(order);
    int wrong = 0;
    for (size_t j = 0; j <= q; ++j) {
      // The middle entry j = n/8 belongs to the sine half. At order 11 entries 0 to 256 are
      // checked as sines and 257 to 512 as cosines.
      const float want = j <= n / 8 ? ffttest::mpfrSin(angles[j]) : ffttest::mpfrCos(angles[j]);
      // Each mismatch is counted, but only the first five are printed; the total is then checked
      // once per order.
      if (bitsOf(t[j]) != bitsOf(want) && ++wrong <= 5) {
        ADD_FAILURE() << "order " << order << " entry " << j << ": " << t[j] << " against " << want;
      }
    }
    EXPECT_EQ(wrong, 0) << "order " << order;
    // And the angles are the right ones: the table is the quarter wave.
    for (size_t j = 0; j <= q; j += q / 16) {
      EXPECT_NEAR(t[j], std::sin(2.0L * 3.14159265358979323846L * j / n), 6e-8) << "order " << order << " entry " << j;
    }
  }
}

TEST(FftTwiddleTables, Radix4TablesMatchTheModelAtEveryOrder) {
  for (int order = 0; order <= 17; ++order) {
    int sineOrder = 0;
    const std::vector<float> sine = ffttest::sineTableFor(order, &sineOrder);
    const size_t n = 1u << order;
    // From order 4 up the records fill 8n - 32 bytes: 96 at order 4, 480 at order 6, 992 at order
    // 7. Lower orders have no table, so zero bytes may be written.
    const size_t bytes = order >= 4 ? 8 * n - 32 : 0;
    Dest<float> d(8 * n);
    void* end = nrxs_initTabTwd_L1_32f(order, sine.data(), sineOrder, d.ptr());
    // With no table the destination comes back as it was passed. From order 4 the end is counted
    // from 8n bytes, not from the 8n - 32 written: at order 4 that is 128 against 96.
    if (order <= 3) {
      EXPECT_EQ(end, d.ptr());
    } else {
      EXPECT_EQ(end, rup64(reinterpret_cast<uint8_t*>(d.ptr()) + 8 * n)) << "order " << order;
    }
    const std::vector<float> model = fftmodel::radix4Twiddles(order, sine.data(), sineOrder);
    EXPECT_EQ(model.size() * 4, bytes) << "order " << order;
    EXPECT_TRUE(sameWords(d.ptr(), model)) << "order " << order;
    EXPECT_TRUE(d.untouchedFrom(bytes)) << "order " << order;
  }
}

// The same tables from a sine table of a higher order read with a stride
// (as a real context's radix-4 table of order - 1 does).
TEST(FftTwiddleTables, Radix4TableReadsAHigherSineOrderWithAStride) {
  int sineOrder = 0;
  const std::vector<float> sine = ffttest::sineTableFor(13, &sineOrder);
  // The order-13 table steps by 2^(13 - order) per point: 512 entries for order 4, 64 for order 7
  // and 2 for order 12. The destination is a plain vector with no promised 64-byte alignment, so
  // only the words are compared.
  for (int order : {4, 7, 12}) {
    std::vector<float> d(2 * (1u << order) + 16);
    nrxs_initTabTwd_L1_32f(order, sine.data(), sineOrder, d.data());
    EXPECT_TRUE(sameWords(d.data(), fftmodel::radix4Twiddles(order, sine.data(), sineOrder))) << "order " << order;
  }
}

TEST(FftTwiddleTables, TellingRecordsOfOrdersSixAndSeven) {
  std::vector<float> t6(120, 7.0f);
  nrxs_initTabTwd_L1_32f(6, fft_fix_twiddle_table_32f, 10, t6.data());
  // A record is four real parts followed by four imaginary parts: cos(2 pi k / 16), then -sin(2 pi
  // k / 16), for k = 0 to 3. The bit comparison also requires the sine of lane 0 to be +0, not -0.
  const float rec0[8] = {1.0f, 0.9238795f, 0.70710677f, 0.38268343f, 0.0f, -0.38268343f, -0.70710677f, -0.9238795f};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bitsOf(t6[i]), bitsOf(rec0[i])) << "float " << i;

  std::vector<float> t7(248 + 16, 7.0f);
  nrxs_initTabTwd_L1_32f(7, fft_fix_twiddle_table_32f, 10, t7.data());
  // 96 + 384 bytes of radix-4 records, then 16 radix-2 records; the last
  // holds W_128^60..63.
  const float* last = t7.data() + (96 + 384 + 15 * 32) / 4;
  for (int lane = 0; lane < 4; ++lane) {
    const long double a = 2.0L * 3.14159265358979323846L * (60 + lane) / 128;
    EXPECT_NEAR(last[lane], std::cos(a), 1e-7);
    EXPECT_NEAR(last[4 + lane], -std::sin(a), 1e-7);
  }
  EXPECT_EQ(t7[248], 7.0f);

  float untouched = 7.0f;
  // One float is room enough only because order 3 writes nothing, and the pointer must come back
  // without being rounded up.
  EXPECT_EQ(nrxs_initTabTwd_L1_32f(3, fft_fix_twiddle_table_32f, 10, &untouched), &untouched);
  EXPECT_EQ(untouched, 7.0f);
}

// The real and CCS tables at the orders of the three forms, from the sine
// table Init would use (and for 2^20 up, one of the order itself).
TEST(FftRecombinationTables, MatchTheModelInAllThreeForms) {
  for (int order : {0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 18, 19, 20, 21}) {
    int sineOrder = 0;
    const std::vector<float> sine = ffttest::sineTableFor(order, &sineOrder);
    const size_t n = 1u << order;
    // An entry is two floats. Up to n = 8 there are 2 entries, then n/4 (131072 at order 19), and
    // from order 20 a two-part table: 1024 + 256 at order 20, 1024 + 512 at order 21.
    const size_t entries = n <= 8 ? 2 : order < 20 ? n / 4 : 1024 + n / 4096;
    for (bool real : {true, false}) {
      Dest<float> d(8 * entries);
      void* end = real ? nrxs_initTabTwdRealRec_32f(order, sine.data(), sineOrder, d.ptr())
                       : nrxs_initTabTwdCcsRec_32f(order, sine.data(), sineOrder, d.ptr());
      EXPECT_EQ(end, rup64(d.ptr() + 2 * entries)) << "order " << order;
      const std::vector<float> model = real ? fftmodel::realRecombination(order, sine.data(), sineOrder)
                                            : fftmodel::ccsRecombination(order, sine.data(), sineOrder);
      EXPECT_TRUE(sameWords(d.ptr(), model)) << (real ? "real" : "CCS") << " order " << order;
      // Measured from the model's own length rather than from `entries`, so the check begins right
      // where the compared words stop.
      EXPECT_TRUE(d.untouchedFrom(4 * model.size())) << (real ? "real" : "CCS") << " order " << order;
    }
  }
}

TEST(FftRecombinationTables, TellingEntries) {
  std::vector<float> rec(16), ccs(16);
  nrxs_initTabTwdRealRec_32f(5, fft_fix_twiddle_table_32f, 10, rec.data());
  nrxs_initTabTwdCcsRec_32f(5, fft_fix_twiddle_table_32f, 10, ccs.data());
  // At n = 32 one step of k is 32 entries of the fixed table, so sin(2 pi k / 32) is entry 32k and
  // the cosine is entry 256 - 32k. Entry 0 of the recombination table holds k = 2, hence indices
  // 192 and 64.
  const float c8 = fft_fix_twiddle_table_32f[192];  // cos(pi/8)
  const float s8 = fft_fix_twiddle_table_32f[64];   // sin(pi/8)
  EXPECT_EQ(rec[0], 0.5f * c8);
  // The subtraction is done in double and rounded to float once; float arithmetic throughout could
  // differ in the last bit.
  EXPECT_EQ(rec[1], static_cast<float>(0.5 - 0.5 * static_cast<double>(s8)));
  EXPECT_EQ(rec[2], 0.5f * fft_fix_twiddle_table_32f[224]);  // k = 1: cos(pi/16)
  EXPECT_EQ(bitsOf(rec[12]), 0u);                            // k = 8: (0, 0)
  EXPECT_EQ(bitsOf(rec[13]), 0u);
  EXPECT_EQ(rec[14], 0.5f * fft_fix_twiddle_table_32f[32]);  // k = 7
  // Neighbouring k are swapped in pairs, so k = 8 sits in entry 6 (floats 12 and 13) and k = 7 in
  // entry 7. The CCS values are plain (cos, -sin), without the real table's halving.
  const int order[8] = {2, 1, 4, 3, 6, 5, 8, 7};
  for (int e = 0; e < 8; ++e) {
    const long double a = 2.0L * 3.14159265358979323846L * order[e] / 32;
    EXPECT_NEAR(ccs[2 * e], std::cos(a), 1e-7) << "entry " << e;
    EXPECT_NEAR(ccs[2 * e + 1], -std::sin(a), 1e-7) << "entry " << e;
  }
  EXPECT_EQ(bitsOf(ccs[12]), 0u);
  EXPECT_EQ(ccs[13], -1.0f);

  int sineOrder = 0;
  const std::vector<float> sine = ffttest::sineTableFor(20, &sineOrder);
  const size_t entries = 1024 + 256;
  std::vector<float> r(2 * entries), c(2 * entries);
  nrxs_initTabTwdRealRec_32f(20, sine.data(), sineOrder, r.data());
  nrxs_initTabTwdCcsRec_32f(20, sine.data(), sineOrder, c.data());
  // At order 20 both builders must give the same table. Its second part starts at entry 1024,
  // float 2048, with the angle 0 and so (1, +0).
  EXPECT_EQ(r, c);
  EXPECT_EQ(r[2048], 1.0f);
  EXPECT_EQ(bitsOf(r[2049]), 0u);
}

TEST(FftBitReversalTables, NormTablesMatchTheModel) {
  for (int order = 0; order <= 18; ++order) {
    const std::vector<uint32_t> model = fftmodel::bitRevNorm(order);
    Dest<uint32_t> d(4 * model.size() + 4);
    void* end = nrxs_initTabBitRevNorm(order, d.ptr());
    // Below order 2 there is no table, and the pointer comes back unrounded.
    EXPECT_EQ(end, order < 2 ? static_cast<void*>(d.ptr()) : rup64(d.ptr() + model.size())) << "order " << order;
    EXPECT_TRUE(sameWords(d.ptr(), model)) << "order " << order;
    EXPECT_TRUE(d.untouchedFrom(4 * model.size())) << "order " << order;
  }
  uint32_t t4[5], t2[2];
  nrxs_initTabBitRevNorm(4, t4);
  nrxs_initTabBitRevNorm(2, t2);
  // The order-4 table is the two-bit reversals 0, 2, 1, 3 doubled, followed by a closing 0.
  EXPECT_EQ(std::vector<uint32_t>(t4, t4 + 5), (std::vector<uint32_t>{0, 4, 2, 6, 0}));
  EXPECT_EQ(std::vector<uint32_t>(t2, t2 + 2), (std::vector<uint32_t>{0, 0}));
}

TEST(FftBitReversalTables, SwapTablesMatchTheModel) {
  for (int order = 0; order <= 18; ++order) {
    const std::vector<uint32_t> model = fftmodel::bitRevSwap(order);
    Dest<uint32_t> d(4 * model.size() + 4);
    void* end = nrxs_initTabBitRev(order, d.ptr());
    EXPECT_EQ(end, order < 2 ? static_cast<void*>(d.ptr()) : rup64(d.ptr() + model.size())) << "order " << order;
    EXPECT_TRUE(sameWords(d.ptr(), model)) << "order " << order;
    EXPECT_TRUE(d.untouchedFrom(4 * model.size())) << "order " << order;
  }
  uint32_t t5[9];
  nrxs_initTabBitRev(5, t5);
  // Divided by 4 these are three-bit indices: the swap pairs 1 with 4 and 3 with 6, a 0 ending the
  // pairs, then 7, 5, 2 and 0, which reverse to themselves. The last 0 is thus an index, not a
  // second end mark.
  EXPECT_EQ(std::vector<uint32_t>(t5, t5 + 9), (std::vector<uint32_t>{4, 16, 12, 24, 0, 28, 20, 8, 0}));
}

TEST(FftBitReversalTables, BlockedTables) {
  // Besides the h = 6 cases, {12, 6} has an order of exactly 2h, and the last two use a smaller h.
  for (const auto& [order, h] : std::vector<std::pair<int, int>>{{19, 6}, {24, 6}, {12, 6}, {9, 3}, {6, 2}}) {
    const std::vector<uint32_t> model = fftmodel::bitRevLarge(order, h);
    Dest<uint32_t> d(4 * model.size() + 4);
    void* end = nrxs_initTabBitRevLarge(order, h, d.ptr());
    EXPECT_EQ(end, rup64(d.ptr() + model.size())) << "order " << order;
    EXPECT_TRUE(sameWords(d.ptr(), model)) << "order " << order << " h " << h;
    EXPECT_TRUE(d.untouchedFrom(4 * model.size())) << "order " << order;
  }
  // For order 19 and h = 6 the table is 128 = 2^(19 - 12) block offsets followed by the 1025-word
  // swap table of order 12. Block 1 reverses in seven bits to 64, and 64 * 64 gives 4096.
  std::vector<uint32_t> t(128 + 1025);
  nrxs_initTabBitRevLarge(19, 6, t.data());
  EXPECT_EQ(t[0], 0u);
  EXPECT_EQ(t[1], 4096u);
  for (uint32_t b = 0; b < 128; ++b) EXPECT_EQ(t[b], fftmodel::reverseBits(b, 7) * 64) << "block " << b;
  std::vector<uint32_t> swap12(1025);
  nrxs_initTabBitRev(12, swap12.data());
  EXPECT_EQ(std::vector<uint32_t>(t.begin() + 128, t.end()), swap12);
}

}  // namespace
