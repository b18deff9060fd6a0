// The products of packed spectra against the scalar formulas (float and
// double, contraction off) and an int64_t reference of the 16-bit forms
// with floor scaling and saturation, over lengths, placements, aliasing
// and scale factors, with the layout's edge cases.
#include <gtest/gtest.h>
#include <nrx.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "primitives/fft/FftMulPack.h"
#include "tests/primitives/fft/FftTestUtil.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace {

using nrxtest::GuardedBuffer;

// The layouts differ only for even lengths, which have two real terms: kPack keeps them at the two
// ends, kPerm keeps both at the front.
enum class Layout { kPack, kPerm };

// Where the real terms and the pairs of a packed vector lie.
struct Parts {
  std::vector<size_t> reals;
  // Index of the first pair's real part; pair k occupies first + 2k and first + 2k + 1.
  size_t first;
  size_t pairs;
};

// For length 6, kPack has reals 0 and 5 with pairs at 1 and 3, while kPerm has reals 0 and 1 with
// pairs at 2 and 4. For length 5, both have real 0 and pairs at 1 and 3. len must be at least 1,
// since len - 1 and len - 2 are unsigned and would wrap at 0.
Parts partsOf(Layout l, size_t len) {
  if (len % 2 == 1) return {{0}, 1, (len - 1) / 2};
  if (l == Layout::kPack) return {{0, len - 1}, 1, (len - 2) / 2};
  return {{0, 1}, 2, (len - 2) / 2};
}

// ---- References ---------------------------------------------------------------------

template <typename T>
std::vector<T> floatRef(Layout l, const std::vector<T>& a, const std::vector<T>& b, bool conj) {
  const Parts p = partsOf(l, a.size());
  std::vector<T> out(a.size());
  for (size_t i : p.reals) out[i] = a[i] * b[i];
  for (size_t k = 0; k < p.pairs; ++k) {
    const size_t i = p.first + 2 * k;
    // All four parts are read first and each product gets its own rounding to T before the sum. A
    // fused multiply-add would skip one of those roundings and could change the last bit, which
    // the comparisons would report.
    const T ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
    // The conjugated operand is the second: this is a * conj(b), whose imaginary part is ai * br -
    // ar * bi. Swapping a and b would negate that part.
    if (conj) {
      const T r1 = ar * br, r2 = ai * bi, i1 = ai * br, i2 = ar * bi;
      out[i] = r1 + r2;
      out[i + 1] = i1 - i2;
    } else {
      const T r1 = ar * br, r2 = ai * bi, i1 = ar * bi, i2 = ai * br;
      out[i] = r1 - r2;
      out[i + 1] = i1 + i2;
    }
  }
  return out;
}

