// The factor passes and the last-factor passes against the model, the
// one-block form against the general one, and the placement rules; the
// multi-block core kernels, alone and completed by a last pass.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "primitives/fft/FftCoreMT.h"
#include "primitives/fft/FftFactor4.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftLargeModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using fftmodel::Cf;
using nrxtest::GuardedBuffer;

// Records of w^j, w^2j, w^3j (or half records of w^j, w^2j for j < L/2)
// for w = exp(-2 pi i/(4L)), rounded from double.
std::vector<float> records(size_t l, bool half) {
  const size_t count = half ? l / 2 : l;
  const size_t width = half ? 2 : 3;
  // Four consecutive j share one record, with four real and then four imaginary parts for each
  // power. For l = 32 with full records that is 32 / 4 * 24 + 8 = 200 floats. The count must be a
  // multiple of 4, or the last values would fall outside their record.
  std::vector<float> t(count / 4 * 8 * width + 8);
  for (size_t j = 0; j < count; ++j) {
    for (size_t m = 1; m <= width; ++m) {
      const double a = -2.0 * M_PI * static_cast<double>(m * j) / static_cast<double>(4 * l);
      // For j = 5, m = 2 and full records the real part goes to 1 * 24 + 8 + 1 = 33 and the
      // imaginary part to 37.
      t[(j / 4) * 8 * width + 8 * (m - 1) + j % 4] = static_cast<float>(std::cos(a));
      t[(j / 4) * 8 * width + 8 * (m - 1) + 4 + j % 4] = static_cast<float>(std::sin(a));
    }
  }
  return t;
}

// Quad-split random data in a 16-byte aligned vector.
std::vector<float> quadData(size_t values, uint32_t seed) {
  const std::vector<Cf> x = fftoracle::randomSignal(values, seed);
  std::vector<float> d(2 * values);
  for (size_t k = 0; k < values; ++k) {
    // Each group of 8 floats holds four real parts, then four imaginary parts. Value 5 has its
    // real part at 8 + 1 = 9 and its imaginary part at 13.
    d[8 * (k / 4) + k % 4] = x[k].re;
    d[8 * (k / 4) + 4 + k % 4] = x[k].im;
  }
  return d;
}

std::vector<float> conjugated(std::vector<float> d) {
  for (size_t i = 0; i < d.size(); ++i) {
    // In the quad-split layout the upper half of each group of 8 holds the imaginary parts, so
    // negating those conjugates the data.
    if (i % 8 >= 4) d[i] = -d[i];
  }
  return d;
}

using Fact4 = void (*)(float*, const float*, int, int, const float*);

// General and one-block forms, both directions, bit for bit; the second
// pointer is never read.
TEST(Factor4, BothFormsEqualTheModel) {
  // The page cannot be accessed, so a kernel that touched its second pointer would crash the test
  // instead of passing unnoticed.
  float* none = static_cast<float*>(ffttest::inaccessiblePage(4096));
  for (int l : {8, 16, 64, 256}) {
    for (int blocks : {1, 2, 4}) {
      // A block count of 1 selects the one-block form, which takes half records of two powers.
      // Larger counts take full records of three, so the table has to be built to match the count.
      const std::vector<float> twd = records(static_cast<size_t>(l), blocks == 1);
      for (bool inv : {false, true}) {
        GuardedBuffer<float> d(8 * static_cast<size_t>(l * blocks), 0);
        const std::vector<float> in = quadData(4 * static_cast<size_t>(l * blocks), l + blocks);
        std::memcpy(d.ptr(), in.data(), 4 * in.size());
        (inv ? nrxs_cFftInv_Fact4_32fc : nrxs_cFftFwd_Fact4_32fc)(d.ptr(), none, l, blocks, twd.data());
        std::vector<float> want = in;
        fftmodel::factor4(inv, want, l, blocks, twd.data());
        ASSERT_TRUE(d.guardsIntact());
        EXPECT_TRUE(ffttest::sameElementBits(std::vector<float>(d.ptr(), d.ptr() + in.size()), want))
            << "L " << l << " blocks " << blocks << " inverse " << inv;
      }
    }
  }
}

