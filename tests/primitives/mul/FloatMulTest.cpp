// Products of float, double, complex float and complex double vectors,
// against the processor's own scalar instructions run under the same MXCSR.
#include <gtest/gtest.h>

#include <nrx.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/primitives/mul/MulTestUtil.h"
#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/FpEnv.h"
#include "tests/support/primitives/Lengths.h"
#include "tests/support/primitives/PageGuard.h"
#include "tests/support/primitives/SseOracle.h"

namespace {

using multest::bitsToDouble;
using multest::bitsToFloat;
using multest::randomElements;
using multest::Vec;
using nrxtest::PageSide;

// Runs every multiplication form of four element types against scalar SSE products computed under
// the same MXCSR. A table per type supplies function pointers, lengths and a constant, so the
// typed tests share one body; most of them pass random vectors to formsMatch, which works out the
// references, calls each form on fresh copies and returns the first mismatch. The complex tests
// then pin down the formula and its special values, and the last group covers constants 1, 0 and
// NaN. The tests set the mode before they compute references, because both sides read it.
float product(float a, float b) { return nrxtest::sseMul(a, b); }
double product(double a, double b) { return nrxtest::sseMul(a, b); }
nrx32fc product(nrx32fc a, nrx32fc b) { return nrxtest::sseComplexMul(a, b); }
nrx64fc product(nrx64fc a, nrx64fc b) { return nrxtest::sseComplexMul(a, b); }

// The four forms of one element type, and the lengths where its kernels
// change path.
template <typename T>
struct Forms {
  const char* name;
  // The argument order differs between the forms: the in-place ones take the vector they overwrite
  // just before the length, and mulCI takes the constant first.
  nrxStatus (*mul)(const T*, const T*, T*, int);
  nrxStatus (*mulI)(const T*, T*, int);
  nrxStatus (*mulC)(const T*, T, T*, int);
  nrxStatus (*mulCI)(T, T*, int);
  // Short lengths and those around the switch from one element at a time
  // to blocks.
  std::vector<int> lengths;
  // The first lengths whose block counts turn on non-temporal stores or
  // prefetching in one of the kernels, with pointers 16-byte aligned.
  std::vector<long> largeLengths;
  // Used where the constant is not the point of the test. It is neither 1 nor 0 in any table, so
  // the real types do not fall into the cases that copy or clear.
  T constant;
};

// Declared without a body, so only the four specializations below can be used; a test over another
// element type would fail to link.
template <typename T>
const Forms<T>& forms();

template <>
const Forms<float>& forms<float>() {
  // Built at the first call and kept for the rest of the program, so callers may hold the
  // reference.
  static const Forms<float> f{"32f", nrxsMul_32f, nrxsMul_32f_I, nrxsMulC_32f, nrxsMulC_32f_I,
                              nrxtest::lengthsAround({10, 11}, 40, {100, 1001}), {131080, 262152}, 1.375f};
  return f;
}

template <>
const Forms<double>& forms<double>() {
  static const Forms<double> f{"64f", nrxsMul_64f, nrxsMul_64f_I, nrxsMulC_64f, nrxsMulC_64f_I,
                               nrxtest::lengthsAround({4, 5}, 40, {100, 1001}), {43688, 131076}, -0.6875};
  return f;
}

template <>
const Forms<nrx32fc>& forms<nrx32fc>() {
  // Both parts of the constant are nonzero, so all four partial products of a complex
  // multiplication affect the result.
  static const Forms<nrx32fc> f{"32fc", nrxsMul_32fc, nrxsMul_32fc_I, nrxsMulC_32fc, nrxsMulC_32fc_I,
                                nrxtest::lengthsAround({2, 3, 4, 5}, 40, {100, 1001}), {65540, 131074}, nrx32fc{1.375f, -0.3125f}};
  return f;
}

template <>
const Forms<nrx64fc>& forms<nrx64fc>() {
  static const Forms<nrx64fc> f{"64fc", nrxsMul_64fc, nrxsMul_64fc_I, nrxsMulC_64fc, nrxsMulC_64fc_I,
                                nrxtest::lengthsAround({1, 2, 3}, 40, {100, 1001}), {21846, 32770, 65537}, nrx64fc{-0.6875, 2.25}};
  return f;
}

// Byte offsets, not element counts, so a vector may start at an address that is no multiple of its
// element size.
struct Offsets {
  size_t src1;
  size_t src2;
  size_t dst;
};

// Every form of f over sources a and b and the constant val, at the given
// byte offsets, against the scalar references computed under the MXCSR in
// force: values (any NaN matching any NaN), the guards around every vector,
// unchanged sources, pDst equal to each source, and the MXCSR control bits.
template <typename T>
::testing::AssertionResult formsMatch(const Forms<T>& f, const std::vector<T>& a, const std::vector<T>& b, T val,
                                      Offsets off) {
  const size_t n = a.size();
  const int len = static_cast<int>(n);
  std::vector<T> eMul(n);
  std::vector<T> eMulC(n);
  for (size_t i = 0; i < n; ++i) {
    // The references come before any library call and use the mode in force on entry, so the
    // caller has to set MXCSR first.
    eMul[i] = product(a[i], b[i]);
    eMulC[i] = product(a[i], val);
  }
  const nrxtest::FpEnvGuard env;
  Vec<T> s1(a, off.src1);
  Vec<T> s2(b, off.src2);
  // The status is tested first, since the output of a rejected call means nothing. The label in
  // what names the form that failed.
  auto check = [&](const char* what, nrxStatus st, Vec<T>& out, const std::vector<T>& expected) {
    if (st != nrxStatusOk) return ::testing::AssertionFailure() << what << ": status " << st;
    ::testing::AssertionResult r = nrxtest::nanAwareEqual(out.ptr(), expected.data(), n);
    if (r) r = out.buf.guardsIntact();
    if (!r) r << " (" << what << ")";
    return r;
  };
  ::testing::AssertionResult r = ::testing::AssertionSuccess();
  // Keeps the first failure. The argument is evaluated in any case, so the remaining forms still
  // run after a mismatch, but their results no longer replace r.
  auto step = [&](::testing::AssertionResult next) {
    if (r) r = next;
  };
  {
    // Each form gets a destination of its own in a separate block, so no result can come from an
    // earlier call.
    Vec<T> d(n, off.dst);
    step(check("Mul", f.mul(s1.ptr(), s2.ptr(), d.ptr(), len), d, eMul));
  }
  {
    // The destination starts as a copy of a and stands in for the first source, at that source's
    // offset. s1 stays out of this call and can be compared with a at the end.
    Vec<T> d(a, off.src1);
    step(check("Mul, pDst == pSrc1", f.mul(d.ptr(), s2.ptr(), d.ptr(), len), d, eMul));
  }
  {
    Vec<T> d(b, off.src2);
    step(check("Mul, pDst == pSrc2", f.mul(s1.ptr(), d.ptr(), d.ptr(), len), d, eMul));
  }
  {
    // The in-place form multiplies what it finds in d by the first source, so d starts as b and
    // the expected values are those of the plain product.
    Vec<T> d(b, off.dst);
    step(check("Mul_I", f.mulI(s1.ptr(), d.ptr(), len), d, eMul));
  }
  {
    Vec<T> d(n, off.dst);
    step(check("MulC", f.mulC(s1.ptr(), val, d.ptr(), len), d, eMulC));
  }
  {
    Vec<T> d(a, off.dst);
    step(check("MulC, pDst == pSrc", f.mulC(d.ptr(), val, d.ptr(), len), d, eMulC));
  }
  {
    Vec<T> d(a, off.dst);
    step(check("MulC_I", f.mulCI(val, d.ptr(), len), d, eMulC));
  }
  // Checked once after all forms have run: the sources were shared by several calls, and a write
  // into them by any one of those calls would show here.
  step(nrxtest::bitEqual(s1.ptr(), a.data(), n));
  step(nrxtest::bitEqual(s2.ptr(), b.data(), n));
  step(s1.buf.guardsIntact());
  step(s2.buf.guardsIntact());
  step(env.check(nrxtest::StickyFlags::kMaySet));
  if (!r) r << " [" << f.name << ", len " << n << ", offsets " << off.src1 << "/" << off.src2 << "/" << off.dst << "]";
  return r;
}

template <typename T>
class FloatProducts : public nrxtest::FpEnvTest {};

using ElementTypes = ::testing::Types<float, double, nrx32fc, nrx64fc>;
// Instantiates each TYPED_TEST once per element type, and the body reaches its functions through
// forms<T>().
TYPED_TEST_SUITE(FloatProducts, ElementTypes);

TYPED_TEST(FloatProducts, CheckPointersInArgumentOrderThenLengthAndWriteNothing) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  Vec<T> src(randomElements<T>(5, 1), 4);
  Vec<T> dst(5, 8);
  dst.buf.fillSentinel();
  nrxtest::StatusTableOptions opt;
  // Covers the source buffer as well as the destination, since a rejected call may write to
  // neither.
  opt.untouched = multest::nothingWritten(dst.buf, src.buf);
  const T* s = src.ptr();
  T* d = dst.ptr();
  nrxtest::expectStatusTable(f.mul, opt, s, s, d, nrxtest::kLen);
  nrxtest::expectStatusTable(f.mulI, opt, s, d, nrxtest::kLen);
  nrxtest::expectStatusTable(f.mulC, opt, s, f.constant, d, nrxtest::kLen);
  nrxtest::expectStatusTable(f.mulCI, opt, f.constant, d, nrxtest::kLen);
}

