// The public real transforms at every order: bit-exactness against the
// model, accuracy against the long-double DFT and FFTW, the layouts,
// scaling and round trips, placements, work buffers, threads and statuses.
#include <gtest/gtest.h>
#include <nrx.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "tests/primitives/fft/FftRealOracle.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using fftmodel::Cf;
using fftmodel::Direction;
using fftmodel::RealLayout;
using ffttest::BuiltContext;
using ffttest::Type;
using nrxtest::GuardedBuffer;

using ffttest::kFlags;
constexpr RealLayout kLayouts[] = {RealLayout::kPerm, RealLayout::kPack, RealLayout::kCcs};
// Orders 0 to 18 reach 262144 points, so the accuracy test crosses from the naive reference (up to
// order 13) to the FFTW one.
constexpr int kMaxOrder = 18;

using Fn = nrxStatus (*)(const float*, float*, const nrxsFFTContext_R_32f*, uint8_t*);
using FnI = nrxStatus (*)(float*, const nrxsFFTContext_R_32f*, uint8_t*);

// Picks the entry point for a layout and direction. The CCS case leaves the switch and shares the
// final return, so every path returns a function while the switch still names each enumerator.
Fn outOfPlace(RealLayout l, Direction d) {
  const bool f = d == Direction::kForward;
  switch (l) {
    case RealLayout::kPerm:
      return f ? nrxsFFTFwd_RToPerm_32f : nrxsFFTInv_PermToR_32f;
    case RealLayout::kPack:
      return f ? nrxsFFTFwd_RToPack_32f : nrxsFFTInv_PackToR_32f;
    case RealLayout::kCcs:
      break;
  }
  return f ? nrxsFFTFwd_RToCCS_32f : nrxsFFTInv_CCSToR_32f;
}

// Same selection as outOfPlace, for the entry points that take one array as both source and
// destination.
FnI inPlace(RealLayout l, Direction d) {
  const bool f = d == Direction::kForward;
  switch (l) {
    case RealLayout::kPerm:
      return f ? nrxsFFTFwd_RToPerm_32f_I : nrxsFFTInv_PermToR_32f_I;
    case RealLayout::kPack:
      return f ? nrxsFFTFwd_RToPack_32f_I : nrxsFFTInv_PackToR_32f_I;
    case RealLayout::kCcs:
      break;
  }
  return f ? nrxsFFTFwd_RToCCS_32f_I : nrxsFFTInv_CCSToR_32f_I;
}

const char* nameOf(RealLayout l) { return l == RealLayout::kPerm ? "Perm" : l == RealLayout::kPack ? "Pack" : "CCS"; }

// Floats of the packed spectrum of N points in a layout.
size_t packedFloats(RealLayout l, size_t n) { return l == RealLayout::kCcs ? (n == 1 ? 2 : n + 2) : n; }

// kNone passes a null work buffer, which makes the library find its own memory; kCaller passes one
// of the size the library asked for.
enum class BufferKind { kCaller, kNone };

// The defaults describe a forward Perm transform, out of place, with an aligned caller buffer.
// Tests fill this by position, as in {l, d, false, off, 16 - off}, so the order of the fields must
// not change. The offsets are in bytes.
struct Call {
  RealLayout layout = RealLayout::kPerm;
  Direction dir = Direction::kForward;
  bool inPlace = false;
  size_t srcOffset = 0;
  size_t dstOffset = 0;
  BufferKind buffer = BufferKind::kCaller;
  size_t bufferOffset = 0;
};

// The cast does not look at what kind of context was built. The status test relies on that to hand
// complex and split contexts to the real functions.
const nrxsFFTContext_R_32f* real(const BuiltContext& c) { return static_cast<const nrxsFFTContext_R_32f*>(c.ctx()); }

