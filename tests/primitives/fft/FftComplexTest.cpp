// The public complex transforms at every order: accuracy against the
// long-double DFT and FFTW, bit-exactness against the model, scaling, work
// buffers, placements, threads and statuses.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/primitives/fft/FftLargeSupport.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/AllocHook.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using fftmodel::Cf;
using fftmodel::Direction;
using fftmodel::Storage;
using ffttest::BuiltContext;
using ffttest::sameBits;
using ffttest::Type;
using nrxtest::GuardedBuffer;

using ffttest::kFlags;

// kNone passes a null work buffer, so a transform that needs one has to allocate it; kCaller
// passes a buffer of the size the context reports.
enum class BufferKind { kNone, kCaller };

// Describes one run of transform(). Tests write {storage, direction} and leave the rest at the
// defaults, so these two fields must stay first and in this order.
struct Call {
  Storage storage = Storage::kInterleaved;
  Direction dir = Direction::kForward;
  bool inPlace = false;
  size_t srcOffset = 0;
  size_t dstOffset = 0;
  BufferKind buffer = BufferKind::kCaller;
  size_t bufferOffset = 0;  // misalignment of the caller's buffer
};

// Runs the public transform of a call on x with a context of the call's
// storage form (interleaved or split type); returns the destination.
std::vector<Cf> transform(const BuiltContext& ctx, const Call& c, const std::vector<Cf>& x,
                          nrxStatus* status = nullptr) {
  const size_t n = x.size();
  int bufSize = 0;
  if (c.storage == Storage::kInterleaved) {
    EXPECT_EQ(nrxsFFTGetBufSize_C_32fc(ctx.complex(), &bufSize), nrxStatusOk);
  } else {
    EXPECT_EQ(nrxsFFTGetBufSize_C_32f(ctx.split(), &bufSize), nrxStatusOk);
  }
  // Has exactly the reported number of bytes even when it starts misaligned, so that size must
  // already include whatever the transform spends on aligning its work area. The guard check at
  // the end catches an overrun.
  nrxtest::GuardedBytes buffer(static_cast<size_t>(bufSize), c.bufferOffset);
  uint8_t* pBuffer = c.buffer == BufferKind::kCaller ? buffer.data() : nullptr;
  nrxStatus st;
  std::vector<Cf> out;
  const bool fwd = c.dir == Direction::kForward;
  if (c.storage == Storage::kInterleaved) {
    // Both vectors exist for either form; in place, dst is not passed to the transform and the
    // result is read back from src.
    GuardedBuffer<nrx32fc> src(n, c.srcOffset), dst(n, c.dstOffset);
    ffttest::fromCf(x, src.ptr());
    if (c.inPlace) {
      st = (fwd ? nrxsFFTFwd_CToC_32fc_I : nrxsFFTInv_CToC_32fc_I)(src.ptr(), ctx.complex(), pBuffer);
      out = ffttest::toCf(src.ptr(), n);
    } else {
      st = (fwd ? nrxsFFTFwd_CToC_32fc : nrxsFFTInv_CToC_32fc)(src.ptr(), dst.ptr(), ctx.complex(), pBuffer);
      out = ffttest::toCf(dst.ptr(), n);
      // Out of place, the source is an input only and must come back bit for bit.
      EXPECT_TRUE(sameBits(ffttest::toCf(src.ptr(), n), x)) << "source changed";
    }
    EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact());
  } else {
    // The offset pairs differ by 4 bytes for the source and by 8 for the destination, so a split
    // transform cannot count on its arrays sharing an alignment.
    ffttest::SplitVectors src(n, c.srcOffset, c.srcOffset + 4), dst(n, c.dstOffset, c.dstOffset + 8);
    src.set(x);
    if (c.inPlace) {
      st = (fwd ? nrxsFFTFwd_CToC_32f_I : nrxsFFTInv_CToC_32f_I)(src.re.ptr(), src.im.ptr(), ctx.split(), pBuffer);
      out = src.get();
    } else {
      st = (fwd ? nrxsFFTFwd_CToC_32f : nrxsFFTInv_CToC_32f)(src.re.ptr(), src.im.ptr(), dst.re.ptr(), dst.im.ptr(),
                                                             ctx.split(), pBuffer);
      out = dst.get();
    }
    EXPECT_TRUE(src.re.guardsIntact() && src.im.guardsIntact() && dst.re.guardsIntact() && dst.im.guardsIntact());
  }
  EXPECT_TRUE(buffer.guardsIntact());
  // A caller that passes a status pointer judges the status itself, as the failed-allocation test
  // does; for the others anything but nrxStatusOk is a test failure.
  if (status != nullptr) {
    *status = st;
  } else {
    EXPECT_EQ(st, nrxStatusOk);
  }
  return out;
}

