// The sixteen bit-reversal kernels against a naive rev_L permutation.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "primitives/fft/FftBitRev.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using InPlaceFn = void (*)(void*, int, const uint32_t*);
using OutOfPlaceFn = void (*)(const void*, void*, int, const uint32_t*);

// Decides which initializer builds a kernel's table and the smallest order it is run at: 0 for
// kSwap, 3 for kBlock.
enum class Family { kSwap, kBlock };

// One row of the kernel table. Exactly one of inPlace and outOfPlace is set, and run() picks the
// calling form by testing inPlace; elem is the element size in bytes.
struct Kernel {
  const char* name;
  Family family;
  size_t elem;
  InPlaceFn inPlace;
  OutOfPlaceFn outOfPlace;
};

// The test parameter is an index into this array, so adding or removing a row means changing the
// Range of the instantiation as well.
const Kernel kKernels[] = {
    {"BitRev1_4", Family::kSwap, 4, nrxs_BitRev1_4, nullptr},
    {"BitRev1_8", Family::kSwap, 8, nrxs_BitRev1_8, nullptr},
    {"BitRev2_4", Family::kSwap, 4, nullptr, nrxs_BitRev2_4},
    {"BitRev2_8", Family::kSwap, 8, nullptr, nrxs_BitRev2_8},
    {"sBitRev1_Blk", Family::kSwap, 4, nrxs_sBitRev1_Blk, nullptr},
    {"cBitRev1_Blk", Family::kSwap, 8, nrxs_cBitRev1_Blk, nullptr},
    {"dBitRev1_Blk", Family::kSwap, 8, nrxs_dBitRev1_Blk, nullptr},
    {"zBitRev1_Blk", Family::kSwap, 16, nrxs_zBitRev1_Blk, nullptr},
    {"BitRev1_S", Family::kBlock, 4, nrxs_BitRev1_S, nullptr},
    {"BitRev1_C", Family::kBlock, 8, nrxs_BitRev1_C, nullptr},
    {"BitRev1_D", Family::kBlock, 8, nrxs_BitRev1_D, nullptr},
    {"BitRev1_Z", Family::kBlock, 16, nrxs_BitRev1_Z, nullptr},
    {"BitRev2_S", Family::kBlock, 4, nullptr, nrxs_BitRev2_S},
    {"BitRev2_C", Family::kBlock, 8, nullptr, nrxs_BitRev2_C},
    {"BitRev2_D", Family::kBlock, 8, nullptr, nrxs_BitRev2_D},
    {"BitRev2_Z", Family::kBlock, 16, nullptr, nrxs_BitRev2_Z},
};

// The table a kernel reads for order L, with room past its last word.
std::vector<uint32_t> tableFor(Family f, int order) {
  // Words the initializer does not write keep the filler value. For orders 0 and 1 no initializer
  // runs and all 16 words are filler.
  std::vector<uint32_t> t((size_t{1} << order) / 4 + 16, 0xDEADBEEFu);
  if (order >= 2) {
    if (f == Family::kSwap) {
      nrxs_initTabBitRev(order, t.data());
    } else {
      nrxs_initTabBitRevNorm(order, t.data());
    }
  }
  return t;
}

// Element x holds bytes that name x, so any misplaced element shows.
std::vector<uint8_t> namedElements(size_t n, size_t elem) {
  std::vector<uint8_t> v(n * elem);
  for (size_t x = 0; x < n; ++x) {
    for (size_t b = 0; b < elem; ++b) v[x * elem + b] = static_cast<uint8_t>((x * 131 + b * 17 + (x >> 8) * 7) ^ b);
  }
  return v;
}

// Moves element x to the index whose low `order` bits are those of x in reverse. At order 3,
// element 3 (011) goes to 6 (110) and element 2 (010) stays. Reversal is its own inverse, so
// scattering and gathering give the same result.
std::vector<uint8_t> naiveReversal(const std::vector<uint8_t>& src, int order, size_t elem) {
  std::vector<uint8_t> dst(src.size());
  const size_t n = size_t{1} << order;
  for (size_t x = 0; x < n; ++x) {
    const size_t y = fftmodel::reverseBits(static_cast<uint32_t>(x), order);
    std::memcpy(&dst[y * elem], &src[x * elem], elem);
  }
  return dst;
}