// One public call on guarded arrays; the in-place form gets an array of
// the larger of the two sizes. Returns the destination's floats (the
// output size of the direction).
std::vector<float> run(const BuiltContext& ctx, const Call& c, const std::vector<float>& in,
                       nrxStatus* status = nullptr) {
  const size_t n = static_cast<size_t>(1) << ctx.order();
  const bool fwd = c.dir == Direction::kForward;
  const size_t outFloats = fwd ? packedFloats(c.layout, n) : n;
  int bufSize = 0;
  EXPECT_EQ(nrxsFFTGetBufSize_R_32f(real(ctx), &bufSize), nrxStatusOk);
  // The buffer has exactly the reported size, so a transform that uses more than
  // nrxsFFTGetBufSize_R_32f promised runs into the guard.
  nrxtest::GuardedBytes buffer(static_cast<size_t>(bufSize), c.bufferOffset);
  uint8_t* pBuffer = c.buffer == BufferKind::kCaller ? buffer.data() : nullptr;
  nrxStatus st;
  std::vector<float> out(outFloats);
  if (c.inPlace) {
    // The two sizes differ for CCS: at n = 8 the forward transform reads 8 floats and writes 10,
    // and the inverse does the opposite.
    GuardedBuffer<float> io(std::max(in.size(), outFloats), c.srcOffset);
    std::memcpy(io.ptr(), in.data(), in.size() * sizeof(float));
    st = inPlace(c.layout, c.dir)(io.ptr(), real(ctx), pBuffer);
    std::memcpy(out.data(), io.ptr(), outFloats * sizeof(float));
    EXPECT_TRUE(io.guardsIntact());
  } else {
    GuardedBuffer<float> src(in.size(), c.srcOffset), dst(outFloats, c.dstOffset);
    std::memcpy(src.ptr(), in.data(), in.size() * sizeof(float));
    st = outOfPlace(c.layout, c.dir)(src.ptr(), dst.ptr(), real(ctx), pBuffer);
    std::memcpy(out.data(), dst.ptr(), outFloats * sizeof(float));
    // Compared as bytes, so NaN inputs count as unchanged and a flipped zero sign does not.
    EXPECT_EQ(std::memcmp(src.ptr(), in.data(), in.size() * sizeof(float)), 0) << "source changed";
    EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact());
  }
  EXPECT_TRUE(buffer.guardsIntact());
  // A caller that passes a status pointer judges the result itself; otherwise anything but
  // nrxStatusOk is a failure here.
  if (status != nullptr) {
    *status = st;
  } else {
    EXPECT_EQ(st, nrxStatusOk);
  }
  return out;
}

// Tells whether a flag puts the scale on this direction. The sqrt flag scales both ways, the
// forward and inverse flags one way each, and the unscaled flag matches nothing.
bool scalesDirection(int flag, Direction d) {
  return flag == nrxFftScaleSqrt ||
         (d == Direction::kForward ? flag == nrxFftScaleForward : flag == nrxFftScaleInverse);
}

// Computes the expected bits with the scalar model, using the scale held by the context and the
// sine table for its order, so that both sides start from the same constants.
std::vector<float> model(const BuiltContext& ctx, int flag, RealLayout l, Direction d, const std::vector<float>& x) {
  int sineOrder = 0;
  const std::vector<float> sine = ffttest::sineTableFor(ctx.order(), &sineOrder);
  return fftmodel::realTransform(ctx.order(), l, d, scalesDirection(flag, d), ctx.scale(), x, sine.data(), sineOrder);
}

// Perm of a spectrum to a layout, and a packed input of random values.
std::vector<float> fromPerm(RealLayout l, const std::vector<float>& p) {
  // For N = 8, Pack becomes p0, p2 to p7, p1, and CCS becomes p0, 0, p2 to p7, p1, 0. Only the
  // real value of bin N / 2, held in p1, moves to the end; the pairs in between keep their order.
  const size_t n = p.size();
  std::vector<float> out(packedFloats(l, n), 0.0f);
  // With one or two points there are no complex pairs, so Pack equals Perm. CCS still needs its
  // zero imaginary parts: p0, 0 for N = 1 and p0, 0, p1, 0 for N = 2.
  if (l == RealLayout::kPerm || n <= 2) {
    std::copy(p.begin(), p.end(), out.begin());
    if (l == RealLayout::kCcs) {
      out.assign(packedFloats(l, n), 0.0f);
      out[0] = p[0];
      if (n == 2) out[2] = p[1];
    }
    return out;
  }
  if (l == RealLayout::kPack) {
    out[0] = p[0];
    for (size_t i = 2; i < n; ++i) out[i - 1] = p[i];
    out[n - 1] = p[1];
    return out;
  }
  out[0] = p[0];
  // Perm and CCS keep bin k at floats 2k and 2k + 1, so the indices match. Floats 1 and n + 1 keep
  // the zeros they were created with.
  for (size_t i = 2; i < n; ++i) out[i] = p[i];
  out[n] = p[1];
  return out;
}