// Keeps context and entry points matched: a context of the other type is refused with
// nrxStatusWrongObject.
Type typeOf(Storage s) { return s == Storage::kInterleaved ? Type::kComplex : Type::kSplit; }

// The reference of a transform: the long-double DFT up to order 13, FFTW
// in double precision above.
std::vector<fftoracle::Cld> reference(const std::vector<Cf>& x, Direction d) {
  // A direct DFT sums n * n terms, about 67 million at 8192 points and four times as many at the
  // next order, hence the change of reference.
  if (x.size() <= (1u << 13)) return fftoracle::naiveDft(x, d == Direction::kInverse);
  return ffttest::large::fftwDouble(x, d == Direction::kInverse);
}

// FFTW's single-precision result on the same input.
std::vector<Cf> fftwSingle(const std::vector<Cf>& x, Direction d) {
  const int n = static_cast<int>(x.size());
  fftwf_complex* buf = fftwf_alloc_complex(n);
  // Source and destination are the same array, so this is an in-place plan. The input is copied in
  // after planning, because FFTW planners may overwrite the arrays, though FFTW_ESTIMATE does not.
  // The copies rely on Cf having the layout of fftwf_complex, two consecutive floats.
  fftwf_plan p = fftwf_plan_dft_1d(n, buf, buf, d == Direction::kForward ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
  std::memcpy(buf, x.data(), sizeof(Cf) * n);
  fftwf_execute(p);
  std::vector<Cf> y(n);
  std::memcpy(y.data(), buf, sizeof(Cf) * n);
  fftwf_destroy_plan(p);
  fftwf_free(buf);
  return y;
}

// The model of the transform the context runs: the small kernel or the
// radix-4 kernel on the model's tables, unscaled.
std::vector<Cf> modelTransform(int order, Storage s, Direction d, const std::vector<Cf>& x) {
  // Order 5, 32 points, is the last one modelled by a small kernel. The false and 1.0f ask for the
  // unscaled result.
  if (order <= 5) return fftmodel::smallKernel(order, s, d, false, 1.0f, x);
  int sineOrder = 0;
  // sineTableFor also sets sineOrder, which the twiddle builder needs to read the table. The
  // temporary twiddle vector lives until the kernel call has returned, so passing its data() is
  // valid.
  const std::vector<float> sine = ffttest::sineTableFor(order, &sineOrder);
  return fftmodel::radix4Kernel(d, x, fftmodel::radix4Twiddles(order, sine.data(), sineOrder).data());
}

// The parameter is the order, so each test runs at n = 2^order points.
class ComplexTransform : public ::testing::TestWithParam<int> {};

TEST_P(ComplexTransform, IsAccurateAndMatchesTheModel) {
  const int order = GetParam();
  const size_t n = 1u << order;
  const double bound = fftoracle::rmsBound(order);
  for (Storage s : {Storage::kInterleaved, Storage::kSplit}) {
    const BuiltContext ctx(typeOf(s), order, nrxFftNoScale, 17);
    ASSERT_EQ(ctx.status(), nrxStatusOk);
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      SCOPED_TRACE(testing::Message() << (s == Storage::kSplit ? "split " : "interleaved ")
                                      << (d == Direction::kForward ? "forward" : "inverse"));
      const std::vector<Cf> x = fftoracle::randomSignal(n, 1000 + order);
      const std::vector<Cf> y = transform(ctx, {s, d}, x);
      // The bit comparison pins the exact sequence of operations; the error limits below are
      // independent of the model and would catch a mistake shared by the model and the library.
      EXPECT_TRUE(sameBits(y, modelTransform(order, s, d, x)));
      const std::vector<fftoracle::Cld> ref = reference(x, d);
      const fftoracle::Errors e = fftoracle::compare(y, ref);
      const fftoracle::Errors f = fftoracle::compare(fftwSingle(x, d), ref);
      EXPECT_LE(e.rmsRelative, bound);
      // The largest single error is measured against the RMS of the reference, not against its own
      // bin, so bins close to zero do not inflate it.
      EXPECT_LE(e.maxAbs, 10 * bound * e.rmsRef);
      // At most three times FFTW's own single-precision error. The added 2^-24 keeps the limit
      // above zero where FFTW is exact, as for a single point.
      EXPECT_LE(e.rmsRelative, 3 * f.rmsRelative + std::ldexp(1.0, -24)) << "FFTW single " << f.rmsRelative;
    }
  }
}