TYPED_TEST(FloatProducts, EveryLengthAndAlignmentMatchesTheScalarProducts) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  const std::vector<size_t>& o = multest::pointerOffsets();
  uint32_t seed = 1;
  for (int len : f.lengths) {
    for (size_t i = 0; i < o.size(); ++i) {
      for (size_t j = 0; j < o.size(); ++j) {
        const std::vector<T> a = randomElements<T>(static_cast<size_t>(len), seed++);
        const std::vector<T> b = randomElements<T>(static_cast<size_t>(len), seed++);
        // The second source takes the sum of the two indices, so every pair of offsets occurs
        // between any two of the vectors while the number of runs grows only with the square.
        ASSERT_TRUE(formsMatch(f, a, b, f.constant, Offsets{o[j], o[(i + j) % o.size()], o[i]}));
      }
    }
  }
}

TYPED_TEST(FloatProducts, EveryMxcsrModeMatchesTheScalarProducts) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  uint32_t seed = 100;
  nrxtest::forEachSseMode([&](uint32_t) {
    for (int len : {1, 5, 11, 37, 100}) {
      // All aligned; three different offsets with the destination at an odd address; and both the
      // first source and the destination 8 bytes off.
      for (Offsets off : {Offsets{0, 0, 0}, Offsets{4, 12, 1}, Offsets{8, 0, 8}}) {
        const std::vector<T> a = randomElements<T>(static_cast<size_t>(len), seed++);
        const std::vector<T> b = randomElements<T>(static_cast<size_t>(len), seed++);
        // A random constant per pass, unlike the fixed one in the length test, so special values
        // can meet the constant forms too.
        const T val = randomElements<T>(1, seed++)[0];
        ASSERT_TRUE(formsMatch(f, a, b, val, off));
        // The constant form equals the vector form against the broadcast constant.
        Vec<T> s(a, off.src1);
        // Every element is val, so Mul must agree with MulC on the same source. NaNs match by kind
        // alone, as the payload may depend on the operand order.
        Vec<T> c(std::vector<T>(a.size(), val), off.src2);
        Vec<T> viaMul(a.size(), off.dst);
        Vec<T> viaMulC(a.size(), off.dst);
        ASSERT_EQ(f.mul(s.ptr(), c.ptr(), viaMul.ptr(), len), nrxStatusOk);
        ASSERT_EQ(f.mulC(s.ptr(), val, viaMulC.ptr(), len), nrxStatusOk);
        ASSERT_TRUE(nrxtest::nanAwareEqual(viaMulC.ptr(), viaMul.get().data(), a.size()));
      }
    }
  });
}