class RealTransform : public ::testing::TestWithParam<int> {};

TEST_P(RealTransform, MatchesTheModelInEveryLayoutAndFlag) {
  const int order = GetParam();
  const size_t n = static_cast<size_t>(1) << order;
  for (int flag : kFlags) {
    const BuiltContext ctx(Type::kReal, order, flag, 9);
    ASSERT_EQ(ctx.status(), nrxStatusOk);
    for (RealLayout l : kLayouts) {
      for (Direction d : {Direction::kForward, Direction::kInverse}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag << " " << nameOf(l)
                                        << (d == Direction::kForward ? " forward" : " inverse"));
        // Any n floats form a valid Perm spectrum, so random ones serve as inverse input once
        // fromPerm has put them in the layout under test.
        const std::vector<float> x = d == Direction::kForward ? ffttest::randomReal(n, 70 + order)
                                                              : fromPerm(l, ffttest::randomReal(n, 170 + order));
        EXPECT_TRUE(ffttest::sameElementBits(run(ctx, {l, d}, x), model(ctx, flag, l, d, x)));
      }
    }
  }
}

TEST_P(RealTransform, IsAccurate) {
  const int order = GetParam();
  const size_t n = static_cast<size_t>(1) << order;
  const double bound = fftoracle::rmsBound(order);
  // Without scaling, the output compares directly with the references, which are unscaled too.
  // Perm alone is enough here, since another test shows that the layouts carry the same bits.
  const BuiltContext ctx(Type::kReal, order, nrxFftNoScale);
  for (Direction d : {Direction::kForward, Direction::kInverse}) {
    SCOPED_TRACE(d == Direction::kForward ? "forward" : "inverse");
    const std::vector<float> x = ffttest::randomReal(n, 500 + order);
    const std::vector<float> y = run(ctx, {RealLayout::kPerm, d}, x);
    const bool fwd = d == Direction::kForward;
    const std::vector<long double> ref = fwd ? ffttest::realForwardPerm(x) : ffttest::realInverse(x);
    const fftoracle::Errors e = ffttest::compareFloats(y, ref);
    EXPECT_LE(e.rmsRelative, bound);
    // The largest single error is held to ten times the rms bound, measured against the rms size
    // of the reference, so one bad bin cannot hide in a good average.
    EXPECT_LE(e.maxAbs, 10 * bound * e.rmsRef);
    if (n >= 2) {
      const fftoracle::Errors f =
          ffttest::compareFloats(fwd ? ffttest::fftwSingleForwardPerm(x) : ffttest::fftwSingleInverse(x), ref);
      // The error may be at most three times that of FFTW in single precision. The added 2^-24
      // leaves room where FFTW happens to be exact and its error is zero.
      EXPECT_LE(e.rmsRelative, 3 * f.rmsRelative + std::ldexp(1.0, -24)) << "FFTW single " << f.rmsRelative;
    }
  }
  // The real forward is the complex forward of x + 0i within rounding.
  if (order <= 17) {
    const std::vector<float> x = ffttest::randomReal(n, 600 + order);
    const std::vector<float> y = run(ctx, {RealLayout::kCcs, Direction::kForward}, x);
    const BuiltContext cctx(Type::kComplex, order, nrxFftNoScale);
    std::vector<nrx32fc> z(n), Z(n);
    for (size_t i = 0; i < n; ++i) z[i] = {x[i], 0.0f};
    int bufSize = 0;
    ASSERT_EQ(nrxsFFTGetBufSize_C_32fc(cctx.complex(), &bufSize), nrxStatusOk);
    // The extra byte keeps the vector from being empty when the reported size is 0, so data()
    // still points at storage.
    std::vector<uint8_t> buf(static_cast<size_t>(bufSize) + 1);
    ASSERT_EQ(nrxsFFTFwd_CToC_32fc(z.data(), Z.data(), cctx.complex(), buf.data()), nrxStatusOk);
    // Unscaled bins of a random signal grow with the square root of n, so the absolute tolerance
    // grows with it.
    const double tol = 8 * bound * std::sqrt(static_cast<double>(n));
    for (size_t k = 0; k <= n / 2; ++k) {
      ASSERT_NEAR(y[2 * k], Z[k].re, tol) << k;
      ASSERT_NEAR(y[2 * k + 1], Z[k].im, tol) << k;
    }
  }
}