// The one-block form computes the 4L-point combination that the general
// form computes with full records, to rounding; the inverse equals
// conj(forward(conj(x))).
TEST(Factor4, OneBlockFormAgreesWithTheGeneralFormAndTheInverseIsConjugate) {
  const int l = 64;
  const std::vector<float> in = quadData(4 * l, 5);
  std::vector<float> one = in, general = in;
  nrxs_cFftFwd_Fact4_32fc(one.data(), nullptr, l, 1, records(l, true).data());
  // The general form with blockCount 1 is not reachable; a second,
  // ignored block lets it run on the same first block.
  general.resize(2 * in.size());
  nrxs_cFftFwd_Fact4_32fc(general.data(), nullptr, l, 2, records(l, false).data());
  // Half records cover half the positions and lack w^3j, so the two forms do not work from the
  // same table values. They agree to rounding and not bit for bit.
  for (size_t i = 0; i < in.size(); ++i) EXPECT_NEAR(one[i], general[i], 1e-5) << i;

  std::vector<float> inv = in, fwd = conjugated(in);
  nrxs_cFftInv_Fact4_32fc(inv.data(), nullptr, l, 1, records(l, true).data());
  nrxs_cFftFwd_Fact4_32fc(fwd.data(), nullptr, l, 1, records(l, true).data());
  const std::vector<float> back = conjugated(fwd);
  // Conjugation just flips signs, which adds no rounding error, so equality is exact here. The
  // float comparison still treats 0 and -0 as equal.
  for (size_t i = 0; i < in.size(); ++i) EXPECT_EQ(inv[i], back[i]) << i;
}

TEST(Factor4, NonPositiveCountsWriteNothing) {
  std::vector<float> d = quadData(64, 1);
  const std::vector<float> before = d;
  const std::vector<float> twd = records(16, false);
  // The three calls cover a zero length, a zero block count and a negative length.
  nrxs_cFftFwd_Fact4_32fc(d.data(), nullptr, 0, 1, twd.data());
  nrxs_cFftFwd_Fact4_32fc(d.data(), nullptr, 16, 0, twd.data());
  nrxs_cFftInv_Fact4_32fc(d.data(), nullptr, -4, 2, twd.data());
  EXPECT_EQ(d, before);
}

std::vector<Cf> lastC(bool inv, const std::vector<float>& src, int l, int len, size_t dstOffset, size_t j0 = 0) {
  GuardedBuffer<Cf> dst(4 * static_cast<size_t>(l), dstOffset);
  // The 4l outputs of 8 bytes are cleared first, so positions that a short len leaves out read as
  // 0 in the result.
  std::memset(dst.ptr(), 0, 32 * static_cast<size_t>(l));
  // The kernel gets a copy, so the caller's data stays the same for the next form or alignment.
  std::vector<float> s = src;
  const std::vector<float> twd = records(static_cast<size_t>(l), false);
  auto fn = inv ? nrxs_cFftInv_Fact4_Last_32fc : nrxs_cFftFwd_Fact4_Last_32fc;
  if (j0 == 0) {
    fn(s.data(), reinterpret_cast<float*>(dst.ptr()), l, len, twd.data());
  } else {
    // The split call moves source and destination on by 2 floats per position and the records by
    // 6, as 24 floats serve four positions. For j0 = 16 that is 32 and 96 floats. l stays whole in
    // both calls because it is the distance between the four quarters, and j0 must be a multiple
    // of 4 to start on a record.
    fn(s.data(), reinterpret_cast<float*>(dst.ptr()), l, static_cast<int>(j0), twd.data());
    fn(s.data() + 2 * j0, reinterpret_cast<float*>(dst.ptr()) + 2 * j0, l, len - static_cast<int>(j0),
       twd.data() + 6 * j0);
  }
  EXPECT_TRUE(dst.guardsIntact());
  return std::vector<Cf>(dst.ptr(), dst.ptr() + 4 * l);
}

