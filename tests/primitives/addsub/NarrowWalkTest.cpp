#include <gtest/gtest.h>
#include <nrx.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/primitives/addsub/NarrowFunctions.h"
#include "tests/support/primitives/PageGuard.h"

namespace nrxtest {
namespace {

// The lengths that cross every change of path of the kernel's type: the
// 16s thresholds 4, 6, 7, 8, 15, 22, 23 with their remainders, the 16sc
// short limits 7 and 11, the 8u limits up to 80.
std::vector<size_t> walkLengths(const NarrowKernel& k) {
  std::vector<size_t> v;
  const size_t last = k.type == Narrow::k16s ? 60 : (k.type == Narrow::k16sc ? 24 : 100);
  for (size_t n = 0; n <= last; ++n) v.push_back(n);
  if (k.type == Narrow::k16sc) v.insert(v.end(), {63, 64, 65});
  if (k.type == Narrow::k8u) v.push_back(200);
  return v;
}

// Byte offsets of a, b and d within 16. 16s: the destination at every
// offset (0 to 7 elements peeled, odd ones unpeeled) and each source
// aligned like it after the peel, 2 bytes off or odd. 16sc: every offset
// of the destination against every offset of the source. 8u: each pointer
// at every offset with the others held, and all three together.
std::vector<Placement> walkPlacements(const NarrowKernel& k) {
  std::vector<Placement> v;
  const bool two = k.twoSources();
  const bool single = k.inPlace && !two;
  auto add = [&](size_t a, size_t b, size_t d) {
    v.push_back(Placement{a % 16, b % 16 + 16, d % 16, Layout::kSeparate, 0});
  };
  for (size_t od = 0; od < 16; ++od) {
    if (k.type == Narrow::k16s) {
      for (size_t sa : {size_t{0}, size_t{2}, size_t{1}}) {
        for (size_t sb : {size_t{0}, size_t{2}, size_t{1}}) {
          if ((!two && sb != 0) || (single && sa != 0)) continue;
          add(od + sa, od + sb, od);
        }
      }
    } else if (k.type == Narrow::k16sc) {
      for (size_t oa = 0; oa < 16; ++oa) {
        if (single && oa != 0) continue;
        add(oa, 0, od);
      }
    } else {
      add(od, 3, 9);
      if (!single) add(3, od, 9);
      add(3, 9, od);
      add(od, od, od);
    }
  }
  return v;
}

std::string nameOf(const ::testing::TestParamInfo<NarrowKernel>& info) { return info.param.name; }

class NarrowKernelWalk : public ::testing::TestWithParam<NarrowKernel> {};

// Every walk length at every placement, then the permitted aliasing:
// pDst equal to a source, pSrc equal to pSrcDst, overlapping sources
// pSrc2 = pSrc1 + k for k = 1, -1, 3; every scale argument in turn.
TEST_P(NarrowKernelWalk, EveryLengthOffsetAndAliasingGivesTheRuleExactly) {
  const NarrowKernel& k = GetParam();
  const std::vector<int> args = k.args();
  const std::vector<Placement> placements = walkPlacements(k);
  size_t turn = 0;
  uint32_t seed = 1;
  for (size_t len : walkLengths(k)) {
    for (const Placement& p : placements) {
      ASSERT_TRUE(walkMatches(k, len, p, args[turn++ % args.size()], seed++));
    }
    for (Layout layout : layoutsOf(k)) {
      if (layout == Layout::kSeparate) continue;
      for (int kk : layout == Layout::kOverlap ? std::vector<int>{1, -1, 3} : std::vector<int>{0}) {
        for (size_t od : {size_t{0}, size_t{2}, size_t{5}, size_t{14}}) {
          const Placement p{od, od + 6, od, layout, kk};
          ASSERT_TRUE(walkMatches(k, len, p, args[turn++ % args.size()], seed++));
        }
      }
    }
  }
}

// Vectors that end or begin at an inaccessible page: a read or write past
// either end faults.
TEST_P(NarrowKernelWalk, StaysWithinVectorsThatTouchInaccessiblePages) {
  const NarrowKernel& k = GetParam();
  const int arg = k.args().back();
  const nrx32sc val{3, -3};
  for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
    for (int len : {1, 4, 6, 7, 8, 11, 14, 15, 16, 22, 23, 24, 31, 39, 47, 64, 79, 95}) {
      const size_t bytes = static_cast<size_t>(len) * k.elementBytes();
      const size_t scalars = bytes / k.scalarBytes();
      PageGuardedBytes a(bytes, side);
      PageGuardedBytes b(bytes, side);
      PageGuardedBytes d(bytes, side);
      std::memset(a.data(), 0x11, bytes);
      std::memset(b.data(), 0x22, bytes);
      std::memset(d.data(), 0x33, bytes);
      const std::vector<int32_t> x = loadScalars(k, a.data(), scalars);
      const std::vector<int32_t> y = loadScalars(k, b.data(), scalars);
      const std::vector<int32_t> z = loadScalars(k, d.data(), scalars);
      k.call(a.data(), b.data(), d.data(), len, val, arg);
      std::vector<int32_t> first = x;
      std::vector<int32_t> second;
      if (k.twoSources()) second = k.inPlace ? z : y;
      if (k.inPlace && !k.twoSources()) first = z;
      const std::vector<int32_t> want =
          narrowExpected(k, first, second, k.takesConstant ? val : nrx32sc{0, 0}, k.scaleFactor(arg));
      EXPECT_EQ(loadScalars(k, d.data(), scalars), want) << "len " << len;
    }
  }
}

TEST_P(NarrowKernelWalk, LengthZeroWritesNothing) {
  const NarrowKernel& k = GetParam();
  uint8_t a[64];
  uint8_t d[64];
  std::memset(a, 1, sizeof a);
  std::memset(d, 0xEE, sizeof d);
  for (int arg : k.args()) k.call(a, a, d, 0, nrx32sc{5, 5}, arg);
  for (uint8_t x : d) ASSERT_EQ(x, 0xEE);
}

INSTANTIATE_TEST_SUITE_P(EveryNarrowKernel, NarrowKernelWalk, ::testing::ValuesIn(narrowKernels()), nameOf);

}  // namespace
}  // namespace nrxtest
