// The radix-4 natural-order kernels at every length from 8 to 131072:
// against the scalar model bit for bit, the two storage forms against each
// other, and which memory serves as the work buffer.
#include <gtest/gtest.h>

#include <nrx.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "primitives/fft/FftRadix4.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using fftmodel::Cf;
using fftmodel::Direction;
using ffttest::sameBits;
using nrxtest::GuardedBuffer;

// 64-aligned copies of the model's radix-4 and Norm tables of one order.
struct Tables {
  // These tables come from the scalar model and not from the library's builders, so the kernels
  // are tested apart from the code that builds their tables in production.
  explicit Tables(int order) {
    int sineOrder = 0;
    const std::vector<float> sine = ffttest::sineTableFor(order, &sineOrder);
    const std::vector<float> t = fftmodel::radix4Twiddles(order, sine.data(), sineOrder);
    const std::vector<uint32_t> b = fftmodel::bitRevNorm(order);
    // The extra float keeps the buffer non-empty when an order has no twiddles; the copy below is
    // skipped in that case.
    twd = std::make_unique<GuardedBuffer<float>>(t.size() + 1, 0);
    rev = std::make_unique<GuardedBuffer<int32_t>>(b.size(), 0);
    if (!t.empty()) std::memcpy(twd->ptr(), t.data(), 4 * t.size());
    std::memcpy(rev->ptr(), b.data(), 4 * b.size());
    // The model reads this plain copy, while the kernels read the guarded one; both hold the same
    // bits.
    model = t;
  }
  std::unique_ptr<GuardedBuffer<float>> twd;
  std::unique_ptr<GuardedBuffer<int32_t>> rev;
  std::vector<float> model;
};

const Tables& tablesOf(int order) {
  // One slot per order from 0 to 17, so a larger order must not be passed. The vector is never
  // resized and an entry is never replaced, which keeps the returned references valid for the
  // whole run.
  static std::vector<std::unique_ptr<Tables>> cache(18);
  if (!cache[order]) cache[order] = std::make_unique<Tables>(order);
  return *cache[order];
}

// The work buffer of a call: 8 len bytes, 64-aligned, guarded.
struct Work {
  // The sentinel fill is what lets used() work: it reports whether the contents have changed since
  // construction. A read leaves no trace here, and a change stays visible over later calls, so a
  // test that asks used() needs a new Work for each kernel call.
  explicit Work(size_t len) : buf(2 * len, 0) { buf.fillSentinel(); }
  float* ptr() { return buf.ptr(); }
  bool used() const { return !buf.untouched(); }
  GuardedBuffer<float> buf;
};

// Offsets are in bytes from an aligned base. With inPlace set the output goes to the source array,
// so srcOffset decides the alignment of both and dstOffset has no effect on the result.
struct Placement {
  size_t srcOffset = 0;
  size_t dstOffset = 0;
  bool inPlace = false;
};

std::vector<Cf> runInterleaved(Direction d, const std::vector<Cf>& x, const Placement& p, Work* work) {
  const size_t n = x.size();
  // The length must be a power of two; the count of trailing zeros is then its order, for example
  // 5 for 32.
  const int order = __builtin_ctzll(n);
  GuardedBuffer<nrx32fc> src(n, p.srcOffset), dst(n, p.dstOffset);
  ffttest::fromCf(x, src.ptr());
  nrx32fc* out = p.inPlace ? src.ptr() : dst.ptr();
  const Tables& t = tablesOf(order);
  auto kernel = d == Direction::kForward ? nrxs_cRadix4FwdNorm_32fc : nrxs_cRadix4InvNorm_32fc;
  kernel(src.ptr(), out, static_cast<int>(n), t.twd->ptr(), t.rev->ptr(), work->ptr());
  // The destination's guards are checked for an in-place call too, where nothing should have
  // written near it.
  EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact() && work->buf.guardsIntact());
  // An out-of-place call must leave its input as it was, to the bit. In place the input is gone by
  // now, so there is nothing to compare.
  if (!p.inPlace) {
    EXPECT_TRUE(sameBits(ffttest::toCf(src.ptr(), n), x)) << "source changed";
  }
  return ffttest::toCf(out, n);
}

std::vector<Cf> runSplit(Direction d, const std::vector<Cf>& x, const Placement& p, Work* work) {
  const size_t n = x.size();
  const int order = __builtin_ctzll(n);
  // The real and imaginary arrays of one side share the same offset here; the eight-point test
  // below is the one that gives them different alignments.
  ffttest::SplitVectors src(n, p.srcOffset, p.srcOffset), dst(n, p.dstOffset, p.dstOffset);
  src.set(x);
  ffttest::SplitVectors& out = p.inPlace ? src : dst;
  const Tables& t = tablesOf(order);
  auto kernel = d == Direction::kForward ? nrxs_crRadix4FwdNorm_32f : nrxs_crRadix4InvNorm_32f;
  kernel(src.re.ptr(), src.im.ptr(), out.re.ptr(), out.im.ptr(), static_cast<int>(n), t.twd->ptr(), t.rev->ptr(),
         work->ptr());
  EXPECT_TRUE(src.re.guardsIntact() && dst.re.guardsIntact() && work->buf.guardsIntact());
  return out.get();
}

