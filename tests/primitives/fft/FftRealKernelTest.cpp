// The small real kernels and the recombination kernels: bit-exactness
// against the model, accuracy against the long-double DFT and FFTW,
// scaling, closed forms, placements and the memory they touch.
#include <fftw3.h>
#include <gtest/gtest.h>
#include <nrx.h>

#include <climits>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "primitives/fft/FftRecombine.h"
#include "primitives/fft/FftSmallReal.h"
#include "primitives/fft/FftTables.h"
#include "tests/primitives/fft/FftRealOracle.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/fft/FftModel.h"
#include "tests/support/fft/FftOracle.h"
#include "tests/support/primitives/GuardedBuffer.h"
#include "tests/support/primitives/PageGuard.h"

namespace {

using fftmodel::Cf;
using fftmodel::Direction;
using nrxtest::GuardedBuffer;

// ---- Small real kernels -------------------------------------------------------

struct Member {
  // The order doubles as the index into the dispatch tables, and the other two fields pick which
  // of the four tables is used.
  int order;
  Direction dir;
  bool scaled;
};

// Six orders, two directions and two scalings give 24 members, so a test that loops over them
// covers each table entry.
std::vector<Member> allMembers() {
  std::vector<Member> m;
  for (int order = 0; order <= 5; ++order) {
    for (Direction d : {Direction::kForward, Direction::kInverse}) {
      for (bool s : {false, true}) m.push_back({order, d, s});
    }
  }
  return m;
}

std::string nameOf(const Member& m) {
  return "order " + std::to_string(m.order) + (m.dir == Direction::kForward ? " forward" : " inverse") +
         (m.scaled ? " scaled" : " plain");
}

// The member through the dispatch table, on guarded arrays at byte offsets.
std::vector<float> runMember(const Member& m, const std::vector<float>& x, float scale, size_t srcOffset = 0,
                             size_t dstOffset = 0, bool inPlace = false) {
  // The kernels are not told a length, so x must hold exactly 2^order floats for the member. A
  // plain member ignores scale, which lets callers pass one value for both kinds.
  const size_t n = x.size();
  GuardedBuffer<float> src(n, srcOffset), dst(n, dstOffset);
  std::memcpy(src.ptr(), x.data(), n * sizeof(float));
  float* out = inPlace ? src.ptr() : dst.ptr();
  const bool fwd = m.dir == Direction::kForward;
  if (m.scaled) {
    (fwd ? nrxs_rFFTfwd_scale_tab_32f : nrxs_rFFTinv_scale_tab_32f)[m.order](src.ptr(), out, scale);
  } else {
    (fwd ? nrxs_rFFTfwd_tab_32f : nrxs_rFFTinv_tab_32f)[m.order](src.ptr(), out);
  }
  EXPECT_TRUE(src.guardsIntact());
  if (inPlace) {
    // In place, the separate destination takes no part, so its payload must still be the sentinel
    // and not just its guards.
    EXPECT_TRUE(dst.untouched());
  } else {
    EXPECT_TRUE(dst.guardsIntact());
    // Comparing bytes keeps this check valid for inputs with NaNs, which are unequal to themselves
    // as floats.
    EXPECT_EQ(std::memcmp(src.ptr(), x.data(), n * sizeof(float)), 0) << "source changed";
  }
  std::vector<float> y(n);
  std::memcpy(y.data(), out, n * sizeof(float));
  return y;
}

// Equal in value, NaN matching NaN (which NaN an operation returns is the
// compiler's choice of operand order).
::testing::AssertionResult sameFloatValues(const std::vector<float>& a, const std::vector<float>& b) {
  // Zeros of either sign compare equal here, unlike in the bit comparisons. The loop runs over a,
  // so b must be at least as long.
  for (size_t i = 0; i < a.size(); ++i) {
    if (!(a[i] == b[i] || (std::isnan(a[i]) && std::isnan(b[i])))) {
      return ::testing::AssertionFailure() << "float " << i << " is " << a[i] << ", expected " << b[i];
    }
  }
  return ::testing::AssertionSuccess();
}

std::vector<float> extremeValues(size_t n, uint32_t seed) {
  const float pool[] = {0.0f,
                        -0.0f,
                        std::numeric_limits<float>::denorm_min(),
                        -std::numeric_limits<float>::denorm_min() * 37,
                        std::numeric_limits<float>::min(),
                        std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity(),
                        std::numeric_limits<float>::quiet_NaN(),
                        0x1p100f,
                        -0x1p-60f,
                        1.0f,
                        std::numeric_limits<float>::max()};
  std::vector<float> v = ffttest::randomReal(n, seed);
  for (size_t i = 0; i < n; ++i) {
    // One index in three keeps its random value, so special and ordinary numbers meet in the same
    // butterflies. With seed 1, index 0 takes pool[1], which is -0.0, index 1 takes pool[8], and
    // index 2 stays random. The step 7 shares no factor with the 12 entries, so the walk visits
    // all of them before it repeats.
    if ((i + seed) % 3 != 0) v[i] = pool[(i * 7 + seed) % (sizeof pool / sizeof pool[0])];
  }
  return v;
}

TEST(SmallRealKernels, MatchTheModelAndTheDft) {
  for (const Member& m : allMembers()) {
    SCOPED_TRACE(nameOf(m));
    const size_t n = static_cast<size_t>(1) << m.order;
    // 0.3 has no exact float, so a scaled kernel that multiplies at a different point than the
    // model gives different bits. A power of two would mostly hide that.
    const float scale = m.scaled ? 0.3f : 1.0f;
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      const std::vector<float> x = ffttest::randomReal(n, seed * 11 + m.order);
      const std::vector<float> y = runMember(m, x, scale);
      // The model is compared up to 16 points; the 32-point members are held to the accuracy
      // bounds below and not to exact bits.
      if (m.order <= 4) {
        EXPECT_TRUE(ffttest::sameElementBits(y, fftmodel::smallRealKernel(m.order, m.dir, m.scaled, scale, x)));
        const std::vector<float> extreme = extremeValues(n, seed);
        EXPECT_TRUE(sameFloatValues(runMember(m, extreme, scale),
                                    fftmodel::smallRealKernel(m.order, m.dir, m.scaled, scale, extreme)));
      }
      // The reference must be in the layout the kernel writes, so the forward one is in Perm
      // order, while the inverse one is a plain signal computed from Perm input.
      std::vector<long double> ref =
          m.dir == Direction::kForward ? ffttest::realForwardPerm(x) : ffttest::realInverse(x);
      // The reference is scaled in long double, so the rounding of the scaling in the kernel
      // counts as part of its error.
      for (long double& v : ref) v *= scale;
      const fftoracle::Errors e = ffttest::compareFloats(y, ref);
      EXPECT_LE(e.rmsRelative, fftoracle::rmsBound(m.order));
      EXPECT_LE(e.maxAbs, 10 * fftoracle::rmsBound(m.order) * e.rmsRef);
    }
  }
}