std::vector<Cf> lastCr(bool inv, const std::vector<float>& src, int l, int len, size_t dstOffset) {
  GuardedBuffer<float> re(4 * static_cast<size_t>(l), dstOffset), im(4 * static_cast<size_t>(l), dstOffset);
  std::memset(re.ptr(), 0, 16 * static_cast<size_t>(l));
  std::memset(im.ptr(), 0, 16 * static_cast<size_t>(l));
  const std::vector<float> twd = records(static_cast<size_t>(l), false);
  const std::vector<float> s = src;
  (inv ? nrxs_crFftInv_Fact4_Last_32f : nrxs_crFftFwd_Fact4_Last_32f)(s.data(), re.ptr(), im.ptr(), l, len,
                                                                      twd.data());
  EXPECT_EQ(s, src) << "the cr forms leave the source unchanged";
  EXPECT_TRUE(re.guardsIntact() && im.guardsIntact());
  std::vector<Cf> out(4 * static_cast<size_t>(l));
  // The separate real and imaginary outputs are joined so that both forms can be compared with the
  // same model result.
  for (size_t k = 0; k < out.size(); ++k) out[k] = {re.ptr()[k], im.ptr()[k]};
  return out;
}

// Every form and alignment equals the model; len 5 makes two runs, len 4
// one; two calls split at L/2 give the bits of one.
TEST(Factor4Last, EveryFormEqualsTheModel) {
  const int l = 32;
  const std::vector<float> src = quadData(4 * l, 8);
  const std::vector<float> twd = records(l, false);
  for (bool inv : {false, true}) {
    // Positions are handled in runs of four, so len 5 is rounded up and writes positions 0 to 7 of
    // each quarter.
    for (int len : {l, 5, 4}) {
      const std::vector<Cf> want = fftmodel::factor4Last(inv, src.data(), l, len, twd.data());
      for (size_t offset : {0, 8, 4}) {
        EXPECT_TRUE(ffttest::sameBits(lastC(inv, src, l, len, offset), want)) << len << " " << offset;
        EXPECT_TRUE(ffttest::sameBits(lastCr(inv, src, l, len, offset), want)) << len << " " << offset;
      }
    }
    EXPECT_TRUE(ffttest::sameBits(lastC(inv, src, l, l, 0, l / 2), lastC(inv, src, l, l, 0)));
  }
  // Positions past the runs made stay untouched.
  const std::vector<Cf> five = lastC(false, src, l, 5, 0);
  // The index m * l + j walks position j of each of the four output quarters, starting after the
  // two runs that len 5 makes.
  for (size_t j = 8; j < static_cast<size_t>(l); ++j) {
    for (size_t m = 0; m < 4; ++m) EXPECT_EQ(five[m * l + j].re, 0.0f);
  }
}

// The last pass over natural-placement quarter transforms completes the
// 4L-point DFT.
TEST(Factor4Last, CompletesTheTransformOfTheInterleavedQuarters) {
  const int l = 64;
  const size_t n = 4 * l;
  const std::vector<Cf> x = fftoracle::randomSignal(n, 12);
  std::vector<float> src(2 * n);
  for (size_t q = 0; q < 4; ++q) {
    std::vector<Cf> part(l);
    // Quarter q takes every fourth element starting at q, the first step of a decimation in time.
    // Its transform is stored in natural order at positions q * l to q * l + l - 1, the input
    // order the last pass expects.
    for (int j = 0; j < l; ++j) part[j] = x[4 * j + q];
    const std::vector<fftoracle::Cld> y = fftoracle::naiveDft(part, false);
    for (int j = 0; j < l; ++j) {
      const size_t k = q * l + j;
      // For q = 1 and j = 5, k is 69, so the real part goes to 8 * 17 + 1 = 137 and the imaginary
      // part to 141.
      src[8 * (k / 4) + k % 4] = static_cast<float>(y[j].real());
      src[8 * (k / 4) + 4 + k % 4] = static_cast<float>(y[j].imag());
    }
  }
  const std::vector<Cf> got = lastC(false, src, l, l, 0);
  EXPECT_LE(fftoracle::compare(got, fftoracle::naiveDft(x, false)).rmsRelative, 4 * fftoracle::rmsBound(8));
}