TEST_P(RealTransform, LayoutsRearrangePermAndClosedFormsHold) {
  const int order = GetParam();
  const size_t n = static_cast<size_t>(1) << order;
  const BuiltContext ctx(Type::kReal, order, nrxFftNoScale);
  const std::vector<float> x = ffttest::randomReal(n, 800 + order);
  const std::vector<float> perm = run(ctx, {RealLayout::kPerm, Direction::kForward}, x);
  for (RealLayout l : {RealLayout::kPack, RealLayout::kCcs}) {
    // Equal bits, not just close values: choosing a layout may move results but must not change
    // the arithmetic behind them.
    EXPECT_TRUE(ffttest::sameElementBits(run(ctx, {l, Direction::kForward}, x), fromPerm(l, perm))) << nameOf(l);
  }
  // The CCS inverse reads neither float 1 nor float N + 1.
  if (n >= 2) {
    std::vector<float> ccs = fromPerm(RealLayout::kCcs, perm);
    const std::vector<float> back = run(ctx, {RealLayout::kCcs, Direction::kInverse}, ccs);
    // If either slot were read, the NaN or infinity would spread into the output and the bits
    // would no longer match the earlier result.
    ccs[1] = std::numeric_limits<float>::quiet_NaN();
    ccs[n + 1] = -std::numeric_limits<float>::infinity();
    EXPECT_TRUE(ffttest::sameElementBits(run(ctx, {RealLayout::kCcs, Direction::kInverse}, ccs), back));
  }
  // A constant signal puts its whole sum into bin 0 and an alternating one into bin N / 2. The
  // sums are whole numbers up to 2^18, which a float holds exactly, so the checks ask for
  // equality.
  const std::vector<float> ones(n, 1.0f);
  std::vector<float> alt(n);
  for (size_t i = 0; i < n; ++i) alt[i] = i % 2 == 0 ? 1.0f : -1.0f;
  for (RealLayout l : kLayouts) {
    SCOPED_TRACE(nameOf(l));
    const std::vector<float> yo = run(ctx, {l, Direction::kForward}, ones);
    const std::vector<float> ya = run(ctx, {l, Direction::kForward}, alt);
    // Where bin N / 2 sits in each layout: for n = 8 that is float 1 in Perm, 7 in Pack and 8 in
    // CCS. With one point there is no such bin, and the alternating check is skipped.
    const size_t half = n == 1 ? 0 : l == RealLayout::kPerm ? 1 : l == RealLayout::kPack ? n - 1 : n;
    for (size_t i = 0; i < yo.size(); ++i) {
      ASSERT_EQ(yo[i], i == 0 ? static_cast<float>(n) : 0.0f) << i;
      if (n >= 2) {
        ASSERT_EQ(ya[i], i == half ? static_cast<float>(n) : 0.0f) << i;
      }
    }
  }
}

TEST_P(RealTransform, RoundTripsFollowTheFlag) {
  const int order = GetParam();
  const size_t n = static_cast<size_t>(1) << order;
  const std::vector<float> x = ffttest::randomReal(n, 900 + order);
  for (int flag : {nrxFftScaleInverse, nrxFftScaleSqrt, nrxFftNoScale, nrxFftScaleForward}) {
    const BuiltContext ctx(Type::kReal, order, flag);
    // The three scaling flags bring a round trip back to the input, whichever direction carries
    // the scale. Unscaled, it comes back n times as large, so the tolerance is multiplied by the
    // same factor.
    const double factor = flag == nrxFftNoScale ? static_cast<double>(n) : 1.0;
    for (RealLayout l : kLayouts) {
      SCOPED_TRACE(testing::Message() << "flag " << flag << " " << nameOf(l));
      const std::vector<float> y = run(ctx, {l, Direction::kInverse}, run(ctx, {l, Direction::kForward}, x));
      const double tol = 4 * fftoracle::rmsBound(order) * factor * (order + 1);
      for (size_t i = 0; i < n; ++i) ASSERT_NEAR(y[i], factor * x[i], tol) << i;
    }
  }
}

