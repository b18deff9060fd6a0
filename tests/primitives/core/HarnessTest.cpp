// The shared primitive test harness catches what it is for, and the copy
// and fill kernels pass it at the edges of inaccessible pages.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <set>

#include "tests/support/primitives/Aliasing.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/PageGuard.h"

namespace {

using nrxtest::PageSide;

// Planted faults: one element too many on either side.
__attribute__((noinline)) float sumOnePastTheEnd(const float* p, int len) {
  // Each load goes through a volatile pointer, so the compiler must perform it even when the sum
  // is never used. With len 37 the loop reads p[0] to p[37], which is 38 elements.
  float s = 0;
  for (int i = 0; i <= len; ++i) s += *static_cast<const volatile float*>(p + i);
  return s;
}

// The mirror image: with len 37 it reads p[-1] to p[36], so only the first load falls outside.
__attribute__((noinline)) float sumOneBeforeTheStart(const float* p, int len) {
  float s = 0;
  for (int i = -1; i < len; ++i) s += *static_cast<const volatile float*>(p + i);
  return s;
}

// The stores are volatile, so none of them may be dropped, not even the one past the array that
// nothing reads as an element.
__attribute__((noinline)) void fillOnePastTheEnd(uint8_t* p, int len) {
  for (int i = 0; i <= len; ++i) static_cast<volatile uint8_t*>(p)[i] = 7;
}

__attribute__((noinline)) void fillOneBeforeTheStart(uint8_t* p, int len) {
  for (int i = -1; i < len; ++i) static_cast<volatile uint8_t*>(p)[i] = 7;
}

TEST(HarnessDeathTest, PageGuardCatchesAOneElementOverReadAtEitherEnd) {
  // The threadsafe style starts the test binary afresh for each death test instead of just
  // forking, so the child doesn't inherit the state of other threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The statement runs in a child process, so the array is built inside it. The empty pattern
  // matches whatever the child prints, which leaves the death itself as the only condition.
  EXPECT_DEATH(
      {
        nrxtest::PageGuarded<float> v(37, PageSide::kAfter);
        sumOnePastTheEnd(v.ptr(), 37);
      },
      "");
  EXPECT_DEATH(
      {
        nrxtest::PageGuarded<float> v(37, PageSide::kBefore);
        sumOneBeforeTheStart(v.ptr(), 37);
      },
      "");
  // The exact reads pass.
  nrxtest::PageGuarded<float> after(37, PageSide::kAfter);
  nrxtest::PageGuarded<float> before(37, PageSide::kBefore);
  // The same faulty loops are told 36, so their extra element is a real one. This reads indexes 0
  // to 36, all 37 elements and no more.
  EXPECT_TRUE(std::isfinite(sumOnePastTheEnd(after.ptr(), 36)));
  // Moving the pointer up by one makes index -1 the first element, so this too covers exactly the
  // 37 elements.
  EXPECT_TRUE(std::isfinite(sumOneBeforeTheStart(before.ptr() + 1, 36)));
}

// An over-write is found after the event here, by asking the buffer, and not by a fault as with
// the guarded pages. Index 40 and index -1 are the bytes just outside the 40 elements.
TEST(Harness, GuardBytesCatchAOneElementOverWriteAtEitherEnd) {
  nrxtest::GuardedBuffer<uint8_t> a(40, 3);
  fillOnePastTheEnd(a.ptr(), 40);
  EXPECT_FALSE(a.guardsIntact());
  nrxtest::GuardedBuffer<uint8_t> b(40, 3);
  fillOneBeforeTheStart(b.ptr(), 40);
  EXPECT_FALSE(b.guardsIntact());
  nrxtest::GuardedBuffer<uint8_t> c(40, 3);
  // With len 39 the loop stops at index 39, the last element. The guards must hold, while
  // untouched() must still notice that the elements themselves were written.
  fillOnePastTheEnd(c.ptr(), 39);
  EXPECT_TRUE(c.guardsIntact());
  EXPECT_FALSE(c.untouched());
}

// The offset counts bytes from a 64-byte boundary, not elements, so most of these arrays of double
// are misaligned for their type. A buffer nobody has written to must report itself untouched.
TEST(Harness, GuardedDataSitsAtTheAskedOffset) {
  for (size_t off = 0; off < 64; ++off) {
    nrxtest::GuardedBuffer<double> b(5, off);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b.ptr()) % 64, off);
    EXPECT_TRUE(b.untouched());
  }
}

