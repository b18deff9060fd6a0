// Products of float, double, complex float and complex double vectors: the
// sixteen public functions and their kernels.
#include <nrx.h>

#include <pmmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/mul/FloatMulKernels.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"
#include "primitives/mul/MulLoops.h"

namespace {

using namespace nrx::mul;

// ---- Element arithmetic ----------------------------------------------------
// product: whole vectors; productBy: by a factor prepared once per call;
// the One forms: one element as loadOne placed it, computing no lane that
// holds no element.

struct Real32 {
  using V = __m128;
  using Factor = __m128;
  static constexpr size_t kBytes = 4;
  static Factor factor(float v) { return _mm_set1_ps(v); }
  static V product(V x, V y) { return _mm_mul_ps(x, y); }
  static V productBy(V x, Factor f) { return _mm_mul_ps(x, f); }
  // The three upper lanes are zero, and the One forms below leave them out of the multiplication.
  static V loadOne(const uint8_t* p) { return _mm_set_ss(loadUnaligned<float>(p)); }
  static V productOne(V x, V y) { return _mm_mul_ss(x, y); }
  // Only the low lane is multiplied. A whole-vector product would also multiply the zero lanes by
  // the factor, and an infinite factor would then raise the invalid flag for elements that do not
  // exist.
  static V productOneBy(V x, Factor f) { return _mm_mul_ss(x, f); }
  static void storeOne(uint8_t* p, V v) { storeUnaligned<float>(p, _mm_cvtss_f32(v)); }
};

struct Real64 {
  using V = __m128d;
  using Factor = __m128d;
  static constexpr size_t kBytes = 8;
  static Factor factor(double v) { return _mm_set1_pd(v); }
  static V product(V x, V y) { return _mm_mul_pd(x, y); }
  static V productBy(V x, Factor f) { return _mm_mul_pd(x, f); }
  static V loadOne(const uint8_t* p) { return _mm_set_sd(loadUnaligned<double>(p)); }
  static V productOne(V x, V y) { return _mm_mul_sd(x, y); }
  // As for floats, the upper lane is a zero that must stay out of the product, or an infinite
  // factor would raise a flag from it.
  static V productOneBy(V x, Factor f) { return _mm_mul_sd(x, f); }
  static void storeOne(uint8_t* p, V v) { storeUnaligned<double>(p, _mm_cvtsd_f64(v)); }
};

// (a, b)(c, d): one product gives a*c and b*c, the other b*d and a*d; the
// add-subtract then rounds a*c - b*d and b*c + a*d. No term is negated, so
// the formula holds under every rounding mode.
struct Complex32 {
  using V = __m128;
  // The two parts of the multiplier, each repeated over the lanes of the element it multiplies. A
  // constant repeats one value in all four lanes; a vector operand has different values in each
  // half. Both shapes suit productBy, so the complex formula is written once.
  struct Factor {
    __m128 re;
    __m128 im;
  };
  static constexpr size_t kBytes = 8;
  static Factor factor(nrx32fc v) { return Factor{_mm_set1_ps(v.re), _mm_set1_ps(v.im)}; }
  // For x = (1, 2) and a factor of (3, 4), x times re is (3, 6) and the swapped x times im is (8,
  // 4). The add-subtract gives (3 - 8, 6 + 4) = (-5, 10).
  static V productBy(V x, Factor f) {
    // Exchanges the parts within each element: lanes (a0, b0, a1, b1) become (b0, a0, b1, a1).
    const V swapped = _mm_shuffle_ps(x, x, _MM_SHUFFLE(2, 3, 0, 1));
    // The subtraction falls on the even lanes, which hold the real parts, and the addition on the
    // odd ones. The order of the two operands matters: exchanged, the real part would change its
    // sign.
    return _mm_addsub_ps(_mm_mul_ps(x, f.re), _mm_mul_ps(swapped, f.im));
  }
  // From y = (c0, d0, c1, d1) the two duplications make (c0, c0, c1, c1) and (d0, d0, d1, d1), the
  // factor of each element.
  static V product(V x, V y) { return productBy(x, Factor{_mm_moveldup_ps(y), _mm_movehdup_ps(y)}); }
  // The element fills both halves, so the upper lanes repeat its own
  // arithmetic and raise no flag of their own.
  static V loadOne(const uint8_t* p) { return _mm_castsi128_ps(nrx::mul::loadRepeated<8>(p)); }
  static V productOne(V x, V y) { return product(x, y); }
  static V productOneBy(V x, Factor f) { return productBy(x, f); }
  // Writes the low element only; the upper half is the repeat made by loadOne, and storing it
  // would overwrite the next element.
  static void storeOne(uint8_t* p, V v) { nrx::mul::storeLow<8>(p, _mm_castps_si128(v)); }
};

struct Complex64 {
  using V = __m128d;
  struct Factor {
    __m128d re;
    __m128d im;
  };
  // One element fills a whole register, so the One forms are simply the whole-vector ones and
  // there is no spare lane to protect.
  static constexpr size_t kBytes = 16;
  static Factor factor(nrx64fc v) { return Factor{_mm_set1_pd(v.re), _mm_set1_pd(v.im)}; }
  static V productBy(V x, Factor f) {
    // The selector 1 takes the high lane first and then the low one: (a, b) becomes (b, a).
    const V swapped = _mm_shuffle_pd(x, x, 1);
    return _mm_addsub_pd(_mm_mul_pd(x, f.re), _mm_mul_pd(swapped, f.im));
  }
  // y = (c, d) gives re = (c, c) and im = (d, d).
  static V product(V x, V y) { return productBy(x, Factor{_mm_movedup_pd(y), _mm_unpackhi_pd(y, y)}); }
  // A single element may start at any address, so neither this load nor the store below assumes
  // 16-byte alignment.
  static V loadOne(const uint8_t* p) { return load<Load::kUnaligned, V>(p); }
  static V productOne(V x, V y) { return product(x, y); }
  static V productOneBy(V x, Factor f) { return productBy(x, f); }
  static void storeOne(uint8_t* p, V v) { store<Store::kUnaligned>(p, v); }
};

// ---- Ops of the blocked loop ------------------------------------------------

template <class E, size_t kElems>
struct VectorProduct {
  static constexpr size_t kSrcBytes = E::kBytes;
  static constexpr size_t kDstBytes = E::kBytes;
  // Counted in elements, not bytes. The limits on at.blocks in the path table are in units of this
  // number, so changing it for a kernel also moves the data size at which its row switches path.
  static constexpr size_t kBlock = kElems;
  static constexpr bool kTwoSources = true;
  // Registers in a block: 8 floats or 4 doubles make 2, and so do 4 complex floats. kElems times
  // the element size must be a multiple of 16, since the division would otherwise drop the end of
  // the block.
  static constexpr size_t kVecs = kElems * E::kBytes / 16;
  using V = typename E::V;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    V x[kVecs];
    V y[kVecs];
    // Every register of both sources is loaded before the first store. In place, d is s2, and even
    // a destination that partly overlaps a source within the block cannot change a value still to
    // be read by this block.
    nrx::mul::unroll<kVecs>([&](auto i) {
      x[i] = load<L1, V>(s1 + 16 * i);
      y[i] = load<L2, V>(s2 + 16 * i);
    });
    nrx::mul::unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, E::product(x[i], y[i])); });
  }
  // Applies the same element arithmetic as block, so a value does not depend on whether its
  // element falls in a block or is handled alone.
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    E::storeOne(d, E::productOne(E::loadOne(s1), E::loadOne(s2)));
  }
};