// floor(x 2^-sf) for sf > 0, x 2^-sf for sf <= 0, saturated.
int16_t scaleRef(int64_t x, int sf) {
  int64_t v;
  if (sf > 0) {
    // The values passed here stay below 2^31 in magnitude, so from a shift of 31 on the floor is
    // already 0 or -1. Capping at 40 therefore changes no result and keeps the shift within the
    // width of int64_t.
    const int64_t d = int64_t{1} << (sf < 40 ? sf : 40);
    v = x / d;
    // C++ division truncates toward zero, so an inexact negative quotient needs one step down: -3
    // with sf = 1 divides to -1 and becomes -2.
    if (x % d != 0 && x < 0) --v;
  } else {
    // Widened before the negation, because -INT_MIN does not fit in an int.
    const int64_t k = -static_cast<int64_t>(sf);
    // A nonzero x is at or beyond a 16-bit limit once multiplied by 2^15, so the cap at 24 leaves
    // the saturated result alone, and a 31-bit x times 2^24 still fits in int64_t.
    v = x * (int64_t{1} << (k < 24 ? k : 24));
  }
  return static_cast<int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// Works like floatRef on exact integers: nothing is rounded until scaleRef, except that the
// imaginary sum is first limited to 32 bits.
std::vector<int16_t> intRef(Layout l, const std::vector<int16_t>& a, const std::vector<int16_t>& b, int sf) {
  const Parts p = partsOf(l, a.size());
  std::vector<int16_t> out(a.size());
  for (size_t i : p.reals) out[i] = scaleRef(int64_t{a[i]} * b[i], sf);
  for (size_t k = 0; k < p.pairs; ++k) {
    const size_t i = p.first + 2 * k;
    const int64_t ar = a[i], ai = a[i + 1], br = b[i], bi = b[i + 1];
    int64_t im = ar * bi + ai * br;
    // Only four parts of -32768 reach this limit, with 2^30 + 2^30 = 2^31. The lower side needs no
    // clamp, as the smallest sum is -2 * 32768 * 32767, and the real part's difference always fits
    // in 32 bits.
    if (im > INT32_MAX) im = INT32_MAX;
    out[i] = scaleRef(ar * br - ai * bi, sf);
    out[i + 1] = scaleRef(im, sf);
  }
  return out;
}

// ---- The forms ------------------------------------------------------------------------

// A form writes pDst from (first, second) operands; the in-place forms take
// the second as their pSrcDst.
template <typename T>
struct FloatForm {
  // Shown in failure traces, but its first letter also matters: tests that take only the nrxs
  // functions skip names beginning with 'o'.
  std::string name;
  Layout layout;
  bool conj;
  // Tells which pointer may be called: two when true, three when false. The other one is null in
  // the tables.
  bool inPlace;
  nrxStatus (*three)(const T*, const T*, T*, int);
  nrxStatus (*two)(const T*, T*, int);
};

// These adapters have exactly the signature that the three pointer of FloatForm needs, so the
// conjugate product with a separate destination can sit in the same table.
nrxStatus packConj32(const float* a, const float* b, float* d, int len) { return ownsMulPackConj_32f(a, b, d, len); }
nrxStatus packConj64(const double* a, const double* b, double* d, int len) { return ownsMulPackConj_64f(a, b, d, len); }

// Only the float and double specializations below are defined; another element type would fail to
// link.
template <typename T>
std::vector<FloatForm<T>> floatForms();

template <>
std::vector<FloatForm<float>> floatForms() {
  // The order matters: LayoutsSplitAsDefined picks entry 0 as the Pack form and entry 2 as the
  // Perm form.
  return {{"MulPack_32f", Layout::kPack, false, false, nrxsMulPack_32f, nullptr},
          {"MulPack_32f_I", Layout::kPack, false, true, nullptr, nrxsMulPack_32f_I},
          {"MulPerm_32f", Layout::kPerm, false, false, nrxsMulPerm_32f, nullptr},
          {"MulPerm_32f_I", Layout::kPerm, false, true, nullptr, nrxsMulPerm_32f_I},
          {"MulPackConj_32f_I", Layout::kPack, true, true, nullptr, nrxsMulPackConj_32f_I},
          {"ownsMulPackConj_32f", Layout::kPack, true, false, packConj32, nullptr}};
}
template <>
std::vector<FloatForm<double>> floatForms() {
  return {{"MulPack_64f", Layout::kPack, false, false, nrxsMulPack_64f, nullptr},
          {"MulPack_64f_I", Layout::kPack, false, true, nullptr, nrxsMulPack_64f_I},
          {"MulPerm_64f", Layout::kPerm, false, false, nrxsMulPerm_64f, nullptr},
          {"MulPerm_64f_I", Layout::kPerm, false, true, nullptr, nrxsMulPerm_64f_I},
          {"MulPackConj_64f_I", Layout::kPack, true, true, nullptr, nrxsMulPackConj_64f_I},
          {"ownsMulPackConj_64f", Layout::kPack, true, false, packConj64, nullptr}};
}

// The same length and seed give the same vector again within one standard library, so a failing
// case can be repeated. Callers pass different seeds for the two operands.
template <typename T>
std::vector<T> randomVector(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<T> dist(-8, 8);
  std::vector<T> v(n);
  for (T& x : v) x = dist(gen);
  return v;
}

// One call on guarded arrays at byte offsets.
template <typename T>
std::vector<T> runFloat(const FloatForm<T>& f, const std::vector<T>& a, const std::vector<T>& b, size_t offA = 0,
                        size_t offB = 0, size_t offD = 0) {
  const size_t n = a.size();
  // All three arrays exist for the in-place forms too, so that the unused pd can be checked for
  // stray writes. The offsets are in bytes and must keep T at its natural alignment.
  GuardedBuffer<T> pa(n, offA), pb(n, offB), pd(n, offD);
  std::memcpy(pa.ptr(), a.data(), n * sizeof(T));
  std::memcpy(pb.ptr(), b.data(), n * sizeof(T));
  std::vector<T> out(n);
  if (f.inPlace) {
    // EXPECT is needed in this helper: the ASSERT macros leave with a plain return, which does not
    // compile in a function that returns a vector.
    EXPECT_EQ(f.two(pa.ptr(), pb.ptr(), static_cast<int>(n)), nrxStatusOk);
    std::memcpy(out.data(), pb.ptr(), n * sizeof(T));
    EXPECT_TRUE(pd.untouched());
  } else {
    EXPECT_EQ(f.three(pa.ptr(), pb.ptr(), pd.ptr(), static_cast<int>(n)), nrxStatusOk);
    std::memcpy(out.data(), pd.ptr(), n * sizeof(T));
    // The second operand must survive only here; for an in-place form it is the destination.
    EXPECT_EQ(std::memcmp(pb.ptr(), b.data(), n * sizeof(T)), 0);
  }
  EXPECT_EQ(std::memcmp(pa.ptr(), a.data(), n * sizeof(T)), 0);
  EXPECT_TRUE(pa.guardsIntact() && pb.guardsIntact() && pd.guardsIntact());
  return out;
}

template <typename T>
void checkFloatForms() {
  // Every element at its natural alignment, on and off 16-byte boundaries.
  const std::vector<size_t> offsets = sizeof(T) == 4 ? std::vector<size_t>{0, 4, 8, 12} : std::vector<size_t>{0, 8};
  for (const FloatForm<T>& f : floatForms<T>()) {
    SCOPED_TRACE(f.name);
    // Lengths 1 and 2 hold only real terms, 3 is the first with a pair, and 24 has eleven pairs,
    // so both parities and many remainders of a block loop are met.
    for (size_t n = 1; n <= 24; ++n) {
      const std::vector<T> a = randomVector<T>(n, static_cast<uint32_t>(n)),
                           b = randomVector<T>(n, static_cast<uint32_t>(100 + n));
      const std::vector<T> want = floatRef(f.layout, a, b, f.conj);
      for (size_t offA : offsets) {
        for (size_t offB : offsets) {
          // The destination offset follows from the other two and so varies without a third loop:
          // offsets 12 and 8 put it at 4. Sums of multiples of the element size keep it aligned.
          ASSERT_TRUE(ffttest::sameElementBits(runFloat(f, a, b, offA, offB, (offA + offB) % 16), want))
              << "len " << n << " offsets " << offA << " " << offB;
        }
      }
    }
    // A long even length, with two real terms and 2047 pairs, at the default offsets.
    const std::vector<T> a = randomVector<T>(4096, 1), b = randomVector<T>(4096, 2);
    EXPECT_TRUE(ffttest::sameElementBits(runFloat(f, a, b), floatRef(f.layout, a, b, f.conj)));
  }
}

TEST(PackedProducts, FloatFormsEqualTheScalarFormulas) {
  checkFloatForms<float>();
  checkFloatForms<double>();
}

struct IntForm {
  std::string name;
  Layout layout;
  bool inPlace;
  // The two trailing ints are the length and then the scale factor.
  nrxStatus (*three)(const int16_t*, const int16_t*, int16_t*, int, int);
  nrxStatus (*two)(const int16_t*, int16_t*, int, int);
};

// SixteenBitEdgeCases takes entry 0 as the separate-destination Pack form, so that entry must stay
// first.
const IntForm kIntForms[] = {{"MulPack_16s_Sfs", Layout::kPack, false, nrxsMulPack_16s_Sfs, nullptr},
                             {"MulPack_16s_ISfs", Layout::kPack, true, nullptr, nrxsMulPack_16s_ISfs},
                             {"MulPerm_16s_Sfs", Layout::kPerm, false, nrxsMulPerm_16s_Sfs, nullptr},
                             {"MulPerm_16s_ISfs", Layout::kPerm, true, nullptr, nrxsMulPerm_16s_ISfs}};

std::vector<int16_t> runInt(const IntForm& f, const std::vector<int16_t>& a, const std::vector<int16_t>& b, int sf,
                            size_t offA = 0, size_t offB = 0) {
  const size_t n = a.size();
  // The destination sits two bytes further than the first source, so those two never share an
  // offset: offA = 6 gives 8.
  GuardedBuffer<int16_t> pa(n, offA), pb(n, offB), pd(n, offA + 2);
  std::memcpy(pa.ptr(), a.data(), n * 2);
  std::memcpy(pb.ptr(), b.data(), n * 2);
  std::vector<int16_t> out(n);
  if (f.inPlace) {
    EXPECT_EQ(f.two(pa.ptr(), pb.ptr(), static_cast<int>(n), sf), nrxStatusOk);
    std::memcpy(out.data(), pb.ptr(), n * 2);
  } else {
    EXPECT_EQ(f.three(pa.ptr(), pb.ptr(), pd.ptr(), static_cast<int>(n), sf), nrxStatusOk);
    std::memcpy(out.data(), pd.ptr(), n * 2);
  }
  EXPECT_TRUE(pa.guardsIntact() && pb.guardsIntact() && pd.guardsIntact());
  return out;
}

std::vector<int16_t> randomInts(size_t n, uint32_t seed) {
  std::mt19937 gen(seed);
  const int16_t extremes[] = {-32768, 32767, -32767, 0, -1, 1, -3, 3};
  std::vector<int16_t> v(n);
  // About one value in three comes from the extremes, which makes saturation and sums near 2^31
  // frequent. The others cover the whole 16-bit range, with 0xFFFF becoming -1.
  for (int16_t& x : v) x = gen() % 3 == 0 ? extremes[gen() % 8] : static_cast<int16_t>(gen() & 0xFFFF);
  return v;
}

TEST(PackedProducts, SixteenBitFormsEqualTheIntegerReference) {
  std::vector<int> factors;
  for (int sf = -16; sf <= 31; ++sf) factors.push_back(sf);
  // Factors outside the continuous run, out to both ends of int. INT_MIN matters because its
  // negation overflows, and the large positive ones because they exceed the width of a 32-bit
  // shift.
  for (int sf : {-17, -100, INT_MIN, 32, 100, INT_MAX}) factors.push_back(sf);
  for (const IntForm& f : kIntForms) {
    SCOPED_TRACE(f.name);
    for (size_t n : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u, 19u, 20u, 257u}) {
      const std::vector<int16_t> a = randomInts(n, static_cast<uint32_t>(n)),
                                 b = randomInts(n, static_cast<uint32_t>(50 + n));
      for (int sf : factors) {
        const std::vector<int16_t> want = intRef(f.layout, a, b, sf);
        for (size_t off : {0u, 2u, 6u}) {
          // The two source offsets move against each other: 0 with 12, 2 with 10, 6 with 6.
          const std::vector<int16_t> got = runInt(f, a, b, sf, off, 12 - off);
          for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(got[i], want[i]) << "len " << n << " factor " << sf << " offset " << off << " element " << i;
          }
        }
      }
    }
  }
  // All four parts -32768 and every value extreme at once.
  for (const IntForm& f : kIntForms) {
    // An odd length gives one real term and ten pairs, each with an imaginary sum of 2^31.
    const std::vector<int16_t> m(21, -32768);
    for (int sf : factors) ASSERT_EQ(runInt(f, m, m, sf), intRef(f.layout, m, m, sf)) << f.name << " " << sf;
  }
}

