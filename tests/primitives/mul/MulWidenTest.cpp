// The 16s-by-16s-into-32s and 16u-by-16s products against the exact
// product scaled by the integer oracle: every first operand against the
// edge values at every scale factor that changes a result, the edge lines,
// the streaming path, every path and placement, aliasing and statuses.
#include <gtest/gtest.h>

#include <nrx.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "primitives/mul/MulWidenKernels.h"
#include "tests/primitives/mul/IntMulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/ProductOracle.h"

namespace {

using intmultest::Form;
using multest::Vec;
using nrxtest::int128;

using intmultest::kE16;
using intmultest::scaleFactorsFrom;
// Runs two integer products with unlike operand or result widths and compares them bit for bit
// with a reference built on a 128-bit product. The two reference functions feed the exhaustive
// loops directly, and they also go into two descriptors that pair a function with its reference,
// so that the shared placement and page-guard helpers can drive both functions through one call
// shape. The tables of literal results check the reference itself before the function, which keeps
// an error in one from hiding behind the other. The tests share only constants, so they can run in
// any order.
const std::vector<uint16_t> kEdges16u{0, 1, 2, 3, 255, 256, 32767, 32768, 32769, 46340, 46341, 65534, 65535};

// One operand is widened before the multiplication, so the product is exact before it is scaled.
// For example, -32768 * -32768 is 1073741824; at sf -1 it doubles to 2147483648, one more than an
// int32_t holds, and the result is INT32_MAX.
int32_t wide(int16_t a, int16_t b, int sf) { return nrxtest::scaledProduct<int32_t>(int128{a} * b, sf); }
// The unsigned operand keeps its value when widened: 65535 stays 65535 and does not become -1. At
// sf 0, 65535 * 1 saturates to 32767; at sf 2 it is 16383.75 and rounds to 16384.
int16_t mixed(uint16_t a, int16_t b, int sf) { return nrxtest::scaledProduct<int16_t>(int128{a} * b, sf); }

// The lambda drops the scalar argument, which a product of two arrays has no use for. It is there
// so that functions with different argument lists fit one descriptor type.
const intmultest::IntFn<int16_t, int16_t, int32_t> kWide{
    "nrxsMul_16s32s_Sfs", Form::kTwo,
    [](const int16_t* a, const int16_t* b, int16_t, int32_t* d, int len, int sf) {
      return nrxsMul_16s32s_Sfs(a, b, d, len, sf);
    },
    wide};
// The operand types differ here, so their order matters: the unsigned array comes first, as in the
// function's own signature.
const intmultest::IntFn<uint16_t, int16_t, int16_t> kMixed{
    "nrxsMul_16u16s_Sfs", Form::kTwo,
    [](const uint16_t* a, const int16_t* b, int16_t, int16_t* d, int len, int sf) {
      return nrxsMul_16u16s_Sfs(a, b, d, len, sf);
    },
    mixed};

TEST(MulWiden, EverySignedInputTimesEachEdgeValueIntoThirtyTwoBits) {
  std::vector<int16_t> x;
  // The counter is an int because an int16_t cannot pass 32767, so the loop would not end. Element
  // i holds i - 32768.
  for (int v = -32768; v <= 32767; ++v) x.push_back(static_cast<int16_t>(v));
  const size_t n = x.size();
  std::vector<int32_t> out(n);
  std::vector<int32_t> want(n);
  for (int16_t e : kE16) {
    // The function multiplies two arrays, so a constant second factor has to be spread over a full
    // vector.
    const std::vector<int16_t> ev(n, e);
    // The bounds lie past the points where results stop changing. The largest product, 2^30, is
    // one half at sf 31 and rounds to the even 0; the smallest nonzero magnitude, 1, already
    // reaches 2^31 at sf -31.
    for (int sf : scaleFactorsFrom(-33, 33)) {
      for (size_t i = 0; i < n; ++i) want[i] = wide(x[i], e, sf);
      ASSERT_EQ(nrxsMul_16s32s_Sfs(x.data(), ev.data(), out.data(), static_cast<int>(n), sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "e " << e << ", sf " << sf;
    }
  }
}

TEST(MulWiden, EveryUnsignedInputTimesEachEdgeValue) {
  std::vector<uint16_t> u;
  for (int v = 0; v <= 65535; ++v) u.push_back(static_cast<uint16_t>(v));
  const size_t n = u.size();
  std::vector<int16_t> out(n);
  std::vector<int16_t> want(n);
  for (int16_t e : kE16) {
    const std::vector<int16_t> ev(n, e);
    // The largest magnitude, 65535 * 32768 = 2147450880, is just under 2^31, so at sf 32 it is
    // below one half and gives 0. Upwards, a product of 1 saturates from sf -15 on, while -1
    // becomes exactly -32768 there.
    for (int sf : scaleFactorsFrom(-17, 34)) {
      for (size_t i = 0; i < n; ++i) want[i] = mixed(u[i], e, sf);
      ASSERT_EQ(nrxsMul_16u16s_Sfs(u.data(), ev.data(), out.data(), static_cast<int>(n), sf), nrxStatusOk);
      ASSERT_TRUE(nrxtest::bitEqual(out.data(), want.data(), n)) << "e " << e << ", sf " << sf;
    }
  }
}

struct WideRow {
  int16_t a;
  int16_t b;
  int sf;
  // Written out as a literal in the table, so it depends neither on the reference nor on the
  // function.
  int32_t expected;
};

struct MixedRow {
  uint16_t a;
  int16_t b;
  int sf;
  int16_t expected;
};

TEST(MulWiden, EdgeLines) {
  // Ties go to the even neighbour: 3 / 2 = 1.5 gives 2, and 5 / 2 = 2.5 gives 2 as well. At sf -30
  // the product -2 lands exactly on INT32_MIN, while -3 saturates to the same value. INT_MIN has
  // no positive counterpart in int, so a scale factor of that value cannot simply be negated; a
  // zero product must still give 0 there.
  const std::vector<WideRow> wideRows{
      {-32768, -32768, 0, 1 << 30},    {-32768, 32767, 0, -32768 * 32767}, {1, 1, 1, 0},
      {1, 3, 1, 2},                    {1, 5, 1, 2},                       {-1, 1, 1, 0},
      {-1, 3, 1, -2},                  {-32768, -32768, 30, 1},           {-16384, -32768, 30, 0},
      {-32768, 32767, 30, -1},         {-32768, -32768, 31, 0},           {-32768, -32768, INT_MAX, 0},
      {-32768, -32768, -1, INT32_MAX}, {-32768, 32767, -1, -2 * 32768 * 32767},
      {1, 1, -30, 1 << 30},            {1, 2, -30, INT32_MAX},            {-1, 2, -30, INT32_MIN},
      {-1, 3, -30, INT32_MIN},         {-1, 1, -31, INT32_MIN},           {1, 1, -31, INT32_MAX},
      {0, 1, -31, 0},                  {-1, 1, INT_MIN, INT32_MIN},        {1, 1, INT_MIN, INT32_MAX},
      {0, -5, INT_MIN, 0},
  };
  for (const WideRow& r : wideRows) {
    // The reference supplies the wanted values in the other tests, so it is checked on its own
    // first. EXPECT lets the row go on to the function even if this fails.
    EXPECT_EQ(wide(r.a, r.b, r.sf), r.expected) << "oracle " << r.a << " * " << r.b << " at " << r.sf;
    // Seven 16-bit elements fall one short of a 16-byte vector and 40 fill five of them, so each
    // row is tried on short and on long input.
    for (int len : {1, 7, 40}) {
      const std::vector<int16_t> a(static_cast<size_t>(len), r.a);
      const std::vector<int16_t> b(static_cast<size_t>(len), r.b);
      // The fill value 5 is not an expected result in the table, so an element left unwritten
      // would show.
      std::vector<int32_t> d(static_cast<size_t>(len), 5);
      ASSERT_EQ(nrxsMul_16s32s_Sfs(a.data(), b.data(), d.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d, std::vector<int32_t>(static_cast<size_t>(len), r.expected))
          << r.a << " * " << r.b << " at " << r.sf << ", len " << len;
    }
  }
  // Rounding comes before saturation: 65535 / 2 = 32767.5 goes to the even 32768 and is then
  // clamped to 32767, while -32767.5 goes to -32768, which fits. At sf 31, 65535 * 32767 is just
  // under 1 and rounds to 1, but 32768 * -32768 is exactly minus one half and gives 0.
  const std::vector<MixedRow> mixedRows{
      {65535, 1, 0, 32767},   {65535, -1, 0, -32768}, {2, -16384, 0, -32768}, {65535, -32768, 0, -32768},
      {65535, 1, 1, 32767},   {65535, -1, 1, -32768}, {3, 1, 1, 2},           {1, 1, 1, 0},
      {1, -1, 1, 0},          {65535, 1, 2, 16384},   {65535, 32767, 31, 1},  {65535, -32768, 31, -1},
      {32768, -32768, 31, 0}, {1, 1, 31, 0},          {65535, 32767, 32, 0},  {1, 1, -14, 16384},
      {1, 2, -14, 32767},     {1, -2, -14, -32768},   {1, -3, -14, -32768},   {0, -5, -15, 0},
      {3, 0, -15, 0},         {1, 5, -15, 32767},     {1, -1, -15, -32768},   {65535, -1, INT_MIN, -32768},
      {65535, 65535 - 65536, INT_MAX, 0},
  };
  for (const MixedRow& r : mixedRows) {
    EXPECT_EQ(mixed(r.a, r.b, r.sf), r.expected) << "oracle " << r.a << " * " << r.b << " at " << r.sf;
    for (int len : {1, 7, 40}) {
      const std::vector<uint16_t> a(static_cast<size_t>(len), r.a);
      const std::vector<int16_t> b(static_cast<size_t>(len), r.b);
      std::vector<int16_t> d(static_cast<size_t>(len), 5);
      ASSERT_EQ(nrxsMul_16u16s_Sfs(a.data(), b.data(), d.data(), len, r.sf), nrxStatusOk);
      EXPECT_EQ(d, std::vector<int16_t>(static_cast<size_t>(len), r.expected))
          << r.a << " * " << r.b << " at " << r.sf << ", len " << len;
    }
  }
}

// The kernel no public function calls writes the exact product.
TEST(MulWiden, TheUncalledExactKernelWritesTheProduct) {
  for (int len : {1, 10, 11, 12, 100, 1001}) {
    const std::vector<int16_t> a = intmultest::randomWithEdges<int16_t>(static_cast<size_t>(len), 5, kE16);
    const std::vector<int16_t> b = intmultest::randomWithEdges<int16_t>(static_cast<size_t>(len), 6, kE16);
    // Offsets 2 and 1 put the 32-bit destination off its natural alignment, which is why the
    // results are read back with multest::get, through their bytes.
    for (size_t od : {0u, 4u, 2u, 1u}) {
      Vec<int32_t> d(static_cast<size_t>(len), od);
      ownsMul_16s32s(a.data(), b.data(), d.ptr(), len);
      for (size_t i = 0; i < a.size(); ++i) {
        // Scale factor 0 makes the reference the plain product, and no 16-bit pair exceeds 2^30 in
        // magnitude, so saturation plays no part.
        ASSERT_EQ(multest::get(d.ptr(), i), wide(a[i], b[i], 0)) << "len " << len << ", element " << i;
      }
    }
  }
}

// More than 32768 blocks with every array aligned streams the results past
// the caches; they equal those of short vectors.
TEST(MulWiden, TheStreamingPathGivesTheValuesOfShortVectors) {
  // In blocks of eight, 262144 is exactly 32768 blocks and so not above the limit, 262152 is one
  // block more, and 262163 is 32770 blocks with a tail of three.
  for (int len : {262144, 262152, 262163}) {
    const size_t n = static_cast<size_t>(len);
    const std::vector<int16_t> a = intmultest::randomWithEdges<int16_t>(n, 7, kE16);
    const std::vector<int16_t> b = intmultest::randomWithEdges<int16_t>(n, 8, kE16);
    for (int sf : {0, 1, 7}) {
      Vec<int32_t> d(n, 0);
      Vec<int32_t> k(n, 0);
      ASSERT_EQ(nrxsMul_16s32s_Sfs(a.data(), b.data(), d.ptr(), len, sf), nrxStatusOk);
      // Without scaling the exact kernel can supply the comparison values in one call. With
      // scaling they are put together from calls of nine elements, far too short to stream.
      if (sf == 0) {
        ownsMul_16s32s(a.data(), b.data(), k.ptr(), len);
      } else {
        std::vector<int32_t> piece(9);
        for (size_t i = 0; i < n; i += 9) {
          // The last piece may be shorter: 262144 = 29127 * 9 + 1 leaves a single element, and
          // 262163 leaves two.
          const int m = static_cast<int>(std::min<size_t>(9, n - i));
          ASSERT_EQ(nrxsMul_16s32s_Sfs(a.data() + i, b.data() + i, piece.data(), m, sf), nrxStatusOk);
          std::memcpy(k.ptr() + i, piece.data(), static_cast<size_t>(m) * 4);
        }
      }
      ASSERT_TRUE(nrxtest::bitEqual(d.ptr(), k.ptr(), n)) << "len " << len << ", sf " << sf;
      // Both arrays so far came from the library, so a sample is also held against the independent
      // reference. The step of 4099 is 3 modulo 8, so the 64 samples move through different
      // positions within a block.
      for (size_t i = 0; i < n; i += 4099) ASSERT_EQ(multest::get(d.ptr(), i), wide(a[i], b[i], sf));
      ASSERT_TRUE(d.buf.guardsIntact());
    }
  }
}

// The mixed product's destination may be the array of either source.
TEST(MulWiden, MixedDestinationOnEitherSource) {
  for (int len = 1; len <= 64; ++len) {
    const size_t n = static_cast<size_t>(len);
    const std::vector<uint16_t> a = intmultest::randomWithEdges<uint16_t>(n, 9 + n, kEdges16u);
    const std::vector<int16_t> b = intmultest::randomWithEdges<int16_t>(n, 10 + n, kE16);
    for (int sf : {0, 1, 2, 31, 32, -1, -14, -15}) {
      std::vector<int16_t> want(n);
      // The wanted values are computed from a and b, which stay intact because the calls below
      // overwrite only copies of them.
      for (size_t i = 0; i < n; ++i) want[i] = mixed(a[i], b[i], sf);
      for (size_t offset : {0u, 2u, 1u}) {
        // Each call destroys its source, so each aliasing case starts from a newly loaded buffer.
        // A result stored before the source elements it covers had been read would spoil later
        // products.
        Vec<uint16_t> io(a, offset);
        ASSERT_EQ(nrxsMul_16u16s_Sfs(io.ptr(), b.data(), reinterpret_cast<int16_t*>(io.ptr()), len, sf), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(reinterpret_cast<int16_t*>(io.ptr()), want.data(), n))
            << "pDst == pSrc1, len " << len << ", sf " << sf;
        Vec<int16_t> io2(b, offset);
        ASSERT_EQ(nrxsMul_16u16s_Sfs(a.data(), io2.ptr(), io2.ptr(), len, sf), nrxStatusOk);
        ASSERT_TRUE(nrxtest::bitEqual(io2.ptr(), want.data(), n)) << "pDst == pSrc2, len " << len << ", sf " << sf;
      }
    }
  }
}

std::vector<int> lengthsWiden() {
  std::vector<int> v;
  // Lengths 1 to 40 give each remainder modulo 8 with zero to four full groups of eight before it;
  // 1001 leaves one element after 125 groups.
  for (int len = 1; len <= 40; ++len) v.push_back(len);
  v.insert(v.end(), {100, 1001});
  return v;
}

TEST(MulWiden, EveryPathAndPlacementGivesTheSameValues) {
  const auto where = intmultest::placements(nrxtest::allOffsets16());
  // The edge values follow the operand order, first factor then second. The closing zero is the
  // scalar argument, which the lambdas of both descriptors ignore.
  intmultest::expectPlacementsAndAliasing(kWide, lengthsWiden(), where, {0, 1, 2, 30, 31, -1, -30, -31, INT_MIN}, kE16,
                                          kE16, int16_t{0});
  intmultest::expectPlacementsAndAliasing(kMixed, lengthsWiden(), where, {0, 1, 2, 17, 31, 32, -1, -14, -15, INT_MIN},
                                          kEdges16u, kE16, int16_t{0});
}

TEST(MulWiden, NoAccessPastEitherEndOfAnyArray) {
  // The scale factors cover plain, scaled-down, scaled-up and saturating results. For the mixed
  // product, sf 32 gives zero for all inputs, and writing those zeros must respect the same
  // bounds.
  intmultest::expectNoAccessPastEitherEnd(kWide, lengthsWiden(), {0, 1, 3, -2, -31, 31}, int16_t{0});
  intmultest::expectNoAccessPastEitherEnd(kMixed, lengthsWiden(), {0, 1, 3, -2, -15, 32}, int16_t{0});
}

TEST(MulWiden, PointersInArgumentOrderThenLengthAndNothingWritten) {
  Vec<int16_t> a(std::vector<int16_t>{1, 2, 3, 4, 5}, 2);
  Vec<int16_t> b(std::vector<int16_t>{5, 4, 3, 2, 1}, 4);
  Vec<uint16_t> u(std::vector<uint16_t>{1, 2, 3, 4, 65535}, 6);
  Vec<int32_t> d32(5, 8);
  Vec<int16_t> d16(5, 10);
  // The snapshots have to be taken before the first call, since they are what the sources are
  // compared with afterwards.
  const auto aBefore = a.buf.snapshot();
  const auto bBefore = b.buf.snapshot();
  const auto uBefore = u.buf.snapshot();
  nrxtest::StatusTableOptions opt;
  // The lambda holds the buffers and snapshots by reference, so they must outlive the status
  // tables below. It stops at the first array that differs and returns that result.
  opt.untouched = [&]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = d32.buf.untouched();
    if (r) r = d16.buf.untouched();
    if (r) r = a.buf.unchangedSince(aBefore);
    if (r) r = b.buf.unchangedSince(bBefore);
    if (r) r = u.buf.unchangedSince(uBefore);
    return r;
  };
  using nrxtest::kLen;
  const int16_t* ca = a.ptr();
  const int16_t* cb = b.ptr();
  const uint16_t* cu = u.ptr();
  // Argument checks must give the same status whatever the scale factor, including those for which
  // the results would be all zeros or saturated.
  for (int sf : {0, 1, 5, 31, 32, -3, -15, -31, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(::testing::Message() << "sf " << sf);
    nrxtest::expectStatusTable(nrxsMul_16s32s_Sfs, opt, ca, cb, d32.ptr(), kLen, sf);
    nrxtest::expectStatusTable(nrxsMul_16u16s_Sfs, opt, cu, cb, d16.ptr(), kLen, sf);
  }
}

}  // namespace