TYPED_TEST(FloatProducts, StreamingAndPrefetchingLengthsMatchTheScalarProducts) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  uint32_t seed = 7;
  for (long first : f.largeLengths) {
    // One below, at and one above the switch, for float 131079, 131080 and 131081, so both sides
    // of the change are compared with the scalar products.
    for (long len = first - 1; len <= first + 1; ++len) {
      for (Offsets off : {Offsets{0, 0, 0}, Offsets{8, 0, 8}}) {
        const std::vector<T> a = randomElements<T>(static_cast<size_t>(len), seed++);
        const std::vector<T> b = randomElements<T>(static_cast<size_t>(len), seed++);
        ASSERT_TRUE(formsMatch(f, a, b, f.constant, off));
      }
    }
  }
}

TYPED_TEST(FloatProducts, NoAccessPastEitherEndOfAnyVector) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  for (int len : f.lengths) {
    const size_t bytes = static_cast<size_t>(len) * sizeof(T);
    for (PageSide side : {PageSide::kAfter, PageSide::kBefore}) {
      // Shift 1 leaves every element misaligned, which a kernel using aligned moves would not
      // survive; 4 and 8 put the start at other places within 16 bytes.
      for (size_t shift : {0u, 4u, 8u, 1u}) {
        // Each vector sits against its own inaccessible page; at the end
        // it starts shift bytes into its region, at the start it is aligned.
        nrxtest::PageGuardedBytes m1(bytes + shift, side);
        nrxtest::PageGuardedBytes m2(bytes + shift, side);
        nrxtest::PageGuardedBytes m3(bytes + shift, side);
        const size_t at = side == PageSide::kAfter ? shift : 0;
        T* p1 = reinterpret_cast<T*>(m1.data() + at);
        T* p2 = reinterpret_cast<T*>(m2.data() + at);
        T* p3 = reinterpret_cast<T*>(m3.data() + at);
        multest::putAll(p1, randomElements<T>(static_cast<size_t>(len), 3));
        multest::putAll(p2, randomElements<T>(static_cast<size_t>(len), 4));
        // Has to come first: it fills p3, which the in-place calls below read as a source. The
        // values are not compared, because formsMatch does that; this test looks for faults and
        // bad statuses.
        ASSERT_EQ(f.mul(p1, p2, p3, len), nrxStatusOk);
        ASSERT_EQ(f.mulI(p1, p3, len), nrxStatusOk);
        ASSERT_EQ(f.mulC(p1, f.constant, p3, len), nrxStatusOk);
        ASSERT_EQ(f.mulCI(f.constant, p3, len), nrxStatusOk);
      }
    }
  }
}