TEST(PackedProducts, SixteenBitEdgeCases) {
  const IntForm& pack = kIntForms[0];
  // Length 2 has two real terms and no pair, so each result is 2^30 scaled: shifting by 15 gives
  // 32768, one too many for 16 bits, and by 16 gives 16384.
  const std::vector<int16_t> m2 = {-32768, -32768};
  EXPECT_EQ(runInt(pack, m2, m2, 0), (std::vector<int16_t>{32767, 32767}));
  EXPECT_EQ(runInt(pack, m2, m2, 15), (std::vector<int16_t>{32767, 32767}));
  EXPECT_EQ(runInt(pack, m2, m2, 16), (std::vector<int16_t>{16384, 16384}));
  // A pair of four -32768 parts: real part 0, imaginary 2^31 saturated.
  const std::vector<int16_t> m3 = {1, -32768, -32768};
  for (int sf : {-16, -1, 0, 1, 16}) {
    const std::vector<int16_t> y = runInt(pack, m3, m3, sf);
    EXPECT_EQ(y[1], 0) << sf;
    EXPECT_EQ(y[2], 32767) << sf;
  }
  // This factor makes the 32-bit clamp visible: 2^31 - 1 shifted by 17 gives 16383, where an
  // unclamped 2^31 would give 16384.
  EXPECT_EQ(runInt(pack, m3, m3, 17)[2], 16383);
  // The real part's products cancel to exactly 0; a difference one too low would floor to -1 here.
  EXPECT_EQ(runInt(pack, m3, m3, 31)[1], 0);
  // Floor, not rounding: a pair (1, 0) times (-3, 0) is -3.
  const std::vector<int16_t> a = {1, 1, 0}, b = {-1, -3, 0};
  // Element 0 is -1 / 2 and element 1 is -3 / 2, floored to -1 and -2; truncation would give 0 and
  // -1.
  EXPECT_EQ(runInt(pack, a, b, 1), (std::vector<int16_t>{-1, -2, 0}));
  // Under floor, -1 stays -1 for every positive factor, even one wider than the sum itself.
  for (int sf : {1, 2, 17, 31, 32, INT_MAX}) EXPECT_EQ(runInt(pack, a, b, sf)[0], -1) << sf;
  // Negative factors saturate.
  EXPECT_EQ(runInt(pack, {100}, {200}, -1), (std::vector<int16_t>{32767}));
  const std::vector<int16_t> three = {0, 3, 0}, one = {0, 1, 0};
  // 3 * 2^16 is far above 32767 and saturates, while the zero elements must stay zero whatever the
  // factor.
  EXPECT_EQ(runInt(pack, three, one, -16), (std::vector<int16_t>{0, 32767, 0}));
  EXPECT_EQ(runInt(pack, three, one, INT_MIN), (std::vector<int16_t>{0, 32767, 0}));
}

