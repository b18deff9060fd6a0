// The large-order plan: per-order tables, sizes and the table builder
// against the model of the plan.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/fft/FftLargePlan.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftLargeModel.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using ffttest::wordAddress;
using ffttest::word32;

TEST(LargePlan, PerOrderTables) {
  for (int order = 18; order <= 30; ++order) {
    const int a = order <= 20 ? 4 : 8;
    EXPECT_EQ(fft_large_factor_order[order], a) << order;
    EXPECT_EQ(fft_large_block_order[order], a + 6) << order;
  }
}

TEST(LargePlan, SizesOfEveryOrder) {
  const struct {
    int order, context, work;
  } rows[] = {{18, 1441920, 131072},   {19, 2364032, 262144},     {20, 4723840, 524288},
              {21, 8460416, 131072},   {22, 16916608, 131072},    {23, 33828992, 262144},
              {24, 67653760, 524288},  {25, 135303296, 1048576},  {26, 269684864, 131072},
              {27, 539365504, 262144}, {28, 1078726784, 524288}};
  for (const auto& r : rows) {
    int context = -1, init = -1, work = -1;
    nrxs_getSizesTwd_Large_32f(r.order, &context, &init, &work);
    EXPECT_EQ(context, r.context) << r.order;
    EXPECT_EQ(init, 0) << r.order;
    EXPECT_EQ(work, r.work) << r.order;
    const fftmodel::LargeSizes m = fftmodel::largeSizes(r.order);
    EXPECT_EQ(m.context, r.context) << r.order;
    EXPECT_EQ(m.work, r.work) << r.order;
  }
}

// The recursive level steps stay out of the dynamic symbol table.
TEST(LargePlan, LevelStepsAreNotExported) {
  for (const char* name : {"nrxs_getSizesTwd_LargeLevel_32f", "nrxs_initTabTwd_LargeLevel_32f",
                           "nrxs_cFftFwd_LargeLevel_32fc", "nrxs_cFftInv_LargeLevel_32fc",
                           "nrxs_crFftFwd_LargeLevel_32f", "nrxs_crFftInv_LargeLevel_32f"}) {
    EXPECT_EQ(dlsym(RTLD_DEFAULT, name), nullptr) << name;
  }
  EXPECT_NE(dlsym(RTLD_DEFAULT, "nrxs_initTabTwd_Large_32f"), nullptr);
}

// A header, the tables behind it and guard bytes, built with the sine
// table of the order at a chosen misalignment of the header.
struct Built {
  Built(int order, size_t offset) : order(order) {
    int init = 0;
    nrxs_getSizesTwd_Large_32f(order, &context, &init, &work);
    sine.resize((size_t{1} << order) / 4 + 1);
    nrxs_initTabTwdBase_32f(order, sine.data());
    // The header and the tables sit 64-aligned inside the guarded memory,
    // as Init places them; `offset` shifts where the memory starts.
    mem.reset(new nrxtest::GuardedBytes(ffttest::kHeaderBytes + static_cast<size_t>(context) + 63, offset));
    mem->fillSentinel();
    ctx = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mem->data()) + 63) & ~uintptr_t{63});
    std::memset(ctx, 0, ffttest::kHeaderBytes);
    tables = ctx + ffttest::kHeaderBytes;
    end = nrxs_initTabTwd_Large_32f(ctx, order, sine.data(), order, tables, nullptr);
  }
  const float* level(int l) const { return reinterpret_cast<const float*>(wordAddress(ctx, 19 + l)); }

  int order;
  int context = 0, work = 0;
  std::vector<float> sine;
  std::unique_ptr<nrxtest::GuardedBytes> mem;
  uint8_t* ctx = nullptr;
  uint8_t* tables = nullptr;
  uint8_t* end = nullptr;
};

::testing::AssertionResult sameBits(const float* got, const std::vector<float>& want) {
  for (size_t i = 0; i < want.size(); ++i) {
    uint32_t a, b;
    std::memcpy(&a, got + i, 4);
    std::memcpy(&b, &want[i], 4);
    if (a != b) return ::testing::AssertionFailure() << "float " << i << ": " << std::hex << a << " != " << b;
  }
  return ::testing::AssertionSuccess();
}

// Word 6, the table order, the end pointer and the guard bytes, and every
// table against the model, at orders 18 to 22.
class LargePlanBuild : public ::testing::TestWithParam<int> {};