// Adds nothing to the base fixture except a suite name of its own.
class HarnessFp : public nrxtest::FpEnvTest {};

// ORs in both rounding control bits and keeps the rest of the word, so the change is one of mode
// and not of a status flag.
__attribute__((noinline)) void plantedMxcsrChange() { nrxtest::writeMxcsr(nrxtest::readMxcsr() | 0x6000); }

// Each block plants one change after its guard is built, since the guard judges against the state
// it found at construction. Even kMaySet, which tolerates new status flags, must refuse a changed
// control bit.
TEST_F(HarnessFp, TheGuardCatchesAChangedControlRegister) {
  nrxtest::writeMxcsr(0x1F80);
  {
    nrxtest::FpEnvGuard guard;
    plantedMxcsrChange();
    EXPECT_FALSE(guard.check(nrxtest::StickyFlags::kMaySet));
  }
  // Puts the word back to the common starting value, so that the next guard doesn't take an
  // earlier planted change as its reference.
  nrxtest::writeMxcsr(0x1F80);
  {
    nrxtest::FpEnvGuard guard;
    nrxtest::writeMxcsr(0x1F80 | 0x8000);
    EXPECT_FALSE(guard.check(nrxtest::StickyFlags::kMaySet)) << "FTZ";
  }
  nrxtest::writeMxcsr(0x1F80);
  {
    nrxtest::FpEnvGuard guard;
    nrxtest::writeX87Control(0x027F);
    EXPECT_FALSE(guard.check(nrxtest::StickyFlags::kMaySet)) << "x87 precision";
    // The x87 control word is a register apart from MXCSR, so the resets of MXCSR don't bring it
    // back. It is restored from the value the guard saved.
    nrxtest::writeX87Control(guard.x87ControlBefore());
  }
  {
    nrxtest::FpEnvGuard guard;
    // 0x20 is a sticky status flag and not a control bit, so the verdict depends on the policy:
    // the same state passes kMaySet and fails the two stricter ones.
    nrxtest::writeMxcsr(nrxtest::readMxcsr() | 0x20);
    EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet));
    EXPECT_FALSE(guard.check(nrxtest::StickyFlags::kUnchanged));
    EXPECT_FALSE(guard.check(nrxtest::StickyFlags::kMustStayClear));
  }
  // Clears the flag raised above. Otherwise kMustStayClear would fail in the next block, although
  // nothing happens there.
  nrxtest::writeMxcsr(0x1F80);
  {
    nrxtest::FpEnvGuard guard;
    EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMustStayClear));
    EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kUnchanged));
  }
}

TEST_F(HarnessFp, EverySseModeIsVisitedAndTheCallersWordComesBack) {
  // The starting word, 0x3F80, differs from the 0x1F80 used elsewhere, so a walk that ended by
  // writing that fixed value would not pass for one that restores the caller's.
  nrxtest::writeMxcsr(0x1F80 | 0x2000);
  std::set<uint32_t> seen;
  nrxtest::forEachSseMode([&](uint32_t mxcsr) {
    EXPECT_EQ(nrxtest::readMxcsr(), mxcsr);
    seen.insert(mxcsr);
  });
  // The set drops duplicates, so 16 means sixteen different words and not just sixteen calls.
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(nrxtest::readMxcsr(), 0x1F80u | 0x2000u);
}

// ---- The status table ---------------------------------------------------

nrxStatus lengthFirst(const float* src, float* dst, int len) {
  // The planted fault is the order of the checks. A null pointer together with a length of 0 gives
  // nrxStatusBadLength here, where writesOnError gives nrxStatusNullPointer.
  if (len < 1) return nrxStatusBadLength;
  if (src == nullptr || dst == nullptr) return nrxStatusNullPointer;
  return nrxStatusOk;
}

nrxStatus writesOnError(const float* src, float* dst, int len) {
  if (src == nullptr || dst == nullptr) return nrxStatusNullPointer;
  // Runs before the length is looked at, so a call with len 0 returns an error but has already
  // cleared the first element.
  std::memset(dst, 0, sizeof(float));
  return len < 1 ? nrxStatusBadLength : nrxStatusOk;
}