TEST(PackedProducts, LayoutsSplitAsDefined) {
  // The forms are copied out, since floatForms returns a temporary vector and a reference into it
  // would dangle.
  const FloatForm<float> pack = floatForms<float>()[0], perm = floatForms<float>()[2];
  const std::vector<float> a2 = {2, 3}, b2 = {5, 7};
  EXPECT_EQ(runFloat(pack, a2, b2), (std::vector<float>{10, 21}));
  EXPECT_EQ(runFloat(perm, a2, b2), (std::vector<float>{10, 21}));
  // len 4: Pack takes elements 0 and 3 as reals, Perm 0 and 1.
  const std::vector<float> a4 = {1, 2, 3, 4}, b4 = {5, 6, 7, 8};
  // Small integers are exact in float, so plain equality is enough: the pair (2, 3) times (6, 7)
  // gives -9 and 32, and the last element is 4 * 8.
  EXPECT_EQ(runFloat(pack, a4, b4), (std::vector<float>{5, 2 * 6 - 3 * 7, 2 * 7 + 3 * 6, 32}));
  EXPECT_EQ(runFloat(perm, a4, b4), (std::vector<float>{5, 12, 3 * 7 - 4 * 8, 3 * 8 + 4 * 7}));
  const std::vector<float> a7 = randomVector<float>(7, 3), b7 = randomVector<float>(7, 4);
  // An odd length has one real term in both layouts, so the two functions must agree bit for bit.
  EXPECT_TRUE(ffttest::sameElementBits(runFloat(pack, a7, b7), runFloat(perm, a7, b7)));
  // len 1: element 0 alone.
  EXPECT_EQ(runFloat(perm, std::vector<float>{3}, std::vector<float>{-2}), std::vector<float>{-6});
  // (1 + 2i)(3 - 4i) = 11 + 2i.
  std::vector<float> dst = {1, 3, 4};
  const std::vector<float> src = {1, 1, 2};
  // At entry src holds 1 + 2i and dst holds 3 + 4i; the sign change falls on the operand that is
  // overwritten.
  ASSERT_EQ(nrxsMulPackConj_32f_I(src.data(), dst.data(), 3), nrxStatusOk);
  EXPECT_EQ(dst, (std::vector<float>{1, 11, 2}));
}