// Runs a kernel on `src` at a byte offset; the result, guards checked.
std::vector<uint8_t> run(const Kernel& k, const std::vector<uint8_t>& src, int order, const uint32_t* table,
                         size_t offset) {
  const int len = 1 << order;
  nrxtest::GuardedBytes dst(src.size(), offset);
  if (k.inPlace) {
    std::memcpy(dst.data(), src.data(), src.size());
    k.inPlace(dst.data(), len, table);
  } else {
    // The source sits 4 bytes further round the 16-byte cycle than the destination (0 pairs with
    // 4, 12 with 0), so the two never share an alignment mod 16.
    nrxtest::GuardedBytes in(src.size(), (offset + 4) % 16);
    std::memcpy(in.data(), src.data(), src.size());
    const std::vector<uint8_t> before = in.snapshot();
    k.outOfPlace(in.data(), dst.data(), len, table);
    EXPECT_TRUE(in.unchangedSince(before)) << k.name;
  }
  EXPECT_TRUE(dst.guardsIntact()) << k.name;
  return std::vector<uint8_t>(dst.data(), dst.data() + src.size());
}

// The swap kernels are tested from length 1, the block kernels from length 8.
int minOrder(const Kernel& k) { return k.family == Family::kSwap ? 0 : 3; }

class BitRev : public ::testing::TestWithParam<int> {};

// Every kernel at every supported length to 2^20, offsets 0, 4, 8 and 12
// mod 16; the permutation applied twice is the identity.
TEST_P(BitRev, EqualsNaiveReversalAtEveryOffsetAndUndoesItself) {
  const Kernel& k = kKernels[GetParam()];
  for (int order = minOrder(k); order <= 20; ++order) {
    const std::vector<uint32_t> table = tableFor(k.family, order);
    const std::vector<uint8_t> src = namedElements(size_t{1} << order, k.elem);
    const std::vector<uint8_t> want = naiveReversal(src, order, k.elem);
    const size_t offsets[] = {0, 4, 8, 12};
    for (size_t offset : offsets) {
      if (order > 16 && offset != 0 && offset != 4) continue;  // keeps the sweep to seconds
      const std::vector<uint8_t> got = run(k, src, order, table.data(), offset);
      ASSERT_EQ(got, want) << k.name << " order " << order << " offset " << offset;
    }
    // Feeds the reversed data back in and expects the original. This also exercises offset 8 at
    // orders above 16, which the loop above leaves out.
    ASSERT_EQ(run(k, want, order, table.data(), 8), src) << k.name << " twice, order " << order;
  }
}

// The range is half open: 0 to 15, one value for each row of kKernels. The row's name becomes the
// test's suffix, so names must stay unique.
INSTANTIATE_TEST_SUITE_P(Kernels, BitRev, ::testing::Range(0, 16),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kKernels[i.param].name); });

// Lengths on both sides of the out-of-place switch sizes (2^15 for C, D
// and Z, 2^16 for S) agree with the in-place kernels of the same element.
TEST(BitRevSwitch, OutOfPlaceOnBothSidesOfTheSwitchEqualsInPlace) {
  // Out-of-place kernel first, in-place second; elems below runs parallel to this array and must
  // keep the same order.
  const std::pair<OutOfPlaceFn, InPlaceFn> pairs[] = {{nrxs_BitRev2_S, nrxs_BitRev1_S},
                                                      {nrxs_BitRev2_C, nrxs_BitRev1_C},
                                                      {nrxs_BitRev2_D, nrxs_BitRev1_D},
                                                      {nrxs_BitRev2_Z, nrxs_BitRev1_Z}};
  const size_t elems[] = {4, 8, 8, 16};
  for (size_t p = 0; p < 4; ++p) {
    for (int order = 15; order <= 17; ++order) {
      const std::vector<uint32_t> table = tableFor(Family::kBlock, order);
      const std::vector<uint8_t> src = namedElements(size_t{1} << order, elems[p]);
      // The in-place kernel works on the copy a, so src is still in its original order when the
      // out-of-place kernel reads it. Both use the same table.
      std::vector<uint8_t> a = src, b(src.size());
      pairs[p].second(a.data(), 1 << order, table.data());
      pairs[p].first(src.data(), b.data(), 1 << order, table.data());
      EXPECT_EQ(a, b) << "pair " << p << " order " << order;
    }
  }
}