class Radix4 : public ::testing::TestWithParam<int> {};

// The model runs from the same twiddles as the kernels, so the match can be exact and needs no
// tolerance. Each form gets its own work buffer, and the order enters the seed so that lengths do
// not share a signal.
TEST_P(Radix4, BothFormsMatchTheModelBitForBit) {
  const int order = GetParam();
  const size_t n = 1u << order;
  for (Direction d : {Direction::kForward, Direction::kInverse}) {
    for (uint32_t seed : {1u, 2u}) {
      const std::vector<Cf> x = fftoracle::randomSignal(n, seed + 100 * order);
      const std::vector<Cf> want = fftmodel::radix4Kernel(d, x, tablesOf(order).model.data());
      Work w1(n), w2(n);
      EXPECT_TRUE(sameBits(runInterleaved(d, x, {}, &w1), want)) << "interleaved, seed " << seed;
      EXPECT_TRUE(sameBits(runSplit(d, x, {}, &w2), want)) << "split, seed " << seed;
    }
  }
}

// Out of place with an aligned destination the destination is the work
// area; a destination at 8 mod 16, or in place, takes the buffer; every
// placement gives the same bits.
TEST_P(Radix4, PlacementsChooseTheirWorkAreaAndKeepTheBits) {
  const int order = GetParam();
  const size_t n = 1u << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 3);
  for (Direction d : {Direction::kForward, Direction::kInverse}) {
    Work ref(n);
    const std::vector<Cf> want = runInterleaved(d, x, {}, &ref);
    // At order 3 this holds for any placement, since eight points need no work area; from order 4
    // on it shows that the destination was used instead.
    EXPECT_FALSE(ref.used()) << "aligned destination";
    // The last field follows from the destination alone: false only when it is separate and on a
    // 16-byte boundary. Source offsets of 4 or 8 do not change it, and a destination at 24 counts
    // as 8 mod 16 and so takes the buffer.
    const struct {
      Placement p;
      bool bufferUsed;
    } cases[] = {
        {{0, 8, false}, true},  {{0, 0, true}, true},   {{8, 0, false}, false}, {{8, 8, true}, true},
        {{4, 0, false}, false}, {{12, 4, false}, true}, {{8, 24, false}, true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << "src " << c.p.srcOffset << " dst " << c.p.dstOffset
                                      << (c.p.inPlace ? " in place" : ""));
      Work w(n);
      EXPECT_TRUE(sameBits(runInterleaved(d, x, c.p, &w), want));
      // Eight points never use the buffer, so order 3 expects it untouched whatever the table
      // says.
      EXPECT_EQ(w.used(), c.bufferUsed && order > 3);
    }
    // The split form always works in the buffer.
    for (const Placement& p :
         {Placement{0, 0, false}, Placement{4, 0, false}, Placement{0, 8, false}, Placement{0, 0, true}}) {
      Work w(n);
      EXPECT_TRUE(sameBits(runSplit(d, x, p, &w), want)) << "split src " << p.srcOffset << " dst " << p.dstOffset;
      // Unlike the interleaved form, an aligned separate destination does not spare the buffer
      // here.
      EXPECT_EQ(w.used(), order > 3);
    }
  }
}

// The upper end is excluded, so the orders are 3 to 17.
INSTANTIATE_TEST_SUITE_P(Orders, Radix4, ::testing::Range(3, 18),
                         [](const ::testing::TestParamInfo<int>& i) { return "len" + std::to_string(1 << i.param); });

// Both directions out of place into an aligned destination with the
// buffer inaccessible; exits 0 when the result is right.
void runWithoutBuffer(int order) {
  const size_t n = 1u << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 4);
  GuardedBuffer<nrx32fc> src(n, 0), dst(n, 0);
  ffttest::fromCf(x, src.ptr());
  const Tables& t = tablesOf(order);
  float* none = static_cast<float*>(ffttest::inaccessiblePage(8 * n));
  nrxs_cRadix4FwdNorm_32fc(src.ptr(), dst.ptr(), static_cast<int>(n), t.twd->ptr(), t.rev->ptr(), none);
  // This overwrites the forward result. The forward call is there to show that it does not fault;
  // only the inverse values are compared with the model.
  nrxs_cRadix4InvNorm_32fc(src.ptr(), dst.ptr(), static_cast<int>(n), t.twd->ptr(), t.rev->ptr(), none);
  const bool right =
      sameBits(ffttest::toCf(dst.ptr(), n), fftmodel::radix4Kernel(Direction::kInverse, x, t.model.data()));
  // The status is the only thing the parent process sees of the comparison.
  std::exit(right ? 0 : 1);
}