// The tables of order log2 M, as P6's builders make them.
struct CoreTables {
  explicit CoreTables(int order) {
    const size_t m = size_t{1} << order;
    int sineOrder = 0;
    // The sine table comes first, as it also sets sineOrder, which the twiddle builder and the
    // model both need. Sharing one sine table lets kernel and model results be compared bit for
    // bit.
    sine = ffttest::sineTableFor(order, &sineOrder);
    twd.resize(2 * m + 16);
    nrxs_initTabTwd_L1_32f(order, sine.data(), sineOrder, twd.data());
    norm.resize(m / 4 + 16);
    nrxs_initTabBitRevNorm(order, reinterpret_cast<uint32_t*>(norm.data()));
    model = fftmodel::radix4Twiddles(order, sine.data(), sineOrder);
  }
  std::vector<float> sine, twd, model;
  std::vector<int32_t> norm;
};

// This undoes the index mapping of quadData, turning quad-split floats back into complex values in
// natural order.
std::vector<Cf> fromQuad(const float* q, size_t values) {
  std::vector<Cf> v(values);
  for (size_t k = 0; k < values; ++k) v[k] = {q[8 * (k / 4) + k % 4], q[8 * (k / 4) + 4 + k % 4]};
  return v;
}

class CoreMT : public ::testing::TestWithParam<int> {};