// The one-source counterpart of VectorProduct. Its second source parameters stay unnamed and
// unread, because constantKernel passes a null pointer there.
template <class E, size_t kElems>
struct ConstantProduct {
  static constexpr size_t kSrcBytes = E::kBytes;
  static constexpr size_t kDstBytes = E::kBytes;
  static constexpr size_t kBlock = kElems;
  static constexpr bool kTwoSources = false;
  static constexpr size_t kVecs = kElems * E::kBytes / 16;
  using V = typename E::V;

  // Prepared by constantKernel before the loop starts, so the constant is spread over a register
  // once and not for every block.
  typename E::Factor factor;

  template <Load L1, Load, Store S>
  void block(const uint8_t* s1, const uint8_t*, uint8_t* d) const {
    V x[kVecs];
    // Loads come before stores here too, which lets the in-place kernels pass the same array as s1
    // and d.
    nrx::mul::unroll<kVecs>([&](auto i) { x[i] = load<L1, V>(s1 + 16 * i); });
    nrx::mul::unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, E::productBy(x[i], factor)); });
  }
  void one(const uint8_t* s1, const uint8_t*, uint8_t* d) const {
    E::storeOne(d, E::productOneBy(E::loadOne(s1), factor));
  }
};

// ---- The path table, one row a kernel ---------------------------------------
// The in-place vector products take pSrc as their first source and pSrcDst
// as their second; the in-place constant products pSrcDst as their only one.