// ---- The complex formula --------------------------------------------------

template <typename T>
class ComplexProducts : public nrxtest::FpEnvTest {};

using ComplexTypes = ::testing::Types<nrx32fc, nrx64fc>;
TYPED_TEST_SUITE(ComplexProducts, ComplexTypes);

// Every complex product and square of the family over n copies of x times
// itself.
template <typename T>
std::vector<std::vector<T>> everyComplexSquareOf(T x, size_t n) {
  const Forms<T>& f = forms<T>();
  const std::vector<T> v(n, x);
  const int len = static_cast<int>(n);
  std::vector<std::vector<T>> out;
  // Both vectors start as copies of x, so an in-place form finds its input in d and the others
  // overwrite it. Each call gets fresh copies, as the in-place forms destroy theirs.
  auto run = [&](auto call) {
    Vec<T> d(v, 0);
    Vec<T> s(v, 0);
    EXPECT_EQ(call(s.ptr(), d.ptr()), nrxStatusOk);
    out.push_back(d.get());
  };
  run([&](T* s, T* d) { return f.mul(s, s, d, len); });
  run([&](T* s, T* d) { return f.mulI(s, d, len); });
  run([&](T* s, T* d) { return f.mulC(s, x, d, len); });
  run([&](T*, T* d) { return f.mulCI(x, d, len); });
  // Two 4-byte floats make 8 bytes, which picks nrx32fc. The choice must be made at compile time,
  // because the squares take pointers to one type and the other branch would not compile.
  if constexpr (sizeof(T) == 8) {
    run([&](T* s, T* d) { return nrxsSqr_32fc(s, d, len); });
    run([&](T*, T* d) { return nrxsSqr_32fc_I(d, len); });
  } else {
    run([&](T* s, T* d) { return nrxsSqr_64fc(s, d, len); });
    run([&](T*, T* d) { return nrxsSqr_64fc_I(d, len); });
  }
  return out;
}