TEST_P(LargePlanBuild, TablesEqualTheModelAndEndWithinTheReportedSize) {
  const int order = GetParam();
  const Built b(order, 0);
  EXPECT_EQ(word32(b.ctx, 6), b.work);
  ASSERT_TRUE(b.mem->guardsIntact());
  EXPECT_LE(b.end, b.tables + b.context);
  EXPECT_EQ(b.end, reinterpret_cast<const uint8_t*>(b.level(0)) + (size_t{4} << order));

  // Bit-reversal table, then the radix-4 table of the sub-order.
  EXPECT_EQ(wordAddress(b.ctx, 10), nullptr);  // Init's field, not the builder's
  const int a = order <= 20 ? 4 : 8;
  const int sub = order - a;
  const std::vector<uint32_t> bitRev = order == 18 ? fftmodel::bitRevNorm(18) : fftmodel::bitRevLarge(order, 6);
  EXPECT_EQ(std::memcmp(b.tables, bitRev.data(), 4 * bitRev.size()), 0);
  const uint8_t* radix4 = wordAddress(b.ctx, 11);
  EXPECT_EQ(radix4, b.tables + ((4 * bitRev.size() + 63) & ~size_t{63}));
  const std::vector<float> r4 = fftmodel::radix4Twiddles(sub, b.sine.data(), order);
  EXPECT_TRUE(sameBits(reinterpret_cast<const float*>(radix4), r4));
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(b.level(0)), radix4 + ((4 * r4.size() + 63) & ~size_t{63}));

  const std::vector<float> model = fftmodel::factorPassTable(order, b.sine.data(), order);
  EXPECT_TRUE(sameBits(b.level(0), model));
  // The rest of the reserved space is not written.
  const uint8_t* fill = reinterpret_cast<const uint8_t*>(b.level(0)) + 4 * model.size();
  for (const uint8_t* p = fill; p < b.end; ++p) ASSERT_EQ(*p, nrxtest::GuardedBytes::kSentinel);
  // The first run starts with cosine 1 and -sine +0.
  EXPECT_EQ(b.level(0)[0], 1.0f);
  uint32_t bits;
  std::memcpy(&bits, b.level(0) + 4, 4);
  EXPECT_EQ(bits, 0u);
}

INSTANTIATE_TEST_SUITE_P(Orders, LargePlanBuild, ::testing::Range(18, 23));

TEST(LargePlan, OrderEighteenHoldsOneHundredTwelveRunsPerGroup) {
  EXPECT_EQ(fftmodel::factorPassGroupBytes(18), 112 * 32);
  const Built b(18, 0);
  EXPECT_EQ(word32(b.ctx, 6), 131072);  // no 65536-byte minimum
  EXPECT_EQ(256 * fftmodel::factorPassGroupBytes(18), 917504);
}

// The tables end within the reported size wherever the memory starts.
TEST(LargePlan, EveryMisalignmentKeepsTheTablesInsideTheReportedSize) {
  for (int order = 18; order <= 20; ++order) {
    for (size_t offset = 0; offset < 64; ++offset) {
      const Built b(order, offset);
      ASSERT_TRUE(b.mem->guardsIntact()) << order << " " << offset;
      ASSERT_LE(b.end, b.tables + b.context);
      ASSERT_EQ(word32(b.ctx, 6), b.work);
    }
  }
}

// The first two-level plan: the level-1 table (of order 18) lies before
// the level-0 table, both after the one radix-4 table of order 14.
TEST(LargePlan, OrderTwentySixNestsTheLevelOfOrderEighteen) {
  const Built b(26, 0);
  EXPECT_EQ(word32(b.ctx, 6), b.work);
  ASSERT_TRUE(b.mem->guardsIntact());
  const uint8_t* radix4 = wordAddress(b.ctx, 11);
  const uint8_t* l1 = reinterpret_cast<const uint8_t*>(b.level(1));
  const uint8_t* l0 = reinterpret_cast<const uint8_t*>(b.level(0));
  EXPECT_LT(radix4, l1);
  EXPECT_EQ(l0, l1 + (size_t{4} << 18));
  EXPECT_EQ(b.end, l0 + (size_t{4} << 26));
  EXPECT_LE(b.end, b.tables + b.context);
  EXPECT_TRUE(sameBits(b.level(1), fftmodel::factorPassTable(18, b.sine.data(), 26)));
  EXPECT_TRUE(sameBits(b.level(0), fftmodel::factorPassTable(26, b.sine.data(), 26)));
}

}  // namespace