struct Mul32fRow : BlockedPolicy {
  static constexpr size_t kSingleMax = 10;
};

struct Mul32fInPlaceRow : Mul32fRow {
  static constexpr size_t kPrefetchDistance = 64;
  static constexpr bool kPrefetchSrc1 = true;
  static bool prefetch(const BlockStart&) { return true; }
};

// More than 512 KiB of output streams past the caches.
struct MulC32fRow : Mul32fRow {
  static constexpr bool kMayStream = true;
  // A block is 8 floats or 32 bytes, so 16384 blocks are exactly 512 KiB; that size does not
  // stream yet, one block more does. An unaligned source keeps the ordinary stores at any length.
  static bool stream(const BlockStart& at) { return at.src1Aligned && at.blocks > 16384; }
};

// Beyond 1 MiB of data the lines ahead are fetched without polluting the caches.
struct MulC32fInPlaceRow : Mul32fRow {
  static constexpr size_t kPrefetchDistance = 64;
  static constexpr int kPrefetchLocality = 0;
  static constexpr bool kPrefetchSrc1 = true;
  // The factor 8 is the block size that ownsMulC_32f_I chooses and must follow it. 262144 floats
  // of 4 bytes are 1 MiB.
  static bool prefetch(const BlockStart& at) { return at.blocks * 8 > 262144; }
};

struct Mul64fRow : BlockedPolicy {
  static constexpr size_t kSingleMax = 4;
};

struct Mul64fInPlaceRow : Mul64fRow {
  static constexpr size_t kPrefetchDistance = 64;
  static constexpr bool kPrefetchSrc1 = true;
  static bool prefetch(const BlockStart&) { return true; }
};

// Used by the out-of-place product only. Streaming and prefetching start at the same block count,
// but prefetching also requires an aligned destination.
struct Mul64fStreamingRow : Mul64fRow {
  static constexpr bool kMayStream = true;
  // With 4 doubles or 32 bytes a block, 10922 blocks write 349504 bytes. The limit itself already
  // streams, unlike the strict comparisons of the other rows.
  static bool stream(const BlockStart& at) { return at.blocks >= 10922; }
  static constexpr size_t kPrefetchDistance = 64;
  static constexpr bool kPrefetchSrc1 = true;
  static constexpr bool kPrefetchSrc2 = true;
  static bool prefetch(const BlockStart& at) { return at.dstAligned && at.blocks >= 10922; }
};

struct MulC64fInPlaceRow : Mul64fRow {
  static constexpr size_t kPrefetchDistance = 32;
  static constexpr int kPrefetchLocality = 0;
  static constexpr bool kPrefetchSrc1 = true;
  // The factor 4 repeats the block size of ownsMulC_64f_I; 131072 doubles of 8 bytes are 1 MiB.
  static bool prefetch(const BlockStart& at) { return at.blocks * 4 > 131072; }
};

struct Mul32fcRow : BlockedPolicy {
  static constexpr size_t kSingleMax = 4;
};

struct MulC32fcRow : Mul32fcRow {
  static constexpr bool kMayStream = true;
  // Four complex floats take 32 bytes, so the limit is again 512 KiB of output.
  static bool stream(const BlockStart& at) { return at.src1Aligned && at.blocks > 16384; }
};

struct MulC32fcInPlaceRow : BlockedPolicy {
  static constexpr size_t kSingleMax = 2;
  static constexpr bool kMayStream = true;
  // This row goes with blocks of 2 elements, only 16 bytes, so 65536 blocks are 1 MiB. No
  // alignment is asked for here.
  static bool stream(const BlockStart& at) { return at.blocks > 65536; }
};

using Mul64fcRow = BlockedPolicy;

struct Mul64fcStreamingRow : BlockedPolicy {
  static constexpr bool kMayStream = true;
  // One aligned source is enough. A block is 2 elements or 32 bytes, and the comparison is strict,
  // so streaming begins at 10923 blocks.
  static bool stream(const BlockStart& at) { return (at.src1Aligned || at.src2Aligned) && at.blocks > 10922; }
};