TYPED_TEST(ComplexProducts, NoFusedMultiplyAdd) {
  using T = TypeParam;
  using F = decltype(T{}.re);
  // (1 + e)^2 - 1 is 2e + e^2 exactly; rounding the square first leaves
  // 2e, a fused multiply-add keeps e^2 as well.
  const int bits = sizeof(F) == 4 ? 12 : 27;
  // For float e is 2^-12 and e^2 is 2^-24, half of the last place of a number just above 1; the
  // tie goes to even and e^2 is lost. For double e^2 is 2^-54, a quarter of the last place. This
  // needs round to nearest.
  const F e = std::ldexp(F(1), -bits);
  // The imaginary part is 1, so the real part of the square is (1 + e)^2 - 1 and the subtraction
  // uncovers what the rounding dropped.
  const T x{F(1) + e, F(1)};
  // 21 elements lie above every switch length in the two complex tables, so the kernels' block
  // paths take part.
  for (const std::vector<T>& out : everyComplexSquareOf(x, 21)) {
    for (const T& y : out) {
      ASSERT_EQ(y.re, 2 * e);
      ASSERT_EQ(y.im, 2 * (F(1) + e));
    }
  }
}

TYPED_TEST(ComplexProducts, InfinitiesMeetingZerosGiveNaNs) {
  using T = TypeParam;
  using F = decltype(T{}.re);
  const Forms<T>& f = forms<T>();
  const F inf = std::numeric_limits<F>::infinity();
  struct Case {
    T x;
    T y;
    bool reNaN;
    bool imNaN;
  };
  // For (inf + i) * (1 + 0i) the real part is inf * 1 - 1 * 0 = inf and the imaginary part inf * 0
  // + 1 * 1 = NaN. With a second factor of 0 both parts contain inf * 0, so both are NaN.
  for (const Case& c : {Case{T{inf, 1}, T{1, 0}, false, true}, Case{T{inf, 0}, T{0, 0}, true, true}}) {
    for (int len : {1, 7, 20}) {
      const std::vector<T> a(static_cast<size_t>(len), c.x);
      const std::vector<T> b(static_cast<size_t>(len), c.y);
      for (bool swapped : {false, true}) {
        Vec<T> s1(swapped ? b : a, 0);
        Vec<T> s2(swapped ? a : b, 0);
        Vec<T> d1(a.size(), 0);
        Vec<T> d2(a.size(), 0);
        ASSERT_EQ(f.mul(s1.ptr(), s2.ptr(), d1.ptr(), len), nrxStatusOk);
        // The constant is whichever factor s1 does not hold, so the product stays the same after
        // the swap and d2 must meet the same expectations as d1.
        ASSERT_EQ(f.mulC(s1.ptr(), swapped ? c.x : c.y, d2.ptr(), len), nrxStatusOk);
        for (const std::vector<T>& out : {d1.get(), d2.get()}) {
          for (const T& y : out) {
            EXPECT_EQ(std::isnan(y.re), c.reNaN);
            EXPECT_EQ(std::isnan(y.im), c.imNaN);
            // Comparing a NaN for equality would fail, so the value is tested only where the real
            // part is a number.
            if (!c.reNaN) {
              EXPECT_EQ(y.re, inf);
            }
          }
        }
      }
    }
  }
}