TEST_P(RealTransform, PlacementsAndBuffersGiveTheSameBits) {
  const int order = GetParam();
  const size_t n = static_cast<size_t>(1) << order;
  const BuiltContext ctx(Type::kReal, order, nrxFftScaleSqrt);
  for (RealLayout l : kLayouts) {
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      SCOPED_TRACE(testing::Message() << nameOf(l) << (d == Direction::kForward ? " forward" : " inverse"));
      const std::vector<float> x = d == Direction::kForward ? ffttest::randomReal(n, 30 + order)
                                                            : fromPerm(l, ffttest::randomReal(n, 31 + order));
      // The aligned, out-of-place call with a caller buffer is the baseline that each variant
      // below must reproduce bit for bit.
      const std::vector<float> base = run(ctx, {l, d}, x);
      Call c{l, d};
      c.inPlace = true;
      EXPECT_TRUE(ffttest::sameElementBits(run(ctx, c, x), base)) << "in place";
      c.srcOffset = 4;
      EXPECT_TRUE(ffttest::sameElementBits(run(ctx, c, x), base)) << "in place, offset 4";
      for (size_t off : {4u, 8u, 12u}) {
        // The destination gets the complementary offset, so the pairs are 4 and 12, 8 and 8, 12
        // and 4. Source and destination are then both off 16-byte alignment, twice by different
        // amounts.
        c = {l, d, false, off, 16 - off};
        EXPECT_TRUE(ffttest::sameElementBits(run(ctx, c, x), base)) << "offsets " << off;
      }
      // Resetting the whole struct drops the offsets of the last loop pass, so only the missing
      // buffer differs from the baseline.
      c = {l, d};
      c.buffer = BufferKind::kNone;
      EXPECT_TRUE(ffttest::sameElementBits(run(ctx, c, x), base)) << "no buffer";
      c.buffer = BufferKind::kCaller;
      // Up to order 12 all 63 misaligned offsets are tried. Larger orders step by 13 and try 1,
      // 14, 27, 40 and 53, which keeps the run time down.
      for (size_t off = 1; off < 64; off += order <= 12 ? 1 : 13) {
        c.bufferOffset = off;
        ASSERT_TRUE(ffttest::sameElementBits(run(ctx, c, x), base)) << "buffer offset " << off;
      }
    }
  }
  // In place, the CCS inverse reads floats 0 and 2..N and writes 0..N-1.
  std::vector<float> ccs = fromPerm(RealLayout::kCcs, ffttest::randomReal(n, 32 + order));
  const std::vector<float> base = run(ctx, {RealLayout::kCcs, Direction::kInverse}, ccs);
  GuardedBuffer<float> io(ccs.size(), 0);
  // The baseline was computed before these slots were spoiled, so matching it shows that they are
  // not read. For n = 1 both lines write the same float.
  ccs[1] = std::numeric_limits<float>::quiet_NaN();
  ccs.back() = std::numeric_limits<float>::quiet_NaN();
  std::memcpy(io.ptr(), ccs.data(), ccs.size() * sizeof(float));
  ASSERT_EQ(nrxsFFTInv_CCSToR_32f_I(io.ptr(), real(ctx), nullptr), nrxStatusOk);
  EXPECT_TRUE(ffttest::sameElementBits(std::vector<float>(io.ptr(), io.ptr() + n), base));
  // The floats from N on must survive the in-place inverse. They are compared as bytes because the
  // last one is a NaN, which never equals itself.
  for (size_t i = n; i < ccs.size(); ++i) EXPECT_EQ(std::memcmp(io.ptr() + i, &ccs[i], sizeof(float)), 0) << i;
}

// Range leaves out its end, so the + 1 is what includes kMaxOrder.
INSTANTIATE_TEST_SUITE_P(Orders, RealTransform, ::testing::Range(0, kMaxOrder + 1));

}  // namespace