TEST(SmallRealKernels, ScalingAndRoundTrips) {
  for (const Member& m : allMembers()) {
    if (!m.scaled) continue;
    SCOPED_TRACE(nameOf(m));
    const size_t n = static_cast<size_t>(1) << m.order;
    const std::vector<float> x = ffttest::randomReal(n, 77 + m.order);
    const Member plain{m.order, m.dir, false};
    const std::vector<float> p = runMember(plain, x, 1.0f);
    // Multiplying by 1.0 is exact, so wherever the kernel applies the factor, the bits must be
    // those of the plain member.
    EXPECT_TRUE(ffttest::sameElementBits(runMember(m, x, 1.0f), p)) << "scale 1.0";
    // For one and two points the factor must act on the finished results: the bits have to equal
    // the plain output times 0.3. For longer kernels this test does not fix where the factor goes
    // in.
    if (n <= 2) {
      std::vector<float> want = p;
      for (float& v : want) v *= 0.3f;
      EXPECT_TRUE(ffttest::sameElementBits(runMember(m, x, 0.3f), want)) << "results scaled";
    }
    if (m.dir == Direction::kForward) {
      // The length is a power of two, so 1 / n is exact, for example 0.03125 at n = 32, and the
      // round trip carries only the error of the transforms. The input p is the plain forward
      // result, already in the layout the inverse reads.
      const std::vector<float> back = runMember({m.order, Direction::kInverse, true}, p, 1.0f / n);
      const std::vector<float> times = runMember({m.order, Direction::kInverse, false}, p, 1.0f);
      for (size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(back[i], x[i], 4e-7 * (m.order + 1)) << i;
        // Without scaling the values are n times larger, and so is the tolerance.
        EXPECT_NEAR(times[i], x[i] * n, 4e-7 * (m.order + 1) * n) << i;
      }
    }
  }
}