struct Mul64fcInPlaceRow : BlockedPolicy {
  static constexpr bool kMayStream = true;
  // The first source is pSrc, not the array being written, so this condition says nothing about
  // the destination's alignment. 16384 blocks of 32 bytes are 512 KiB.
  static bool stream(const BlockStart& at) { return at.src1Aligned8 && at.blocks > 16384; }
};

struct MulC64fcInPlaceRow : BlockedPolicy {
  static constexpr size_t kPrefetchDistance = 32;
  static constexpr int kPrefetchLocality = 0;
  static constexpr bool kPrefetchSrc1 = true;
  // Tests the element count of the call rather than the blocks: 65536 elements of 16 bytes are 1
  // MiB.
  static bool prefetch(const BlockStart& at) { return at.len > 65536; }
};

// Joins a row, an element arithmetic and a block size into one kernel; T is deduced from the
// pointers. The row and kElems have to be chosen together, because the row's limits count blocks
// of kElems elements.
template <class Row, class E, size_t kElems, typename T>
void vectorKernel(const T* pSrc1, const T* pSrc2, T* pDst, int len) {
  nrx::mul::runBlocked<Row>(VectorProduct<E, kElems>{}, pSrc1, pSrc2, pDst, len);
}

// C is deduced apart from T, and E::factor turns val into the register form that productBy
// expects. The null second source matches kTwoSources = false.
template <class Row, class E, size_t kElems, typename T, typename C>
void constantKernel(const T* pSrc, C val, T* pDst, int len) {
  nrx::mul::runBlocked<Row>(ConstantProduct<E, kElems>{E::factor(val)}, pSrc, nullptr, pDst, len);
}

}  // namespace

extern "C" {

// ---- Kernels -------------------------------------------------------------------

void ownsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  vectorKernel<Mul32fRow, Real32, 8>(pSrc1, pSrc2, pDst, len);
}
void ownsMul_32f_I(const float* pSrc, float* pSrcDst, int len) {
  // pSrcDst is both second source and destination, which relies on block loading before it stores.
  vectorKernel<Mul32fInPlaceRow, Real32, 8>(pSrc, pSrcDst, pSrcDst, len);
}
void ownsMulC_32f(const float* pSrc, float val, float* pDst, int len) {
  constantKernel<MulC32fRow, Real32, 8>(pSrc, val, pDst, len);
}
void ownsMulC_32f_I(float val, float* pSrcDst, int len) {
  constantKernel<MulC32fInPlaceRow, Real32, 8>(pSrcDst, val, pSrcDst, len);
}

void ownsMul_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  vectorKernel<Mul64fStreamingRow, Real64, 4>(pSrc1, pSrc2, pDst, len);
}
void ownsMul_64f_I(const double* pSrc, double* pSrcDst, int len) {
  vectorKernel<Mul64fInPlaceRow, Real64, 4>(pSrc, pSrcDst, pSrcDst, len);
}
void ownsMulC_64f(const double* pSrc, double val, double* pDst, int len) {
  constantKernel<Mul64fRow, Real64, 4>(pSrc, val, pDst, len);
}
void ownsMulC_64f_I(double val, double* pSrcDst, int len) {
  constantKernel<MulC64fInPlaceRow, Real64, 4>(pSrcDst, val, pSrcDst, len);
}

void ownsMul_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len) {
  vectorKernel<Mul32fcRow, Complex32, 4>(pSrc1, pSrc2, pDst, len);
}
void ownsMul_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len) {
  vectorKernel<Mul32fcRow, Complex32, 4>(pSrc, pSrcDst, pSrcDst, len);
}
void ownsMulC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  constantKernel<MulC32fcRow, Complex32, 4>(pSrc, val, pDst, len);
}
void ownsMulC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  // Blocks of 2 elements, one register each, where the out-of-place kernel takes 4. The limit in
  // the row is set in these smaller blocks.
  constantKernel<MulC32fcInPlaceRow, Complex32, 2>(pSrcDst, val, pSrcDst, len);
}