TEST(PackedProducts, ADestinationOnASourceGivesTheSeparateResult) {
  for (const FloatForm<float>& f : floatForms<float>()) {
    // In-place forms have a null three pointer, so this skip is also what makes the calls below
    // valid.
    if (f.inPlace || f.name[0] == 'o') continue;
    SCOPED_TRACE(f.name);
    for (int n : {7, 10, 64}) {
      const std::vector<float> a = randomVector<float>(n, 5), b = randomVector<float>(n, 6);
      // Passing false for conj is right because the forms left after the skip are all plain
      // products.
      const std::vector<float> want = floatRef(f.layout, a, b, false);
      std::vector<float> x = a, y = b;
      ASSERT_EQ(f.three(x.data(), y.data(), x.data(), n), nrxStatusOk);
      EXPECT_TRUE(ffttest::sameElementBits(x, want)) << "on the first";
      // The first call overwrote x, so it is reset; y was only a source there and still holds b.
      x = a;
      ASSERT_EQ(f.three(x.data(), y.data(), y.data(), n), nrxStatusOk);
      EXPECT_TRUE(ffttest::sameElementBits(y, want)) << "on the second";
      x = a;
      // With all three pointers equal, a pair's real result must not be stored before its
      // imaginary part has used the old real value.
      ASSERT_EQ(f.three(x.data(), x.data(), x.data(), n), nrxStatusOk);
      EXPECT_TRUE(ffttest::sameElementBits(x, floatRef(f.layout, a, a, false))) << "squared";
    }
  }
  for (const FloatForm<double>& f : floatForms<double>()) {
    if (f.inPlace || f.name[0] == 'o') continue;
    const std::vector<double> a = randomVector<double>(9, 5), b = randomVector<double>(9, 6);
    std::vector<double> x = a, y = b;
    ASSERT_EQ(f.three(x.data(), y.data(), y.data(), 9), nrxStatusOk);
    EXPECT_TRUE(ffttest::sameElementBits(y, floatRef(f.layout, a, b, false))) << f.name;
    // x was only a source in the call above, so it still holds a.
    ASSERT_EQ(f.three(x.data(), x.data(), x.data(), 9), nrxStatusOk);
    EXPECT_TRUE(ffttest::sameElementBits(x, floatRef(f.layout, a, a, false))) << f.name;
  }
  // A null destination equal to a null source is handed over, and refused.
  EXPECT_EQ(nrxsMulPack_32f(nullptr, nullptr, nullptr, 4), nrxStatusNullPointer);
  // v merely supplies a non-null address. With length 0 both errors apply, and the null pointer is
  // the one expected.
  float v[4] = {};
  EXPECT_EQ(nrxsMulPerm_64f(nullptr, reinterpret_cast<double*>(v), nullptr, 0), nrxStatusNullPointer);
}