TEST(SmallRealKernels, ClosedForms) {
  // One point copies the word: a NaN payload survives.
  const uint32_t payload = 0x7FA12345u;
  float nan;
  std::memcpy(&nan, &payload, sizeof nan);
  // Order 0 has to move the word unchanged. The quiet bit of this NaN is clear, so arithmetic on
  // it, even a multiplication by one, would set that bit and fail the comparison.
  const std::vector<float> y1 = runMember({0, Direction::kForward, false}, {nan}, 1.0f);
  uint32_t bits;
  std::memcpy(&bits, y1.data(), sizeof bits);
  EXPECT_EQ(bits, payload);
  for (Direction d : {Direction::kForward, Direction::kInverse}) {
    // For two points both directions are the sum and the difference: 3 + 5 = 8 and 3 - 5 = -2.
    EXPECT_EQ(runMember({1, d, false}, {3.0f, 5.0f}, 1.0f), (std::vector<float>{8.0f, -2.0f}));
  }
  for (int order = 2; order <= 5; ++order) {
    SCOPED_TRACE(order);
    const size_t n = static_cast<size_t>(1) << order;
    std::vector<float> impulse(n, 0.0f), alt(n);
    impulse[0] = 1.0f;
    // The alternating signal has all its energy at half the sampling rate. Its only nonzero output
    // is X(n/2) = n, and Perm keeps that value in float 1.
    for (size_t i = 0; i < n; ++i) alt[i] = i % 2 == 0 ? 1.0f : -1.0f;
    const std::vector<float> yi = runMember({order, Direction::kForward, false}, impulse, 1.0f);
    const std::vector<float> ya = runMember({order, Direction::kForward, false}, alt, 1.0f);
    for (size_t i = 0; i < n; ++i) {
      // Perm: floats 0, 1 and every even float are real parts.
      EXPECT_EQ(yi[i], (i < 2 || i % 2 == 0) ? 1.0f : 0.0f) << i;
      EXPECT_EQ(ya[i], i == 1 ? static_cast<float>(n) : 0.0f) << i;
    }
  }
  std::vector<float> at1(8, 0.0f);
  at1[1] = 1.0f;
  // An impulse at sample 1 gives X(k) = exp(-2 pi i k / 8). X(1) lands in floats 2 and 3 with a
  // negative imaginary part, and X(2) = -i in floats 4 and 5, so a wrong sign of the exponent or a
  // swapped pair shows up here.
  const std::vector<float> y8 = runMember({3, Direction::kForward, false}, at1, 1.0f);
  EXPECT_EQ(y8[2], 0.70710677f);
  EXPECT_EQ(y8[3], -0.70710677f);
  EXPECT_EQ(y8[4], 0.0f);
  EXPECT_EQ(y8[5], -1.0f);
}