void ownsMul_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len) {
  vectorKernel<Mul64fcStreamingRow, Complex64, 2>(pSrc1, pSrc2, pDst, len);
}
void ownsMul_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len) {
  vectorKernel<Mul64fcInPlaceRow, Complex64, 2>(pSrc, pSrcDst, pSrcDst, len);
}
void ownsMulC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  constantKernel<Mul64fcRow, Complex64, 2>(pSrc, val, pDst, len);
}
void ownsMulC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  // A block is a single element here, so every element can go through block and none needs to be
  // left over.
  constantKernel<MulC64fcInPlaceRow, Complex64, 1>(pSrcDst, val, pSrcDst, len);
}

// ---- Public functions ------------------------------------------------------------

nrxStatus nrxsMul_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len) {
  // The kernel runs only through the lambda, so callFrame decides whether it is reached; the
  // pointers are passed again after it for callFrame's own use.
  return nrx::callFrame(len, [&] { ownsMul_32f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}
nrxStatus nrxsMul_32f_I(const float* pSrc, float* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_32f_I(pSrc, pSrcDst, len); }, pSrc, pSrcDst);
}
nrxStatus nrxsMulC_32f(const float* pSrc, float val, float* pDst, int len) {
  // The first lambda hands the constant to realConstant and returns its answer; the second holds
  // the general product. Keeping them apart leaves the choice to the frame, and the kernel itself
  // has no special case for any val.
  return nrx::callFrameWithTrivialCases(
      len, [&] { return nrx::mul::realConstant(val, pSrc, pDst, len); },
      [&] { ownsMulC_32f(pSrc, val, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsMulC_32f_I(float val, float* pSrcDst, int len) {
  // The in-place helper takes no source pointer, since the data already lies in its destination.
  return nrx::callFrameWithTrivialCases(
      len, [&] { return nrx::mul::realConstantInPlace(val, pSrcDst, len); },
      [&] { ownsMulC_32f_I(val, pSrcDst, len); }, pSrcDst);
}

nrxStatus nrxsMul_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_64f(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}
nrxStatus nrxsMul_64f_I(const double* pSrc, double* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_64f_I(pSrc, pSrcDst, len); }, pSrc, pSrcDst);
}
nrxStatus nrxsMulC_64f(const double* pSrc, double val, double* pDst, int len) {
  return nrx::callFrameWithTrivialCases(
      len, [&] { return nrx::mul::realConstant(val, pSrc, pDst, len); },
      [&] { ownsMulC_64f(pSrc, val, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsMulC_64f_I(double val, double* pSrcDst, int len) {
  return nrx::callFrameWithTrivialCases(
      len, [&] { return nrx::mul::realConstantInPlace(val, pSrcDst, len); },
      [&] { ownsMulC_64f_I(val, pSrcDst, len); }, pSrcDst);
}

nrxStatus nrxsMul_32fc(const nrx32fc* pSrc1, const nrx32fc* pSrc2, nrx32fc* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_32fc(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}
nrxStatus nrxsMul_32fc_I(const nrx32fc* pSrc, nrx32fc* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_32fc_I(pSrc, pSrcDst, len); }, pSrc, pSrcDst);
}
nrxStatus nrxsMulC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len) {
  // Complex constants use the plain frame, which never sees val. Even a constant of (1, 0)
  // therefore goes through the full complex arithmetic whenever the kernel runs, unlike the real
  // constants, which are first offered to realConstant.
  return nrx::callFrame(len, [&] { ownsMulC_32fc(pSrc, val, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsMulC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMulC_32fc_I(val, pSrcDst, len); }, pSrcDst);
}

nrxStatus nrxsMul_64fc(const nrx64fc* pSrc1, const nrx64fc* pSrc2, nrx64fc* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_64fc(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}
nrxStatus nrxsMul_64fc_I(const nrx64fc* pSrc, nrx64fc* pSrcDst, int len) {
  return nrx::callFrame(len, [&] { ownsMul_64fc_I(pSrc, pSrcDst, len); }, pSrc, pSrcDst);
}
nrxStatus nrxsMulC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len) {
  return nrx::callFrame(len, [&] { ownsMulC_64fc(pSrc, val, pDst, len); }, pSrc, pDst);
}
nrxStatus nrxsMulC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len) {
  // The kernel receives val by value and prepares its factor before writing, so no store to
  // pSrcDst can alter the constant during the call.
  return nrx::callFrame(len, [&] { ownsMulC_64fc_I(val, pSrcDst, len); }, pSrcDst);
}

}  // extern "C"