TEST_P(ComplexTransform, ClosedFormInputsGiveExactResults) {
  const int order = GetParam();
  const size_t n = 1u << order;
  for (Storage s : {Storage::kInterleaved, Storage::kSplit}) {
    const BuiltContext ctx(typeOf(s), order, nrxFftNoScale);
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      std::vector<Cf> impulse(n, Cf{0.0f, 0.0f});
      impulse[0] = {1.0f, 0.0f};
      // A unit impulse at index 0 meets only the twiddle 1, so each bin is exactly 1 in both
      // directions.
      for (const Cf& v : transform(ctx, {s, d}, impulse)) {
        ASSERT_EQ(v.re, 1.0f);
        ASSERT_EQ(v.im, 0.0f);
      }
      const std::vector<Cf> c(n, Cf{-3.0f, 5.0f});
      const std::vector<Cf> yc = transform(ctx, {s, d}, c);
      // Bin 0 is the plain sum. Even at order 17 it is -393216 and 655360, integers below 2^24,
      // which a float holds exactly.
      EXPECT_EQ(yc[0].re, -3.0f * n);
      EXPECT_EQ(yc[0].im, 5.0f * n);
      std::vector<Cf> alt(n);
      for (size_t i = 0; i < n; ++i) alt[i] = {i % 2 == 0 ? 1.0f : -1.0f, 0.0f};
      const std::vector<Cf> ya = transform(ctx, {s, d}, alt);
      // Starts at 1 because bin 0 holds the sum of the constant signal, checked above.
      for (size_t k = 1; k < n; ++k) {
        ASSERT_EQ(yc[k].re, 0.0f) << "k " << k;
        ASSERT_EQ(yc[k].im, 0.0f) << "k " << k;
        // The alternating signal collects in bin n / 2, which is checked separately after the
        // loop.
        if (k != n / 2 || n == 1) {
          ASSERT_EQ(ya[k].re, 0.0f) << "k " << k;
          ASSERT_EQ(ya[k].im, 0.0f) << "k " << k;
        }
      }
      if (n >= 2) {
        EXPECT_EQ(ya[n / 2].re, static_cast<float>(n));
      }
      // An impulse at n0 gives the twiddles exp(-+2 pi i n0 k / N).
      const size_t n0 = n / 2 + (n > 4 ? 3 : 0);
      if (n0 < n) {
        std::vector<Cf> shifted(n, Cf{0.0f, 0.0f});
        shifted[n0] = {1.0f, 0.0f};
        const std::vector<Cf> y = transform(ctx, {s, d}, shifted);
        for (size_t k = 0; k < n; ++k) {
          // n0 * k is reduced modulo n in integers, which keeps the angle below one turn without
          // rounding. For n = 8, n0 is 7, and k = 3 gives 21 % 8 = 5, an angle of 5/8 of a turn.
          const long double a = 2.0L * 3.14159265358979323846L * static_cast<long double>((n0 * k) % n) / n;
          const long double sign = d == Direction::kForward ? -1 : 1;
          // The cosine is even, so the direction changes only the sign of the imaginary part. The
          // tolerance grows with the order, from 4e-7 at order 0 to 7.2e-6 at order 17.
          EXPECT_NEAR(y[k].re, std::cos(a), 4e-7 * (order + 1)) << "k " << k;
          EXPECT_NEAR(y[k].im, sign * std::sin(a), 4e-7 * (order + 1)) << "k " << k;
        }
      }
    }
  }
}