TEST(PackedProducts, StatusesComeBeforeAnyWrite) {
  // Eight doubles are aligned for the narrower types as well and hold more than the four elements
  // used at most below, so one set of buffers serves all the forms.
  GuardedBuffer<double> a(8, 0), b(8, 0), d(8, 0);
  auto* fa = reinterpret_cast<float*>(a.ptr());
  auto* fb = reinterpret_cast<float*>(b.ptr());
  auto* fd = reinterpret_cast<float*>(d.ptr());
  auto* ia = reinterpret_cast<int16_t*>(a.ptr());
  auto* ib = reinterpret_cast<int16_t*>(b.ptr());
  auto* id = reinterpret_cast<int16_t*>(d.ptr());
  for (int len : {0, -1, INT_MIN}) {
    for (const FloatForm<float>& f : floatForms<float>()) {
      if (f.name[0] == 'o') continue;
      // The in-place forms get d as their operand too, so the single check at the end covers the
      // destination of both kinds.
      EXPECT_EQ(f.inPlace ? f.two(fa, fd, len) : f.three(fa, fb, fd, len), nrxStatusBadLength) << f.name;
    }
    for (const FloatForm<double>& f : floatForms<double>()) {
      if (f.name[0] == 'o') continue;
      EXPECT_EQ(f.inPlace ? f.two(a.ptr(), d.ptr(), len) : f.three(a.ptr(), b.ptr(), d.ptr(), len), nrxStatusBadLength)
          << f.name;
    }
    for (const IntForm& f : kIntForms) {
      EXPECT_EQ(f.inPlace ? f.two(ia, id, len, 0) : f.three(ia, ib, id, len, 0), nrxStatusBadLength) << f.name;
    }
  }
  // Length 0 is wrong by itself, so it shows that the null check takes precedence; with length 4
  // the null pointer is the only error.
  for (int len : {0, 4}) {
    for (const FloatForm<float>& f : floatForms<float>()) {
      if (f.name[0] == 'o') continue;
      if (f.inPlace) {
        EXPECT_EQ(f.two(nullptr, fd, len), nrxStatusNullPointer) << f.name;
        EXPECT_EQ(f.two(fa, nullptr, len), nrxStatusNullPointer) << f.name;
      } else {
        EXPECT_EQ(f.three(nullptr, fb, fd, len), nrxStatusNullPointer) << f.name;
        EXPECT_EQ(f.three(fa, nullptr, fd, len), nrxStatusNullPointer) << f.name;
        EXPECT_EQ(f.three(fa, fb, nullptr, len), nrxStatusNullPointer) << f.name;
      }
    }
    for (const IntForm& f : kIntForms) {
      if (f.inPlace) {
        EXPECT_EQ(f.two(nullptr, id, len, 0), nrxStatusNullPointer) << f.name;
        EXPECT_EQ(f.two(ia, nullptr, len, 0), nrxStatusNullPointer) << f.name;
      } else {
        EXPECT_EQ(f.three(nullptr, ib, id, len, 0), nrxStatusNullPointer) << f.name;
        EXPECT_EQ(f.three(ia, ib, nullptr, len, 0), nrxStatusNullPointer) << f.name;
      }
    }
  }
  EXPECT_TRUE(d.untouched());
}