// Runs body with its failures captured; true when one of them mentions what.
::testing::AssertionResult failsWith(const std::function<void()>& body, const std::string& what) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    // Failures raised by body on this thread go into results and don't fail the running test. The
    // interception ends with the enclosing braces, before the results are read.
    body();
  }
  for (int i = 0; i < results.size(); ++i) {
    if (std::string(results.GetTestPartResult(i).message()).find(what) != std::string::npos) {
      return ::testing::AssertionSuccess();
    }
  }
  // Also reached when body raised no failure at all, and the message then starts with 0.
  return ::testing::AssertionFailure() << results.size() << " failures, none mentioning " << what;
}

TEST(Harness, TheStatusTableCatchesAWrongOrderAndAWriteOnError) {
  nrxtest::GuardedBuffer<float> src(5);
  nrxtest::GuardedBuffer<float> dst(5);
  nrxtest::StatusTableOptions opt;
  // Lets the table ask whether the destination still holds its sentinel. The lambda refers to dst,
  // so dst must outlive the calls that use opt.
  opt.untouched = [&] { return dst.untouched(); };
  // -8 is the value of nrxStatusNullPointer, the status lengthFirst fails to give when the length
  // is bad as well. kLen stands in the place of the length argument.
  EXPECT_TRUE(failsWith([&] {
    nrxtest::expectStatusTable(lengthFirst, opt, static_cast<const float*>(src.ptr()), dst.ptr(), nrxtest::kLen);
  }, "-8"));
  EXPECT_TRUE(failsWith([&] {
    nrxtest::expectStatusTable(writesOnError, opt, static_cast<const float*>(src.ptr()), dst.ptr(), nrxtest::kLen);
  }, "was written"));
  // A real function with a value argument, straight through the runner.
  dst.fillSentinel();
  nrxtest::expectStatusTable(nrxsSet_32f, opt, 2.5f, dst.ptr(), nrxtest::kLen);
}

TEST(Harness, BitAndNanAwareComparison) {
  // The first elements are NaNs that differ only in payload, 1 against 2; the others are the same
  // bits. The patterns are copied in with memcpy so that no conversion can alter them.
  const uint32_t bitsA[] = {0x7FC00001u, 0x80000000u, 0x3F800000u};
  const uint32_t bitsB[] = {0x7FC00002u, 0x80000000u, 0x3F800000u};
  float a[3];
  float b[3];
  std::memcpy(a, bitsA, sizeof a);
  std::memcpy(b, bitsB, sizeof b);
  EXPECT_FALSE(nrxtest::bitEqual(a, b, 3));
  EXPECT_TRUE(nrxtest::nanAwareEqual(a, b, 3));
  const float zero = 0.0f;
  const float negZero = -0.0f;
  // The two zeros are equal under ==, so a comparison built on that operator alone would miss the
  // sign. Both helpers must tell them apart.
  EXPECT_FALSE(nrxtest::bitEqual(&zero, &negZero, 1));
  EXPECT_FALSE(nrxtest::nanAwareEqual(&zero, &negZero, 1));
  const nrx64fc c1{std::numeric_limits<double>::quiet_NaN(), 1.0};
  const nrx64fc c2{-std::numeric_limits<double>::quiet_NaN(), 1.0};
  const nrx64fc c3{std::numeric_limits<double>::quiet_NaN(), 2.0};
  // The real parts are NaNs of opposite sign and count as equal. A NaN there doesn't excuse the
  // imaginary part: 1 against 2 in c3 still makes the values differ.
  EXPECT_TRUE(nrxtest::nanAwareEqual(&c1, &c2, 1));
  EXPECT_FALSE(nrxtest::nanAwareEqual(&c1, &c3, 1));
}

TEST(Harness, LengthsAroundThresholds) {
  const std::vector<int> v = nrxtest::lengthsAround({64, 524288}, 3, {9000});
  // 1 to 3 come from the small limit, 63 to 65 and 524287 to 524289 are each threshold with its
  // neighbours, and 9000 is the extra length. Comparing vectors also fixes the ascending order and
  // rules out repeats.
  const std::vector<int> expected = {1, 2, 3, 63, 64, 65, 9000, 524287, 524288, 524289};
  EXPECT_EQ(v, expected);
  EXPECT_EQ(nrxtest::allOffsets16().size(), 16u);
}