TEST_P(ComplexTransform, ScalingFollowsTheFlag) {
  const int order = GetParam();
  const size_t n = 1u << order;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 31 + order);
  for (Storage s : {Storage::kInterleaved, Storage::kSplit}) {
    const BuiltContext plain(typeOf(s), order, nrxFftNoScale);
    for (int flag : kFlags) {
      const BuiltContext ctx(typeOf(s), order, flag);
      const float scale = ctx.scale();
      for (Direction d : {Direction::kForward, Direction::kInverse}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag << (d == Direction::kForward ? " forward" : " inverse"));
        // The second comparison is true when the flag's direction is the one being run: forward
        // with forward, or not forward with inverse.
        const bool scaled = flag == nrxFftScaleSqrt || (flag == nrxFftScaleForward) == (d == Direction::kForward);
        // nrxFftNoScale has to be ruled out explicitly, since for the inverse direction it also
        // passes the comparison above (false == false).
        const bool applies = flag != nrxFftNoScale && scaled;
        const std::vector<Cf> y = transform(ctx, {s, d}, x);
        if (!applies) {
          // A flag that does not concern this direction must leave the bits of the unscaled
          // transform untouched.
          EXPECT_TRUE(sameBits(y, transform(plain, {s, d}, x)));
        } else if (order <= 5) {
          // For the small orders the factor is part of the kernel, so the expected bits come from
          // the model run with scaling on, not from multiplying an unscaled result.
          EXPECT_TRUE(sameBits(y, fftmodel::smallKernel(order, s, d, true, scale, x)));
        } else {
          // Scaled after the unscaled kernel, element by element.
          std::vector<Cf> want = transform(plain, {s, d}, x);
          for (Cf& v : want) v = {v.re * scale, v.im * scale};
          EXPECT_TRUE(sameBits(y, want));
        }
      }
      // With one point the factor 1/N is 1, and the transform must hand back its input bit for
      // bit.
      if (order == 0 && (flag == nrxFftScaleForward || flag == nrxFftScaleInverse)) {
        EXPECT_EQ(scale, 1.0f);
        EXPECT_TRUE(sameBits(transform(ctx, {s, Direction::kForward}, x), x));
      }
    }
    // Round trips: N x unscaled, x with the square-root scaling.
    const BuiltContext sq(typeOf(s), order, nrxFftScaleSqrt);
    const std::vector<Cf> back =
        transform(plain, {s, Direction::kInverse}, transform(plain, {s, Direction::kForward}, x));
    const std::vector<Cf> same = transform(sq, {s, Direction::kInverse}, transform(sq, {s, Direction::kForward}, x));
    std::vector<fftoracle::Cld> nx(n), x1(n);
    for (size_t i = 0; i < n; ++i) {
      x1[i] = fftoracle::Cld(x[i].re, x[i].im);
      nx[i] = x1[i] * static_cast<long double>(n);
    }
    // Two transforms run one after the other, so the error limit of a single one is doubled.
    EXPECT_LE(fftoracle::compare(back, nx).rmsRelative, 2 * fftoracle::rmsBound(order));
    EXPECT_LE(fftoracle::compare(same, x1).rmsRelative, 2 * fftoracle::rmsBound(order) + 1e-7);
    // Parseval: sum |X|^2 = N sum |x|^2.
    const std::vector<Cf> y = transform(plain, {s, Direction::kForward}, x);
    long double ex = 0, ey = 0;
    for (size_t i = 0; i < n; ++i) {
      // std::norm is the squared magnitude, so no squaring is missing here.
      ex += std::norm(x1[i]);
      ey += static_cast<long double>(y[i].re) * y[i].re + static_cast<long double>(y[i].im) * y[i].im;
    }
    // Compared as a ratio, so the tolerance is relative and works for each order alike.
    EXPECT_NEAR(static_cast<double>(ey / (ex * n)), 1.0, 1e-5);
  }
}