TEST(BitRevEdges, SwapTableLengthFourExchangesTheMiddleAndShortLengthsCopy) {
  const uint32_t table[2] = {0, 0};
  uint32_t four[4] = {10, 11, 12, 13};
  nrxs_BitRev1_4(four, 4, table);
  // With two index bits, 1 (01) and 2 (10) change places, while 0 and 3 read the same both ways.
  EXPECT_EQ(std::vector<uint32_t>(four, four + 4), (std::vector<uint32_t>{10, 12, 11, 13}));
  // Reversing zero or one index bit moves nothing, so these lengths must work with a null table.
  for (int len : {1, 2}) {
    uint64_t a[2] = {7, 9}, d[2] = {0, 0};
    nrxs_BitRev1_8(a, len, nullptr);
    EXPECT_EQ(a[0], 7u);
    EXPECT_EQ(a[1], 9u);
    nrxs_BitRev2_8(a, d, len, nullptr);
    EXPECT_EQ(d[0], 7u);
    // At length 1 the second destination element must keep its initial 0, which shows that only
    // len elements are written.
    EXPECT_EQ(d[1], len == 2 ? 9u : 0u);
  }
}

// The block family at len 8 reads no table: a table pointer into a
// PROT_NONE page must not fault.
void lengthEightWithoutTable() {
  const uint32_t* none = static_cast<const uint32_t*>(ffttest::inaccessiblePage(4096));
  uint32_t s[8] = {0, 1, 2, 3, 4, 5, 6, 7}, d[8];
  // The out-of-place call has to come first: the next call permutes s itself, and s is then
  // compared with the same expected order.
  nrxs_BitRev2_S(s, d, 8, none);
  nrxs_BitRev1_S(s, 8, none);
  uint64_t c[8] = {0, 1, 2, 3, 4, 5, 6, 7}, cd[8];
  nrxs_BitRev2_C(c, cd, 8, none);
  const uint32_t want[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  // Without a page to point at, the run proves nothing, so a null result counts as failure.
  bool ok = none != nullptr;
  for (int i = 0; i < 8; ++i) ok = ok && s[i] == want[i] && d[i] == want[i] && cd[i] == want[i];
  // Runs in a death test, where the exit code is what carries the result back to the parent.
  std::exit(ok ? 0 : 1);
}

TEST(BitRevEdges, BlockFamilyLengthEightReadsNoTable) {
  // The kernels run in a child process, so a read of the page kills only the child and shows up as
  // a wrong exit status.
  EXPECT_EXIT(lengthEightWithoutTable(), ::testing::ExitedWithCode(0), "");
}

// A single block of 16 is transposed by (r, b) -> (rev2(b), rev2(r)).
TEST(BitRevEdges, LengthSixteenTransposesItsBlock) {
  const std::vector<uint32_t> table = tableFor(Family::kBlock, 4);
  uint32_t a[16];
  for (uint32_t i = 0; i < 16; ++i) a[i] = i;
  nrxs_BitRev1_S(a, 16, table.data());
  const uint32_t rev2[4] = {0, 2, 1, 3};
  for (uint32_t r = 0; r < 4; ++r) {
    // Element r * 4 + b is looked up at its reversed index. Element 7 (r 1, b 3) must be at 3 * 4
    // + 2 = 14, which is 0111 turned into 1110.
    for (uint32_t b = 0; b < 4; ++b) EXPECT_EQ(a[rev2[b] * 4 + rev2[r]], r * 4 + b);
  }
}

}  // namespace