TEST(Harness, AliasingModesLayTheOperandsOut) {
  const auto cases = nrxtest::aliasCases();
  ASSERT_EQ(cases.size(), 7u);
  for (const nrxtest::AliasCase& c : cases) {
    SCOPED_TRACE(c.name());
    nrxtest::AliasedOperands<int16_t> ops(c, 10, 2);
    ops.fill(3);
    switch (c.mode) {
      case nrxtest::Alias::kSeparate:
        EXPECT_NE(ops.dst(), ops.src1());
        EXPECT_NE(ops.dst(), ops.src2());
        break;
      case nrxtest::Alias::kDstIsSrc1:
        EXPECT_EQ(ops.dst(), ops.src1());
        break;
      case nrxtest::Alias::kDstIsSrc2:
      case nrxtest::Alias::kInPlace:
        EXPECT_EQ(ops.dst(), ops.src2());
        break;
      case nrxtest::Alias::kOverlap:
        // k may be negative. With k = 2, src2[0] is the same element as src1[2]; with k = -2,
        // src1[0] is src2[2]. The two branches keep the index from going below zero.
        EXPECT_EQ(ops.src2(), ops.src1() + c.k);
        if (c.k > 0) {
          EXPECT_EQ(ops.src2Values()[0], ops.src1Values()[c.k]) << "shared storage";
        } else {
          EXPECT_EQ(ops.src1Values()[0], ops.src2Values()[-c.k]) << "shared storage";
        }
        break;
    }
    EXPECT_TRUE(ops.guardsIntact());
  }
}

// ---- The copy and fill kernels at page edges ------------------------------

TEST(PageEdges, CopyMoveAndFillsTouchNothingPastEitherEnd) {
  // The sizes include neighbours of 16, 64 and 80, and one above 4096.
  for (size_t n : {1u, 2u, 3u, 7u, 15u, 16u, 17u, 31u, 63u, 64u, 65u, 79u, 80u, 81u, 127u, 200u, 4097u}) {
    for (PageSide srcSide : {PageSide::kAfter, PageSide::kBefore}) {
      for (PageSide dstSide : {PageSide::kAfter, PageSide::kBefore}) {
        for (size_t shift : {0u, 4u, 8u, 12u, 1u}) {
          // The spare bytes lie on the side away from the edge under test. With n 7 and shift 4
          // the block has 11 bytes, and for kAfter the source starts at byte 4 and ends with the
          // block.
          nrxtest::PageGuardedBytes src(n + shift, srcSide);
          nrxtest::PageGuardedBytes dst(n + 16, dstSide);
          // The pointers sit at the guarded edge, at every alignment class.
          const uint8_t* s = srcSide == PageSide::kAfter ? src.data() + shift : src.data();
          uint8_t* d = dstSide == PageSide::kAfter ? dst.data() + 16 : dst.data();
          ASSERT_EQ(nrxsCopy_8u(s, d, static_cast<int>(n)), nrxStatusOk);
          // Compared at once, because the zero and set calls below overwrite d.
          ASSERT_EQ(std::memcmp(s, d, n), 0);
          ASSERT_EQ(nrxsMove_8u(s, d, static_cast<int>(n)), nrxStatusOk);
          ASSERT_EQ(nrxsZero_8u(d, static_cast<int>(n)), nrxStatusOk);
          ASSERT_EQ(nrxsSet_8u(3, d, static_cast<int>(n)), nrxStatusOk);
          // The wide fills over the whole elements that fit, ending at the end.
          const int n2 = static_cast<int>(n / 2);
          const int n4 = static_cast<int>(n / 4);
          const int n8 = static_cast<int>(n / 8);
          const int n16 = static_cast<int>(n / 16);
          // The remainder is skipped at the front, so each fill ends exactly at d + n: for n 7,
          // three 16-bit elements start at d + 1 and end at d + 7. A count of zero makes no call
          // and yields 0, the value of nrxStatusOk.
          EXPECT_EQ(n2 > 0 ? nrxsSet_16s(3, reinterpret_cast<int16_t*>(d + n % 2), n2) : 0, 0);
          EXPECT_EQ(n4 > 0 ? nrxsSet_32s(3, reinterpret_cast<int32_t*>(d + n % 4), n4) : 0, 0);
          EXPECT_EQ(n8 > 0 ? nrxsSet_64s(3, reinterpret_cast<int64_t*>(d + n % 8), n8) : 0, 0);
          EXPECT_EQ(n16 > 0 ? nrxsSet_64sc(nrx64sc{3, 4}, reinterpret_cast<nrx64sc*>(d + n % 16), n16) : 0, 0);
        }
      }
    }
  }
}

}  // namespace