TEST_P(ComplexTransform, PlacementsAndBuffersGiveIdenticalBits) {
  const int order = GetParam();
  const std::vector<Cf> x = fftoracle::randomSignal(1u << order, 55);
  for (Storage s : {Storage::kInterleaved, Storage::kSplit}) {
    const BuiltContext ctx(typeOf(s), order, nrxFftScaleForward);
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      // The reference run: out of place, aligned vectors, aligned caller buffer. Each variant
      // below must reproduce its bits, so no code path chosen by alignment may round differently.
      const std::vector<Cf> want = transform(ctx, {s, d}, x);
      Call c{s, d};
      c.inPlace = true;
      EXPECT_TRUE(sameBits(transform(ctx, c, x), want)) << "in place";
      // inPlace is still set from the run above. An offset of 4 leaves the 8-byte complex elements
      // aligned only to a float.
      c.srcOffset = 4;
      EXPECT_TRUE(sameBits(transform(ctx, c, x), want)) << "in place at 4";
      // Assigning a fresh value clears inPlace and the offsets left by the previous variants.
      c = {s, d};
      c.buffer = BufferKind::kNone;
      EXPECT_TRUE(sameBits(transform(ctx, c, x), want)) << "null buffer";
      // Below order 12 each buffer offset from 1 to 63 is tried, from there on only 1, 10, 19 and
      // so on up to 55.
      for (size_t off = 1; off < 64; off += (order >= 12 ? 9 : 1)) {
        c = {s, d};
        c.bufferOffset = off;
        // The vector offsets change with off: 1 gives source 4 and destination 12, 2 gives 8 and
        // 8, 3 gives 12 and 4. A step of 9 advances off % 4 by one just as a step of 1 does, so
        // large orders see the same combinations.
        c.srcOffset = 4 * (off % 4);
        c.dstOffset = 4 * ((3 * off) % 4);
        EXPECT_TRUE(sameBits(transform(ctx, c, x), want)) << "buffer offset " << off;
      }
    }
  }
}

// Orders 0 to 17, up to 131072 points. This crosses the change from small kernels to radix-4 after
// order 5 and the change of reference after order 13.
INSTANTIATE_TEST_SUITE_P(Orders, ComplexTransform, ::testing::Range(0, 18),
                         [](const ::testing::TestParamInfo<int>& i) { return "order" + std::to_string(i.param); });