TEST(Radix4DeathTest, AnAlignedSeparateDestinationNeverTouchesTheBuffer) {
  // In this style the child starts the test binary afresh and runs just this test, instead of
  // going on from a fork of a process that may have threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (int order : {4, 5, 6, 11, 12}) {
    EXPECT_EXIT(runWithoutBuffer(order), ::testing::ExitedWithCode(0), "") << "order " << order;
  }
}

// Null tables and a null buffer make any use of them crash, so passing also proves that the
// kernels return before they touch those arguments.
TEST(Radix4, EightPointsNeedNeitherTablesNorBuffer) {
  const std::vector<Cf> x = fftoracle::randomSignal(8, 8);
  for (Direction d : {Direction::kForward, Direction::kInverse}) {
    const std::vector<Cf> want = fftmodel::radix4Kernel(d, x, nullptr);
    for (size_t off : {0, 4, 8, 12}) {
      GuardedBuffer<nrx32fc> buf(8, off);
      ffttest::fromCf(x, buf.ptr());
      (d == Direction::kForward ? nrxs_cRadix4FwdNorm_32fc : nrxs_cRadix4InvNorm_32fc)(buf.ptr(), buf.ptr(), 8, nullptr,
                                                                                       nullptr, nullptr);
      EXPECT_TRUE(sameBits(ffttest::toCf(buf.ptr(), 8), want)) << "in place at " << off;
      // The two arrays sit 4 bytes apart in alignment, so they are never both on a 16-byte
      // boundary.
      ffttest::SplitVectors s(8, off, off + 4);
      s.set(x);
      (d == Direction::kForward ? nrxs_crRadix4FwdNorm_32f : nrxs_crRadix4InvNorm_32f)(
          s.re.ptr(), s.im.ptr(), s.re.ptr(), s.im.ptr(), 8, nullptr, nullptr, nullptr);
      EXPECT_TRUE(sameBits(s.get(), want)) << "split in place at " << off;
    }
  }
}

TEST(Radix4, ConstantTableHoldsTheRoundedUpConstantAndTheMasks) {
  uint32_t bits[20];
  std::memcpy(bits, nrxs_cRadix4Consts, sizeof bits);
  const uint32_t c = 0x3F3504F4, nc = 0xBF3504F4, z = 0, nz = 0x80000000u;
  // The comparison is on bits because entries such as z and nz differ only in the sign bit and
  // would be equal as floats.
  const uint32_t want[20] = {0x3F800000, c, z, nc, z, nc, 0xBF800000, nc, z, z, nz, z, z, z, z, nz, nz, z, nz, z};
  for (int i = 0; i < 20; ++i) EXPECT_EQ(bits[i], want[i]) << "float " << i;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(nrxs_cRadix4Consts) % 16, 0u);
}

// The naive DFT bounds the cost; the public transforms' tests take the
// large orders against FFTW.
TEST(Radix4, IsTheTransformWithinRounding) {
  // The naive sum takes on the order of n * n steps, about 16.8 million at order 12, the last one
  // tested.
  for (int order = 3; order <= 12; ++order) {
    const size_t n = 1u << order;
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      const std::vector<Cf> x = fftoracle::randomSignal(n, 9);
      Work w(n);
      const fftoracle::Errors e =
          fftoracle::compare(runInterleaved(d, x, {}, &w), fftoracle::naiveDft(x, d == Direction::kInverse));
      EXPECT_LE(e.rmsRelative, fftoracle::rmsBound(order)) << "order " << order;
      // maxAbs is an absolute error, so the relative bound is multiplied by the rms of the
      // reference. A single element may be off by ten times the rms allowance.
      EXPECT_LE(e.maxAbs, 10 * fftoracle::rmsBound(order) * e.rmsRef) << "order " << order;
    }
  }
}

TEST(Radix4, InverseOfForwardReturnsLenTimesTheInput) {
  for (int order : {4, 9, 12, 17}) {
    const size_t n = 1u << order;
    const std::vector<Cf> x = fftoracle::randomSignal(n, 11);
    // One work buffer can serve both calls because its contents carry nothing from one to the next
    // and used() is not asked.
    Work w(n);
    const std::vector<Cf> y = runInterleaved(Direction::kForward, x, {}, &w);
    const std::vector<Cf> z = runInterleaved(Direction::kInverse, y, {}, &w);
    std::vector<fftoracle::Cld> want(n);
    for (size_t i = 0; i < n; ++i) want[i] = fftoracle::Cld(x[i].re, x[i].im) * static_cast<long double>(n);
    // Neither direction scales, hence the factor len in the reference. The bound is doubled
    // because the errors of two transforms add up.
    EXPECT_LE(fftoracle::compare(z, want).rmsRelative, 2 * fftoracle::rmsBound(order)) << "order " << order;
  }
}

}  // namespace