TEST(SmallRealKernels, PlacementsGiveTheSameBitsAndStayInTheirFloats) {
  for (const Member& m : allMembers()) {
    SCOPED_TRACE(nameOf(m));
    const size_t n = static_cast<size_t>(1) << m.order;
    const std::vector<float> x = ffttest::randomReal(n, 5 + m.order);
    const std::vector<float> base = runMember(m, x, 0.25f);
    EXPECT_TRUE(ffttest::sameElementBits(runMember(m, x, 0.25f, 0, 0, true), base)) << "in place";
    for (size_t off : {4u, 8u, 12u}) {
      // Source and destination take offsets 4 and 12, 8 and 8, and 12 and 4, so the two arrays are
      // both off a 16-byte boundary at the same time.
      EXPECT_TRUE(ffttest::sameElementBits(runMember(m, x, 0.25f, off, 16 - off), base)) << "offset " << off;
      EXPECT_TRUE(ffttest::sameElementBits(runMember(m, x, 0.25f, off, 0, true), base)) << "in place, offset " << off;
    }
    // Against an inaccessible page on either side: any access past the N
    // floats faults.
    for (nrxtest::PageSide side : {nrxtest::PageSide::kAfter, nrxtest::PageSide::kBefore}) {
      // The guard sentinels can only reveal stray writes; the inaccessible page catches stray
      // reads too, such as a full vector load at the end of a short array.
      nrxtest::PageGuarded<float> src(n, side), dst(n, side);
      std::memcpy(src.ptr(), x.data(), n * sizeof(float));
      const bool fwd = m.dir == Direction::kForward;
      if (m.scaled) {
        (fwd ? nrxs_rFFTfwd_scale_tab_32f : nrxs_rFFTinv_scale_tab_32f)[m.order](src.ptr(), dst.ptr(), 0.25f);
      } else {
        (fwd ? nrxs_rFFTfwd_tab_32f : nrxs_rFFTinv_tab_32f)[m.order](src.ptr(), dst.ptr());
      }
      EXPECT_TRUE(ffttest::sameElementBits(std::vector<float>(dst.ptr(), dst.ptr() + n), base));
    }
  }
}

TEST(SmallRealKernels, TheDispatchTablesHoldTheMembers) {
  using P = nrxsFftSmallReal_32f;
  using S = nrxsFftSmallRealScale_32f;
  // One and two points have the same transform in both directions, so the forward and inverse
  // tables share those two entries.
  const P fwd[6] = {nrxs_rFFT_1_32f,    nrxs_rFFT_2_32f,     nrxs_rFFTfwd_4_32f,
                    nrxs_rFFTfwd_8_32f, nrxs_rFFTfwd_16_32f, nrxs_rFFTfwd_32_32f};
  const P inv[6] = {nrxs_rFFT_1_32f,    nrxs_rFFT_2_32f,     nrxs_rFFTinv_4_32f,
                    nrxs_rFFTinv_8_32f, nrxs_rFFTinv_16_32f, nrxs_rFFTinv_32_32f};
  const S fwdS[6] = {nrxs_rFFT_1_scale_32f,    nrxs_rFFT_2_scale_32f,     nrxs_rFFTfwd_4_scale_32f,
                     nrxs_rFFTfwd_8_scale_32f, nrxs_rFFTfwd_16_scale_32f, nrxs_rFFTfwd_32_scale_32f};
  const S invS[6] = {nrxs_rFFT_1_scale_32f,    nrxs_rFFT_2_scale_32f,     nrxs_rFFTinv_4_scale_32f,
                     nrxs_rFFTinv_8_scale_32f, nrxs_rFFTinv_16_scale_32f, nrxs_rFFTinv_32_scale_32f};
  // A wrong entry of the right size could still pass a loose numeric check, so the pointers
  // themselves are compared.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(nrxs_rFFTfwd_tab_32f[i], fwd[i]) << i;
    EXPECT_EQ(nrxs_rFFTinv_tab_32f[i], inv[i]) << i;
    EXPECT_EQ(nrxs_rFFTfwd_scale_tab_32f[i], fwdS[i]) << i;
    EXPECT_EQ(nrxs_rFFTinv_scale_tab_32f[i], invS[i]) << i;
  }
}

// ---- Recombination ----------------------------------------------------------------