// Parts A and B of both calls (offsets 0 and 2) equal the model's
// natural-order transform of source[4n + r], in the c form (aligned
// destination, unaligned one through pWork, destination over the source)
// and the cr form.
TEST_P(CoreMT, PartsAreTheTransformsOfEveryFourthElement) {
  const int order = GetParam();
  const size_t m = size_t{1} << order;
  const CoreTables t(order);
  // The two extra elements leave 4m behind a start at offset 2, so the run over the source has a
  // full-length buffer for both shifts.
  const std::vector<Cf> x = fftoracle::randomSignal(4 * m + 2, 60 + order);
  std::vector<float> re(4 * m + 2), im(4 * m + 2);
  for (size_t i = 0; i < x.size(); ++i) {
    re[i] = x[i].re;
    im[i] = x[i].im;
  }
  GuardedBuffer<float> work(4 * m, 0);
  for (bool inv : {false, true}) {
    const auto c = inv ? nrxs_cFftInv_CoreMT_32fc : nrxs_cFftFwd_CoreMT_32fc;
    const auto cr = inv ? nrxs_crFftInv_CoreMT_32f : nrxs_crFftFwd_CoreMT_32f;
    const fftmodel::Direction dir = inv ? fftmodel::Direction::kInverse : fftmodel::Direction::kForward;
    for (size_t shift : {0, 2}) {
      std::vector<Cf> want;
      for (size_t r = 0; r < 2; ++r) {
        std::vector<Cf> part(m);
        for (size_t n = 0; n < m; ++n) part[n] = x[4 * n + r + shift];
        const std::vector<Cf> y = fftmodel::radix4Kernel(dir, part, t.model.data());
        // The expected result is the transform for r = 0 followed by that for r = 1, m values
        // each. This matches the 2m complex values, or 4m floats, that one call writes.
        want.insert(want.end(), y.begin(), y.end());
      }
      // The interleaved source moves by two floats per element, while the split arrays of the cr
      // call move by one.
      const float* src = reinterpret_cast<const float*>(x.data()) + 2 * shift;
      for (size_t offset : {0, 8}) {
        GuardedBuffer<float> dst(4 * m, offset);
        c(src, dst.ptr(), static_cast<int>(m), t.twd.data(), t.norm.data(), work.ptr());
        ASSERT_TRUE(dst.guardsIntact() && work.guardsIntact());
        EXPECT_TRUE(ffttest::sameBits(fromQuad(dst.ptr(), 2 * m), want)) << "c offset " << offset << " shift " << shift;
      }
      GuardedBuffer<float> dst(4 * m, 0);
      cr(re.data() + shift, im.data() + shift, dst.ptr(), static_cast<int>(m), t.twd.data(), t.norm.data());
      EXPECT_TRUE(ffttest::sameBits(fromQuad(dst.ptr(), 2 * m), want)) << "cr shift " << shift;
      // A fresh copy is made because this call overwrites its own source, and x is needed again
      // for the next shift and direction.
      std::vector<Cf> same(x.begin() + shift, x.end());
      c(reinterpret_cast<float*>(same.data()), reinterpret_cast<float*>(same.data()), static_cast<int>(m),
        t.twd.data(), t.norm.data(), work.ptr());
      EXPECT_TRUE(ffttest::sameBits(fromQuad(reinterpret_cast<float*>(same.data()), 2 * m), want)) << "over source";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Orders, CoreMT, ::testing::Values(5, 6, 7, 10, 11, 12, 13, 17));

// An aligned destination distinct from the source is the work area:
// pWork may point anywhere.
void coreWithoutWork() {
  const int order = 11;
  const size_t m = size_t{1} << order;
  const CoreTables t(order);
  const std::vector<Cf> x = fftoracle::randomSignal(4 * m, 3);
  GuardedBuffer<float> a(4 * m, 0), b(4 * m, 0), work(4 * m, 0);
  float* none = static_cast<float*>(ffttest::inaccessiblePage(16 * m));
  const float* src = reinterpret_cast<const float*>(x.data());
  nrxs_cFftFwd_CoreMT_32fc(src, a.ptr(), static_cast<int>(m), t.twd.data(), t.norm.data(), none);
  nrxs_cFftFwd_CoreMT_32fc(src, b.ptr(), static_cast<int>(m), t.twd.data(), t.norm.data(), work.ptr());
  // Exit code 0 needs both a valid page and equal results from the two runs. An access to the page
  // would end the process by a fault, which the exit check does not accept either.
  std::exit(none != nullptr && std::memcmp(a.ptr(), b.ptr(), 16 * m) == 0 ? 0 : 1);
}

TEST(CoreMTWork, AlignedDestinationNeverTouchesTheWorkArea) {
  // The run happens in a child process, so a fault there fails this one test without ending the
  // whole test program.
  EXPECT_EXIT(coreWithoutWork(), ::testing::ExitedWithCode(0), "");
}

// Two core calls and a last pass over all M positions give the 4M-point
// transform, forward and unscaled inverse.
TEST(CoreMTComposition, TwoCallsAndALastPassGiveTheWholeTransform) {
  for (int order : {5, 8}) {
    const size_t m = size_t{1} << order;
    const CoreTables t(order);
    const std::vector<Cf> x = fftoracle::randomSignal(4 * m, 21);
    const std::vector<float> rec = records(m, false);
    for (bool inv : {false, true}) {
      // The buffer holds 4m complex values in quad-split form. Each core call fills half of it,
      // two transforms of m values.
      GuardedBuffer<float> quarters(8 * m, 0), work(4 * m, 0);
      GuardedBuffer<Cf> out(4 * m, 0);
      const float* src = reinterpret_cast<const float*>(x.data());
      const auto c = inv ? nrxs_cFftInv_CoreMT_32fc : nrxs_cFftFwd_CoreMT_32fc;
      c(src, quarters.ptr(), static_cast<int>(m), t.twd.data(), t.norm.data(), work.ptr());
      // Four floats on is element 2 of the source, so this call produces quarters 2 and 3 and puts
      // them behind the first two. The last pass needs the four in this order.
      c(src + 4, quarters.ptr() + 4 * m, static_cast<int>(m), t.twd.data(), t.norm.data(), work.ptr());
      (inv ? nrxs_cFftInv_Fact4_Last_32fc : nrxs_cFftFwd_Fact4_Last_32fc)(
          quarters.ptr(), reinterpret_cast<float*>(out.ptr()), static_cast<int>(m), static_cast<int>(m), rec.data());
      const std::vector<Cf> y(out.ptr(), out.ptr() + 4 * m);
      // The whole transform has 4m points, so the error bound is taken at order + 2: 128 points
      // for order 5 and 1024 for order 8.
      EXPECT_LE(fftoracle::compare(y, fftoracle::naiveDft(x, inv)).rmsRelative, 4 * fftoracle::rmsBound(order + 2))
          << order << " inverse " << inv;
    }
  }
}

}  // namespace