TEST(ComplexTransforms, FailedAllocationReportsNoMemoryAndWritesNothing) {
  for (int order : {5, 6, 12}) {
    for (Storage s : {Storage::kInterleaved, Storage::kSplit}) {
      // The context is built before the failing allocator is installed, so its construction is not
      // the allocation that fails.
      const BuiltContext ctx(typeOf(s), order, nrxFftScaleSqrt);
      const size_t n = 1u << order;
      const std::vector<Cf> x = fftoracle::randomSignal(n, 2);
      Call c{s, Direction::kInverse};
      c.buffer = BufferKind::kNone;
      // From here to the end of the loop body the first library allocation fails; the destructor
      // must run before the next context is built.
      nrxtest::CountingAllocator fail(1);
      nrxStatus st = 0;
      // The destination keeps the sentinel pattern GuardedBuffer fills in;
      // the in-place form keeps its source.
      c.inPlace = true;
      const std::vector<Cf> y = transform(ctx, c, x, &st);
      if (order <= 5) {
        EXPECT_EQ(st, nrxStatusOk) << "small orders take no buffer";
        // The allocation count confirms that success came from needing no memory, not from a
        // failure that went unreported.
        EXPECT_EQ(fail.allocations(), 0);
      } else {
        EXPECT_EQ(st, nrxStatusNoMemory);
        // The transform runs in place, so an unchanged result means that it gave up before
        // touching the data.
        EXPECT_TRUE(sameBits(y, x));
      }
      EXPECT_EQ(fail.outstanding(), 0);
    }
  }
}

TEST(ComplexTransforms, ThreadsShareOneContext) {
  for (int order : {6, 11, 14}) {
    const BuiltContext ctx(Type::kComplex, order, nrxFftScaleInverse);
    const std::vector<Cf> x = fftoracle::randomSignal(1u << order, 8);
    // Both expected results are computed on one thread first; the threads then only compare with
    // them.
    const std::vector<Cf> fwd = transform(ctx, {Storage::kInterleaved, Direction::kForward}, x);
    const std::vector<Cf> inv = transform(ctx, {Storage::kInterleaved, Direction::kInverse}, x);
    SCOPED_TRACE(order);
    // The context is the only library object the threads share, since each transform() call makes
    // its own vectors and work buffer.
    ffttest::expectThreadsAgree(8, [&](int t) {
      Call c{Storage::kInterleaved, t % 2 == 0 ? Direction::kForward : Direction::kInverse};
      // Bit 0 of t picks the direction and bit 1 the buffer, so four consecutive values of t cover
      // each combination: 0 and 1 bring a buffer, 2 and 3 do not.
      c.buffer = t % 4 < 2 ? BufferKind::kCaller : BufferKind::kNone;
      return static_cast<bool>(sameBits(transform(ctx, c, x), t % 2 == 0 ? fwd : inv));
    });
  }
}