TYPED_TEST(ComplexProducts, TheOrderOfTheFactorsDoesNotMatter) {
  using T = TypeParam;
  const Forms<T>& f = forms<T>();
  nrxtest::forEachSseMode([&](uint32_t) {
    for (int len : {1, 2, 3, 9, 64}) {
      const std::vector<T> a = randomElements<T>(static_cast<size_t>(len), 11);
      const std::vector<T> b = randomElements<T>(static_cast<size_t>(len), 12);
      Vec<T> x(a, 0);
      Vec<T> y(b, 8);
      Vec<T> xy(a.size(), 0);
      Vec<T> yx(a.size(), 4);
      ASSERT_EQ(f.mul(x.ptr(), y.ptr(), xy.ptr(), len), nrxStatusOk);
      ASSERT_EQ(f.mul(y.ptr(), x.ptr(), yx.ptr(), len), nrxStatusOk);
      // Exchanging the factors only reorders operands of multiplications and of the addition in
      // the imaginary part. Both operations give the same rounded value either way, in every mode,
      // so only the NaN payloads may differ.
      ASSERT_TRUE(nrxtest::nanAwareEqual(xy.ptr(), yx.get().data(), a.size()));
    }
  });
}

// ---- The real constants ---------------------------------------------------

class RealConstants : public nrxtest::FpEnvTest {};