namespace {

TEST(RealTransforms, WorkBuffersAreAllocatedOnlyFromOrderSeven) {
  for (int order = 0; order <= 8; ++order) {
    const BuiltContext ctx(Type::kReal, order, nrxFftScaleInverse);
    const size_t n = static_cast<size_t>(1) << order;
    const std::vector<float> x = ffttest::randomReal(n, 3);
    for (RealLayout l : kLayouts) {
      for (Direction d : {Direction::kForward, Direction::kInverse}) {
        Call c{l, d};
        c.buffer = BufferKind::kNone;
        const std::vector<float> in = d == Direction::kForward ? x : fromPerm(l, x);
        // Created after the context and the input, so building them is not counted. From order 7
        // one allocation is expected per call, and outstanding() at zero shows that it was
        // released before the call returned.
        nrxtest::CountingAllocator counter;
        run(ctx, c, in);
        EXPECT_EQ(counter.allocations(), order <= 6 ? 0 : 1) << "order " << order;
        EXPECT_EQ(counter.outstanding(), 0);
      }
    }
    if (order == 7) {
      EXPECT_EQ(ffttest::word32(ctx.ctx(), 6), 512);
    }
  }
}

TEST(RealTransforms, AnAllocationFailureWritesNothing) {
  // All of these orders are at least 7, below which no work buffer is allocated and there would be
  // nothing to fail.
  for (int order : {7, 12, 18}) {
    const BuiltContext ctx(Type::kReal, order, nrxFftScaleForward);
    const size_t n = static_cast<size_t>(1) << order;
    for (RealLayout l : kLayouts) {
      for (Direction d : {Direction::kForward, Direction::kInverse}) {
        const size_t inFloats = d == Direction::kForward ? n : packedFloats(l, n);
        const size_t outFloats = d == Direction::kForward ? packedFloats(l, n) : n;
        // The source is sized for the larger side because the in-place call below reuses it as its
        // destination.
        GuardedBuffer<float> src(std::max(inFloats, outFloats), 0), dst(outFloats, 4);
        src.fillRandom(9);
        const std::vector<uint8_t> before = src.snapshot();
        {
          // The scope ends the failing allocator before the buffers are examined and before the
          // next one is installed.
          nrxtest::CountingAllocator fail(1);
          EXPECT_EQ(outOfPlace(l, d)(src.ptr(), dst.ptr(), real(ctx), nullptr), nrxStatusNoMemory);
          EXPECT_EQ(fail.outstanding(), 0);
        }
        EXPECT_TRUE(dst.untouched());
        {
          nrxtest::CountingAllocator fail(1);
          EXPECT_EQ(inPlace(l, d)(src.ptr(), real(ctx), nullptr), nrxStatusNoMemory);
          EXPECT_EQ(fail.outstanding(), 0);
        }
        EXPECT_TRUE(src.unchangedSince(before));
      }
    }
  }
}

TEST(RealTransforms, ThreadsShareOneContext) {
  // One order on each side of the allocation threshold: at order 6 a null buffer costs no
  // allocation, at order 12 each such call makes its own.
  for (int order : {6, 12}) {
    const BuiltContext ctx(Type::kReal, order, nrxFftScaleInverse);
    const size_t n = static_cast<size_t>(1) << order;
    const std::vector<float> x = ffttest::randomReal(n, 8);
    const std::vector<float> fwd = run(ctx, {RealLayout::kPerm, Direction::kForward}, x);
    const std::vector<float> inv = run(ctx, {RealLayout::kPerm, Direction::kInverse}, x);
    SCOPED_TRACE(order);
    ffttest::expectThreadsAgree(8, [&](int t) {
      // Thread numbers cycle through four cases: 0 forward and 1 inverse with a caller buffer, 2
      // forward and 3 inverse without. Eight threads run each case twice, all reading the same
      // context.
      Call c{RealLayout::kPerm, t % 2 == 0 ? Direction::kForward : Direction::kInverse};
      c.buffer = t % 4 < 2 ? BufferKind::kCaller : BufferKind::kNone;
      return static_cast<bool>(ffttest::sameElementBits(run(ctx, c, x), t % 2 == 0 ? fwd : inv));
    });
  }
}

TEST(RealTransforms, StatusesCheckTheContextThenItsIdThenTheData) {
  const BuiltContext r(Type::kReal, 7, nrxFftNoScale);
  const BuiltContext c(Type::kComplex, 7, nrxFftNoScale);
  const BuiltContext s(Type::kSplit, 7, nrxFftNoScale);
  BuiltContext freed(Type::kReal, 7, nrxFftNoScale);
  ASSERT_EQ(nrxsFFTFree_R_32f(reinterpret_cast<nrxsFFTContext_R_32f*>(freed.ctx())), nrxStatusOk);
  // 130 floats are 2^7 + 2, the CCS size at order 7 and the largest array any of these calls could
  // need.
  std::vector<float> a(130, 0.0f), b(130, 0.0f);
  struct Row {
    const nrxsFFTContext_R_32f* ctx;
    float* src;
    float* dst;
    nrxStatus want;
  };
  // The second row has both a wrong context and null data and expects nrxStatusWrongObject, which
  // fixes the order of the checks: the context's id comes before the data pointers.
  const Row rows[] = {
      {nullptr, a.data(), b.data(), nrxStatusNullPointer}, {real(c), nullptr, nullptr, nrxStatusWrongObject},
      {real(s), a.data(), b.data(), nrxStatusWrongObject}, {real(freed), a.data(), b.data(), nrxStatusWrongObject},
      {real(r), nullptr, b.data(), nrxStatusNullPointer},  {real(r), a.data(), nullptr, nrxStatusNullPointer},
  };
  for (RealLayout l : kLayouts) {
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      for (const Row& row : rows) {
        EXPECT_EQ(outOfPlace(l, d)(row.src, row.dst, row.ctx, nullptr), row.want) << nameOf(l);
        // Skips the row whose only error is a null destination. In place there is no destination
        // argument, so that call would be valid.
        if (row.dst != nullptr || row.src == nullptr) {
          EXPECT_EQ(inPlace(l, d)(row.src, row.ctx, nullptr), row.want) << nameOf(l) << " in place";
        }
      }
    }
  }
  // b was the destination in the rejected calls, so any nonzero float means that one of them wrote
  // before checking.
  for (size_t i = 0; i < b.size(); ++i) ASSERT_EQ(b[i], 0.0f) << i;
}