TEST(ComplexTransforms, StatusesCheckTheContextThenItsIdThenTheData) {
  const BuiltContext c(Type::kComplex, 6, nrxFftNoScale);
  const BuiltContext s(Type::kSplit, 6, nrxFftNoScale);
  nrx32fc a[64] = {}, b[64] = {};
  float re[64] = {}, im[64] = {}, re2[64] = {}, im2[64] = {};
  // Valid contexts of the other type, so that only the id check can refuse them.
  const auto* wrongC = reinterpret_cast<const nrxsFFTContext_C_32fc*>(s.ctx());
  const auto* wrongS = reinterpret_cast<const nrxsFFTContext_C_32f*>(c.ctx());
  for (auto fn : {nrxsFFTFwd_CToC_32fc, nrxsFFTInv_CToC_32fc}) {
    EXPECT_EQ(fn(a, b, nullptr, nullptr), nrxStatusNullPointer);
    // Data and context are both bad here. Getting nrxStatusWrongObject shows that the id is
    // checked before the data pointers.
    EXPECT_EQ(fn(nullptr, nullptr, wrongC, nullptr), nrxStatusWrongObject);
    // The work buffer is null in these calls too, but it is the missing data pointer that is
    // reported.
    EXPECT_EQ(fn(nullptr, b, c.complex(), nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(a, nullptr, c.complex(), nullptr), nrxStatusNullPointer);
  }
  for (auto fn : {nrxsFFTFwd_CToC_32fc_I, nrxsFFTInv_CToC_32fc_I}) {
    EXPECT_EQ(fn(a, nullptr, nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(nullptr, wrongC, nullptr), nrxStatusWrongObject);
    EXPECT_EQ(fn(nullptr, c.complex(), nullptr), nrxStatusNullPointer);
  }
  for (auto fn : {nrxsFFTFwd_CToC_32f, nrxsFFTInv_CToC_32f}) {
    EXPECT_EQ(fn(re, im, re2, im2, nullptr, nullptr), nrxStatusNullPointer);
    // All four arrays are null, yet the wrong context must still win.
    EXPECT_EQ(fn(nullptr, nullptr, nullptr, nullptr, wrongS, nullptr), nrxStatusWrongObject);
    EXPECT_EQ(fn(nullptr, im, re2, im2, s.split(), nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(re, nullptr, re2, im2, s.split(), nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(re, im, nullptr, im2, s.split(), nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(re, im, re2, nullptr, s.split(), nullptr), nrxStatusNullPointer);
  }
  for (auto fn : {nrxsFFTFwd_CToC_32f_I, nrxsFFTInv_CToC_32f_I}) {
    EXPECT_EQ(fn(re, im, nullptr, nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(nullptr, nullptr, wrongS, nullptr), nrxStatusWrongObject);
    EXPECT_EQ(fn(nullptr, im, s.split(), nullptr), nrxStatusNullPointer);
    EXPECT_EQ(fn(re, nullptr, s.split(), nullptr), nrxStatusNullPointer);
  }
  // A freed context is refused.
  BuiltContext freed(Type::kComplex, 6, nrxFftNoScale);
  ASSERT_EQ(nrxsFFTFree_C_32fc(reinterpret_cast<nrxsFFTContext_C_32fc*>(freed.ctx())), nrxStatusOk);
  // The pointers are valid and the type is right, so the refusal can come only from the state that
  // the free left in the context.
  EXPECT_EQ(nrxsFFTFwd_CToC_32fc(a, b, freed.complex(), nullptr), nrxStatusWrongObject);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(b[i].re, 0.0f);
    EXPECT_EQ(re2[i], 0.0f);
  }
}

// The configurations the system builds: unscaled complex orders 4, 6, 7, 9.
TEST(ComplexTransforms, TheSystemsConfigurations) {
  for (int order : {4, 6, 7, 9}) {
    void* mem = nullptr;
    nrxsFFTContext_C_32fc* ctx = nullptr;
    // Here the library allocates the context itself, and nrxsFFTFree_C_32fc below releases it
    // through the same pointer, kept in mem.
    ASSERT_EQ(nrxsFFTInitAlloc_C_32fc(&ctx, order, nrxFftNoScale, 0), nrxStatusOk);
    mem = ctx;
    const size_t n = 1u << order;
    const std::vector<Cf> x = fftoracle::randomSignal(n, 40 + order);
    std::vector<nrx32fc> src(n), dst(n);
    ffttest::fromCf(x, src.data());
    int bufSize = 0;
    ASSERT_EQ(nrxsFFTGetBufSize_C_32fc(ctx, &bufSize), nrxStatusOk);
    std::vector<uint8_t> buf(static_cast<size_t>(bufSize));
    // A reported size of 0 means that no buffer is needed; null is then passed explicitly, because
    // data() of an empty vector is unspecified.
    EXPECT_EQ(nrxsFFTFwd_CToC_32fc(src.data(), dst.data(), ctx, bufSize > 0 ? buf.data() : nullptr), nrxStatusOk);
    const std::vector<Cf> y = ffttest::toCf(dst.data(), n);
    // Order 4 is compared with the small-kernel model, the other three orders with the radix-4
    // model.
    EXPECT_TRUE(sameBits(y, modelTransform(order, Storage::kInterleaved, Direction::kForward, x)));
    EXPECT_LE(fftoracle::compare(y, fftoracle::naiveDft(x, false)).rmsRelative, fftoracle::rmsBound(order));
    EXPECT_EQ(nrxsFFTFree_C_32fc(static_cast<nrxsFFTContext_C_32fc*>(mem)), nrxStatusOk);
  }
}

}  // namespace