TEST(PackedProducts, KernelsWriteNothingForCountZeroAndLeaveTheControlState) {
  // The buffers use the widest element type, so casting them to the narrower complex types keeps
  // the alignment sufficient.
  GuardedBuffer<nrx64fc> a(4, 0), b(4, 0), d(4, 0);
  const nrxtest::FpEnvGuard guard;
  ownps_Mpy3_32fc(reinterpret_cast<nrx32fc*>(a.ptr()), reinterpret_cast<nrx32fc*>(b.ptr()),
                  reinterpret_cast<nrx32fc*>(d.ptr()), 0);
  ownps_Mpy2_32fc(reinterpret_cast<nrx32fc*>(a.ptr()), reinterpret_cast<nrx32fc*>(d.ptr()), 0);
  ownps_Mpy3_64fc(a.ptr(), b.ptr(), d.ptr(), 0);
  ownps_Mpy2_64fc(a.ptr(), d.ptr(), 0);
  // The scale factors 3 and -3 take both shift directions with a count of zero.
  ownps_Mpy3_16sc(reinterpret_cast<nrx16sc*>(a.ptr()), reinterpret_cast<nrx16sc*>(b.ptr()),
                  reinterpret_cast<nrx16sc*>(d.ptr()), 0, 3);
  ownps_Mpy2_16sc(reinterpret_cast<nrx16sc*>(a.ptr()), reinterpret_cast<nrx16sc*>(d.ptr()), 0, -3);
  EXPECT_TRUE(d.untouched());
  const std::vector<float> x = randomVector<float>(33, 1), y = randomVector<float>(33, 2);
  // The results are dropped, since only the control state matters here, though runFloat still
  // checks status and guards. Length 33 gives one real term and sixteen pairs.
  for (const FloatForm<float>& f : floatForms<float>()) runFloat(f, x, y, 4, 8, 12);
  // Inexact products raise sticky exception flags, so the check is made with kMaySet.
  EXPECT_TRUE(guard.check(nrxtest::StickyFlags::kMaySet));
  // The constant table, vector by vector.
  const uint32_t want[4] = {0xFFFF0000u, 0x0000FFFFu, 0x80008000u, 0x80000000u};
  for (int v = 0; v < 4; ++v) {
    // Row v is four equal 32-bit lanes at indices 4v to 4v + 3.
    for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(ownps_Mpy16scConsts[4 * v + lane], want[v]) << v;
  }
}

}  // namespace