TEST(RealTransforms, SmallOrdersAndTheSystemsConfigurations) {
  const float x0 = 0.75f, x1 = -2.5f;
  const BuiltContext o0(Type::kReal, 0, nrxFftNoScale), o1(Type::kReal, 1, nrxFftNoScale);
  // Naming just the layout leaves the direction at its default, forward.
  EXPECT_EQ(run(o0, {RealLayout::kPerm}, {x0}), std::vector<float>{x0});
  EXPECT_EQ(run(o0, {RealLayout::kPack}, {x0}), std::vector<float>{x0});
  EXPECT_EQ(run(o0, {RealLayout::kCcs}, {x0}), (std::vector<float>{x0, 0.0f}));
  // Two points give the sum and the difference, here -1.75 and 3.25. Both are exact in float, so
  // equality is the right check.
  EXPECT_EQ(run(o1, {RealLayout::kPerm}, {x0, x1}), (std::vector<float>{x0 + x1, x0 - x1}));
  EXPECT_EQ(run(o1, {RealLayout::kPack}, {x0, x1}), (std::vector<float>{x0 + x1, x0 - x1}));
  EXPECT_EQ(run(o1, {RealLayout::kCcs}, {x0, x1}), (std::vector<float>{x0 + x1, 0.0f, x0 - x1, 0.0f}));
  // The long-term predictor: order 12 scaled on the way back.
  {
    nrxsFFTContext_R_32f* ctx = nullptr;
    // Here the library allocates the context itself, so it must be released with nrxsFFTFree_R_32f
    // at the end of the block.
    ASSERT_EQ(nrxsFFTInitAlloc_R_32f(&ctx, 12, nrxFftScaleInverse, 0), nrxStatusOk);
    const std::vector<float> x = ffttest::randomReal(4096, 12);
    std::vector<float> spectrum(4096), back(4096);
    ASSERT_EQ(nrxsFFTFwd_RToPerm_32f(x.data(), spectrum.data(), ctx, nullptr), nrxStatusOk);
    ASSERT_EQ(nrxsFFTInv_PermToR_32f(spectrum.data(), back.data(), ctx, nullptr), nrxStatusOk);
    for (size_t i = 0; i < x.size(); ++i) ASSERT_NEAR(back[i], x[i], 2e-6) << i;
    EXPECT_EQ(nrxsFFTFree_R_32f(ctx), nrxStatusOk);
  }
  // The psychoacoustic model: orders 11 and 8 unscaled, hint 1.
  for (int order : {11, 8}) {
    const BuiltContext ctx(Type::kReal, order, nrxFftNoScale, 0, 1);
    ASSERT_EQ(ctx.status(), nrxStatusOk);
    const std::vector<float> x = ffttest::randomReal(static_cast<size_t>(1) << order, 11);
    // The hint may steer how the library works but not what it returns: the bits must still be
    // those of the model, which is not told about it.
    EXPECT_TRUE(ffttest::sameElementBits(run(ctx, {RealLayout::kPerm}, x),
                                         model(ctx, nrxFftNoScale, RealLayout::kPerm, Direction::kForward, x)));
  }
}

}  // namespace