// The two recombination tables of a real order, built by the library's
// builders into 64-aligned memory.
struct RecTables {
  explicit RecTables(int order) {
    int sineOrder = 0;
    sine = ffttest::sineTableFor(order, &sineOrder);
    const size_t n = static_cast<size_t>(1) << order;
    // The 256 extra floats cover the alignment step below, at most 15 floats, and leave room for
    // the second table to start behind the first.
    storage.assign(n + 256, 0.0f);
    float* base = reinterpret_cast<float*>((reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t{63});
    real = base;
    // The first builder returns the place where the second table goes, so the two calls must stay
    // in this order.
    ccs = static_cast<float*>(nrxs_initTabTwdRealRec_32f(order, sine.data(), sineOrder, real));
    nrxs_initTabTwdCcsRec_32f(order, sine.data(), sineOrder, ccs);
  }
  std::vector<float> sine;
  std::vector<float> storage;
  // Both pointers lead into storage, so they hold only while this object lives and storage is not
  // resized.
  float* real;
  float* ccs;
};

// kReal is the forward step, from the half-length complex spectrum to that of the real signal, and
// works in place only. kCcs is the inverse step and can write to a separate destination.
enum class Rec { kReal, kCcs };

// One kernel call on guarded arrays at byte offsets; for CCS a separate
// destination unless inPlace. Element 0 of the destination is left as the
// destination held it.
std::vector<Cf> recombine(Rec r, const RecTables& t, const std::vector<Cf>& in, size_t offset = 0, bool inPlace = false,
                          int unused = 1, const std::vector<Cf>* dstInit = nullptr) {
  // This counts complex elements, half the length of the real signal, so t must have been built
  // for the order one above log2(n).
  const size_t n = in.size();
  GuardedBuffer<nrx32fc> src(n, offset), dst(n, offset);
  ffttest::fromCf(in, src.ptr());
  // Without dstInit the destination keeps the sentinel from GuardedBuffer, which is how a test can
  // tell that element 0 was not written.
  if (dstInit != nullptr) ffttest::fromCf(*dstInit, dst.ptr());
  std::vector<Cf> out;
  if (r == Rec::kReal) {
    nrxs_cRealRecombine_32f(src.ptr(), static_cast<int>(n), unused, t.real);
    out = ffttest::toCf(src.ptr(), n);
  } else if (inPlace) {
    nrxs_cCcsRecombine_32f(src.ptr(), src.ptr(), static_cast<int>(n), unused, t.ccs);
    out = ffttest::toCf(src.ptr(), n);
  } else {
    nrxs_cCcsRecombine_32f(src.ptr(), dst.ptr(), static_cast<int>(n), unused, t.ccs);
    out = ffttest::toCf(dst.ptr(), n);
    EXPECT_TRUE(ffttest::sameBits(ffttest::toCf(src.ptr(), n), in)) << "source changed";
  }
  EXPECT_TRUE(src.guardsIntact() && dst.guardsIntact());
  return out;
}

class Recombination : public ::testing::TestWithParam<int> {};

TEST_P(Recombination, MatchesTheModelAndLeavesElementZero) {
  const int order = GetParam();  // the real order; n = 2^(order - 1)
  const size_t n = static_cast<size_t>(1) << (order - 1);
  const RecTables t(order);
  const std::vector<Cf> z = fftoracle::randomSignal(n, 300 + order);
  for (Rec r : {Rec::kReal, Rec::kCcs}) {
    SCOPED_TRACE(r == Rec::kReal ? "real" : "ccs");
    const std::vector<Cf> y = recombine(r, t, z);
    std::vector<Cf> want;
    if (r == Rec::kReal) {
      want = z;
      // The model works in place as the kernel does, so element 0 of want stays that of z and the
      // full comparison below also checks that the kernel left it alone.
      fftmodel::realRecombine(&want, t.real);
    } else {
      // The destination's element 0 stays the sentinel the guarded buffer
      // filled in.
      want = fftmodel::ccsRecombine(z, std::vector<Cf>(n), t.ccs);
      // The model's element 0 comes from the empty destination it was given, not from the guarded
      // one. Copying y[0] takes that element out of the bit comparison, and the sentinel check
      // below covers it instead.
      want[0] = y[0];
      Cf sentinel;
      std::memset(&sentinel, nrxtest::GuardedBytes::kSentinel, sizeof sentinel);
      EXPECT_EQ(std::memcmp(&y[0], &sentinel, sizeof sentinel), 0) << "element 0 written";
    }
    EXPECT_TRUE(ffttest::sameBits(y, want));
    // Element 0 is not read: a NaN there changes nothing else, and the
    // kernel leaves it as it was.
    std::vector<Cf> poisoned = z;
    // A NaN or an infinity would spread through any sum it enters, so a kernel that read element 0
    // could not give the same bits elsewhere.
    poisoned[0] = {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    std::vector<Cf> yp = recombine(r, t, poisoned);
    if (r == Rec::kReal) {
      EXPECT_EQ(std::memcmp(&yp[0], &poisoned[0], sizeof(Cf)), 0);
    }
    // Element 0 differs by design for the real kernel, so it is made equal before the rest is
    // compared.
    yp[0] = y[0];
    EXPECT_TRUE(ffttest::sameBits(yp, y));
    // The third argument must have no influence; the other calls pass 1, and the extreme value
    // would upset any arithmetic done with it.
    for (int unused : {-1, 0, INT_MIN}) EXPECT_TRUE(ffttest::sameBits(recombine(r, t, z, 0, false, unused), y));
    for (size_t off : {8u, 4u, 12u}) EXPECT_TRUE(ffttest::sameBits(recombine(r, t, z, off), y)) << "offset " << off;
    if (r == Rec::kCcs) {
      std::vector<Cf> inPlace = recombine(r, t, z, 0, true);
      // In place, element 0 still holds the input z[0], while the separate destination held the
      // sentinel, so it is replaced before the comparison.
      inPlace[0] = y[0];
      EXPECT_TRUE(ffttest::sameBits(inPlace, y)) << "in place";
      std::vector<Cf> inPlaceOff = recombine(r, t, z, 8, true);
      inPlaceOff[0] = y[0];
      EXPECT_TRUE(ffttest::sameBits(inPlaceOff, y)) << "in place, offset 8";
    }
  }
}

// Z of x read as pairs and X of x, in double precision.
void spectra(const std::vector<float>& x, std::vector<std::complex<double>>* Z, std::vector<std::complex<double>>* X) {
  const size_t N = x.size(), n = N / 2;
  fftw_complex* zin = fftw_alloc_complex(n);
  fftw_complex* zout = fftw_alloc_complex(n);
  double* rin = fftw_alloc_real(N);
  // The real transform yields n + 1 values, but only the first n are handed back. A caller that
  // needs X(N/2) has to work it out from the signal.
  fftw_complex* rout = fftw_alloc_complex(n + 1);
  // Both plans are made before the inputs are filled, the order FFTW asks for, since planning may
  // overwrite the arrays in some modes.
  fftw_plan pz = fftw_plan_dft_1d(static_cast<int>(n), zin, zout, FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_plan pr = fftw_plan_dft_r2c_1d(static_cast<int>(N), rin, rout, FFTW_ESTIMATE);
  for (size_t m = 0; m < n; ++m) {
    zin[m][0] = x[2 * m];
    zin[m][1] = x[2 * m + 1];
  }
  for (size_t i = 0; i < N; ++i) rin[i] = x[i];
  fftw_execute(pz);
  fftw_execute(pr);
  Z->resize(n);
  X->resize(n);
  for (size_t k = 0; k < n; ++k) {
    (*Z)[k] = {zout[k][0], zout[k][1]};
    (*X)[k] = {rout[k][0], rout[k][1]};
  }
  fftw_destroy_plan(pz);
  fftw_destroy_plan(pr);
  fftw_free(zin);
  fftw_free(zout);
  fftw_free(rin);
  fftw_free(rout);
}

std::vector<Cf> rounded(const std::vector<std::complex<double>>& v) {
  std::vector<Cf> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = {static_cast<float>(v[i].real()), static_cast<float>(v[i].imag())};
  return out;
}

double rmsRelative(const std::vector<Cf>& y, const std::vector<std::complex<double>>& ref) {
  double e = 0, r = 0;
  // Element 0 is skipped because the recombination kernels leave it to their caller and it would
  // swamp the error with an unrelated value.
  for (size_t k = 1; k < y.size(); ++k) {
    e += std::norm(std::complex<double>(y[k].re, y[k].im) - ref[k]);
    r += std::norm(ref[k]);
  }
  return std::sqrt(e / r);
}

TEST_P(Recombination, TurnsOneSpectrumIntoTheOther) {
  const int order = GetParam();
  const size_t N = static_cast<size_t>(1) << order, n = N / 2;
  const RecTables t(order);
  const std::vector<float> x = ffttest::randomReal(N, 900 + order);
  std::vector<std::complex<double>> Z, X;
  spectra(x, &Z, &X);
  // Forward: with element 0 set by the driver's rule, X(1..n-1).
  std::vector<Cf> z = rounded(Z);
  // X(0) and X(N/2) are both real and share element 0: Z(0) = (3, 1) becomes (4, 2). The braces
  // are evaluated in full before the assignment, so both use the old values.
  z[0] = {z[0].re + z[0].im, z[0].re - z[0].im};
  const std::vector<Cf> y = recombine(Rec::kReal, t, z);
  // 2^-24 is the largest relative rounding error of one float operation. The bound allows four of
  // them, about 2.4e-7, and part of that goes to rounding the input to float.
  EXPECT_LE(rmsRelative(y, X), 4 * std::ldexp(1.0, -24));
  // Inverse: 2 Z(1..n-1) from X.
  const std::vector<Cf> twiceZ = recombine(Rec::kCcs, t, rounded(X));
  // The kernel leaves out the halving, so its output is compared with twice the spectrum.
  std::vector<std::complex<double>> want(n);
  for (size_t k = 0; k < n; ++k) want[k] = 2.0 * Z[k];
  EXPECT_LE(rmsRelative(twiceZ, want), 4 * std::ldexp(1.0, -24));
  // Element k is combined with element n - k, so at n = 16 element 8 is its own partner. What
  // remains for it is a change of sign, which is exact, hence the equality without a tolerance.
  if (n == 16) {
    // Element 8 ends as conj(Z(8)).
    EXPECT_EQ(y[8].re, z[8].re);
    EXPECT_EQ(y[8].im, -z[8].im);
  }
}

// n = 16 to 2^18 in the table form, 2^19 in the coarse and fine form.
INSTANTIATE_TEST_SUITE_P(Orders, Recombination, ::testing::Values(5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 19, 20));

TEST(RecombinationEndToEnd, InverseThenComplexInverseGivesNTimesTheSignal) {
  for (int order : {5, 8, 12}) {
    const size_t N = static_cast<size_t>(1) << order, n = N / 2;
    const RecTables t(order);
    const std::vector<float> x = ffttest::randomReal(N, 40 + order);
    std::vector<std::complex<double>> Z, X;
    spectra(x, &Z, &X);
    std::vector<Cf> Xf = rounded(X);
    // Element 0 of y holds only the sentinel at this point and must be set before the complex
    // inverse reads it.
    std::vector<Cf> y = recombine(Rec::kCcs, t, Xf);
    // 2 Z(0) from X(0) and X(N/2), the alternating sum.
    const float x0 = Xf[0].re;
    double xn2 = 0;
    for (size_t i = 0; i < N; ++i) xn2 += (i % 2 == 0 ? 1.0 : -1.0) * x[i];
    // This undoes the packing of the forward step up to the factor 2: X(0) = 4 and X(N/2) = 2 give
    // (6, 2), which is twice (3, 1).
    y[0] = {x0 + static_cast<float>(xn2), x0 - static_cast<float>(xn2)};
    // The complex transform has half the length, hence the order one lower. Without scaling it
    // contributes a factor n, and the recombination a factor 2, which together make the N expected
    // below.
    const ffttest::BuiltContext ctx(ffttest::Type::kComplex, order - 1, nrxFftNoScale);
    std::vector<nrx32fc> io(n);
    ffttest::fromCf(y, io.data());
    int bufSize = 0;
    ASSERT_EQ(nrxsFFTGetBufSize_C_32fc(ctx.complex(), &bufSize), nrxStatusOk);
    // The extra byte keeps the vector non-empty, and data() usable, even if the reported size is
    // 0.
    std::vector<uint8_t> buf(static_cast<size_t>(bufSize) + 1);
    ASSERT_EQ(nrxsFFTInv_CToC_32fc_I(io.data(), ctx.complex(), buf.data()), nrxStatusOk);
    for (size_t m = 0; m < n; ++m) {
      // Even samples come back as real parts and odd ones as imaginary parts, the same pairing
      // spectra uses. The tolerance grows with N because the values do.
      EXPECT_NEAR(io[m].re, N * x[2 * m], 1e-5 * N) << m;
      EXPECT_NEAR(io[m].im, N * x[2 * m + 1], 1e-5 * N) << m;
    }
  }
}

}  // namespace