// Memory that faults on any write.
class ReadOnlyPage {
 public:
  explicit ReadOnlyPage(const std::vector<uint8_t>& contents) {
    // Protection works on whole pages, so one full page is mapped. The contents must fit into it;
    // the longest vector used here is 14 doubles, 112 bytes.
    mBytes = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    mMem = mmap(nullptr, mBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    EXPECT_NE(mMem, MAP_FAILED);
    // The copy must come before mprotect, after which any store into the page faults.
    std::memcpy(mMem, contents.data(), contents.size());
    EXPECT_EQ(mprotect(mMem, mBytes, PROT_READ), 0);
  }
  ~ReadOnlyPage() { munmap(mMem, mBytes); }
  // The object owns its mapping, and a copy would unmap the same page a second time.
  ReadOnlyPage(const ReadOnlyPage&) = delete;
  ReadOnlyPage& operator=(const ReadOnlyPage&) = delete;
  template <typename T>
  T* as() {
    // Returns a non-const pointer because the in-place functions take one; the protection of the
    // page, not the type, forbids writing.
    return static_cast<T*>(mMem);
  }

 private:
  void* mMem = nullptr;
  size_t mBytes = 0;
};

// Elements the trivial cases must not compute on: signalling and quiet
// NaNs, infinities, negatives, subnormals (which FTZ and DAZ would flush).
std::vector<float> awkwardFloats() {
  // awkwardDoubles replaces elements 0, 5 and 9 by index, so a change in this order has to be made
  // there too.
  return {bitsToFloat(0x7F800001), bitsToFloat(0xFFC00123), -1.0f, -std::numeric_limits<float>::infinity(),
          std::numeric_limits<float>::infinity(), bitsToFloat(0x00000001), bitsToFloat(0x807FFFFF), -0.0f,
          3.5f, bitsToFloat(0x7FBFFFFF), 1e-40f, -2e38f, 0.0f, 7.0f};
}

std::vector<double> awkwardDoubles() {
  std::vector<double> v;
  for (float x : awkwardFloats()) v.push_back(static_cast<double>(x));
  // Widening quiets a signalling NaN and turns a float subnormal into a normal double. Elements 0,
  // 5 and 9 are therefore set from double bit patterns, which gives the double table signalling
  // NaNs and a subnormal of its own.
  v[0] = bitsToDouble(0x7FF0000000000001ull);
  v[5] = bitsToDouble(0x0000000000000001ull);
  v[9] = bitsToDouble(0x7FF7FFFFFFFFFFFFull);
  return v;
}

template <typename F>
void expectConstantTable(const std::vector<F>& src, nrxStatus (*mulC)(const F*, F, F*, int),
                         nrxStatus (*mulCI)(F, F*, int)) {
  const int len = static_cast<int>(src.size());
  // Under FTZ and DAZ a multiplication would flush the subnormals and quiet
  // the signalling NaNs; 1.0 copies them bit for bit.
  nrxtest::writeMxcsr(0x1F80 | 0x8000 | 0x40);
  {
    Vec<F> s(src, 4);
    Vec<F> d(src.size(), 8);
    ASSERT_EQ(mulC(s.ptr(), F(1), d.ptr(), len), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(d.ptr(), src.data(), src.size()));
    EXPECT_TRUE(d.buf.guardsIntact());
  }
  {
    // In place, 1.0 writes nothing: the vector is read-only.
    std::vector<uint8_t> raw(src.size() * sizeof(F));
    // The elements travel as raw bytes, so no floating-point move can alter a signalling NaN on
    // its way into the page.
    std::memcpy(raw.data(), src.data(), raw.size());
    ReadOnlyPage page(raw);
    // Even storing an unchanged value would fault here, so a normal return proves that the call
    // made no store.
    ASSERT_EQ(mulCI(F(1), page.as<F>(), len), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(page.as<F>(), src.data(), src.size()));
  }
  nrxtest::writeMxcsr(0x1F80);
  const std::vector<F> zeros(src.size(), F(0));
  // -0 compares equal to 0, so both constants must clear the vector. A real product would give -0
  // for some signs and NaN for infinities and NaNs; the comparison by bits accepts only positive
  // zeros.
  for (F zero : {F(0), -F(0)}) {
    Vec<F> s(src, 0);
    Vec<F> d(src.size(), 12);
    ASSERT_EQ(mulC(s.ptr(), zero, d.ptr(), len), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(d.ptr(), zeros.data(), src.size())) << "val " << zero;
    Vec<F> io(src, 4);
    ASSERT_EQ(mulCI(zero, io.ptr(), len), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(io.ptr(), zeros.data(), src.size())) << "val " << zero;
  }
  // A NaN constant matches neither 1 nor 0.
  const F nan = std::numeric_limits<F>::quiet_NaN();
  Vec<F> s(src, 0);
  Vec<F> d(src.size(), 0);
  Vec<F> io(src, 0);
  ASSERT_EQ(mulC(s.ptr(), nan, d.ptr(), len), nrxStatusOk);
  ASSERT_EQ(mulCI(nan, io.ptr(), len), nrxStatusOk);
  for (size_t i = 0; i < src.size(); ++i) {
    // Every element must be a NaN, the zeros included. If a NaN constant were taken for 1 or 0,
    // the ordinary elements would come back as numbers.
    EXPECT_TRUE(std::isnan(multest::get(d.ptr(), i))) << i;
    EXPECT_TRUE(std::isnan(multest::get(io.ptr(), i))) << i;
  }
}

TEST_F(RealConstants, OneCopiesZeroWritesPositiveZerosNaNComputes) {
  expectConstantTable(awkwardFloats(), nrxsMulC_32f, nrxsMulC_32f_I);
  expectConstantTable(awkwardDoubles(), nrxsMulC_64f, nrxsMulC_64f_I);
}

TEST_F(RealConstants, TheFramesChecksComeBeforeTheTrivialCases) {
  Vec<float> v(std::vector<float>(5, 2.0f), 0);
  for (float val : {1.0f, 0.0f}) {
    EXPECT_EQ(nrxsMulC_32f_I(val, nullptr, 5), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMulC_32f_I(val, v.ptr(), 0), nrxStatusBadLength);
    // Null source and zero length together: the pointer error wins, so the pointers are checked
    // before the length.
    EXPECT_EQ(nrxsMulC_32f(nullptr, val, v.ptr(), 0), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMulC_32f(v.ptr(), val, nullptr, 5), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMulC_32f(v.ptr(), val, v.ptr(), -1), nrxStatusBadLength);
    EXPECT_EQ(nrxsMulC_64f_I(val, nullptr, 5), nrxStatusNullPointer);
    EXPECT_EQ(nrxsMulC_64f(nullptr, val, nullptr, 5), nrxStatusNullPointer);
  }
  // The vector still holds 2.0 throughout, although a constant of 0 would have cleared it had a
  // rejected call gone on to the trivial case.
  EXPECT_TRUE(nrxtest::bitEqual(v.ptr(), std::vector<float>(5, 2.0f).data(), 5));
}

// The FFT scales its 2N output floats in place by 1/N.
TEST_F(RealConstants, ScalingATransformOutputInPlace) {
  // n = 1 makes the scale exactly 1 and so takes the copying case; the other sizes give powers of
  // two such as 1/16.
  for (int n : {1, 16, 64, 1024, 4096}) {
    const std::vector<float> x = randomElements<float>(2 * static_cast<size_t>(n), static_cast<uint32_t>(n));
    Vec<float> v(x, 0);
    // The length counts floats, two per complex value, hence 2 * n.
    ASSERT_EQ(nrxsMulC_32f_I(1.0f / static_cast<float>(n), v.ptr(), 2 * n), nrxStatusOk);
    std::vector<float> expected(x.size());
    for (size_t i = 0; i < x.size(); ++i) expected[i] = nrxtest::sseMul(x[i], 1.0f / static_cast<float>(n));
    EXPECT_TRUE(nrxtest::nanAwareEqual(v.ptr(), expected.data(), x.size())) << n;
    Vec<float> one(x, 0);
    ASSERT_EQ(nrxsMulC_32f_I(1.0f, one.ptr(), 2 * n), nrxStatusOk);
    // Compared by bits, as nothing may be computed for 1; the scaled result above allows any NaN
    // for a NaN.
    EXPECT_TRUE(nrxtest::bitEqual(one.ptr(), x.data(), x.size()));
    Vec<float> zero(x, 0);
    ASSERT_EQ(nrxsMulC_32f_I(0.0f, zero.ptr(), 2 * n), nrxStatusOk);
    EXPECT_TRUE(nrxtest::bitEqual(zero.ptr(), std::vector<float>(x.size(), 0.0f).data(), x.size()));
  }
}

// A float product is exact in double, so rounding it once to float under
// any MXCSR gives the single-precision product under that MXCSR.
TEST_F(RealConstants, FloatProductsEqualTheExactProductRoundedOnce) {
  nrxtest::forEachSseMode([](uint32_t) {
    const std::vector<float> a = randomElements<float>(300, 5);
    const std::vector<float> b = randomElements<float>(300, 6);
    Vec<float> s1(a, 0);
    Vec<float> s2(b, 4);
    Vec<float> d(a.size(), 0);
    ASSERT_EQ(nrxsMul_32f(s1.ptr(), s2.ptr(), d.ptr(), 300), nrxStatusOk);
    std::vector<float> expected(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
      // Two 24-bit significands give at most 48 bits, within the 53 of a double, so the
      // multiplication is exact and sseNarrow does the only rounding. Widening follows DAZ as the
      // float product does, so subnormal inputs count as zero on both sides.
      expected[i] = nrxtest::sseNarrow(nrxtest::sseMul(nrxtest::sseWiden(a[i]), nrxtest::sseWiden(b[i])));
    }
    EXPECT_TRUE(nrxtest::nanAwareEqual(d.ptr(), expected.data(), a.size()));
  });
}

}  // namespace
