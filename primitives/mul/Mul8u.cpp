// Products of 8-bit unsigned vectors and of an 8-bit vector by a constant,
// scaled and saturated to 0..255, and the exact product into 16 bits: the
// five public functions and their nineteen kernels.
#include <nrx.h>

#include <smmintrin.h>

#include <cstddef>
#include <cstdint>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/mul/IntLanes.h"
#include "primitives/mul/IntScheme.h"
#include "primitives/mul/IntWalk.h"
#include "primitives/mul/Mul8uKernels.h"
#include "primitives/mul/MulAccess.h"
#include "primitives/mul/MulFrame.h"

namespace {

using namespace nrx::mul;

// ---- The second factor: bytes from s2, or the constant ----------------------

template <bool kConst>
struct Factor8u {
  // When the second factor comes from memory, these three members keep their zero defaults and
  // nothing reads them: each use sits behind a test of kConst.
  uint8_t val = 0;
  __m128i words = _mm_setzero_si128();  // val in every 16-bit lane
  __m128i lanes = _mm_setzero_si128();  // val in every 32-bit lane

  // With a constant, s2 is never dereferenced. mulC and mulCInPlace rely on that, since they pass
  // a null second source.
  int32_t one(const uint8_t* s2) const {
    if constexpr (kConst) {
      return val;
    } else {
      return loadUnaligned<uint8_t>(s2);
    }
  }
  // Four factors in 32-bit lanes.
  __m128i quad(const uint8_t* s2) const {
    if constexpr (kConst) {
      return lanes;
    } else {
      // An unaligned 4-byte load, zero-extended, so that exactly the four factors are read and
      // nothing past the end of a short array.
      return _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(loadUnaligned<uint32_t>(s2))));
    }
  }
};

// val is unsigned, so both broadcasts are zero-extended: 200 becomes 0x00C8 in the 16-bit lanes
// and 0x000000C8 in the 32-bit ones. The zero upper half of the 32-bit lanes is what lets
// shortBlock multiply them with _mm_madd_epi16.
template <bool kConst>
Factor8u<kConst> constantFactor(uint8_t val) {
  return Factor8u<kConst>{val, _mm_set1_epi16(val), _mm_set1_epi32(val)};
}

// The low byte of each 32-bit lane of v, at bytes 4 * group to 4 * group + 3.
template <int kGroup>
inline __m128i gatherLowBytes(__m128i v) {
  // A shuffle index with its top bit set writes a zero byte. All bytes outside the group are
  // therefore zero, and four groups can be merged with a plain OR.
  constexpr char z = static_cast<char>(0x80);
  constexpr int b = 4 * kGroup;
  // For group 1, b is 4: result bytes 4, 5, 6 and 7 take source bytes 0, 4, 8 and 12, the low
  // bytes of the four lanes.
  auto at = [&](int i) { return static_cast<char>(i >= b && i < b + 4 ? 4 * (i - b) : z); };
  return _mm_shuffle_epi8(v, _mm_setr_epi8(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8), at(9),
                                           at(10), at(11), at(12), at(13), at(14), at(15)));
}

// ---- The kinds -------------------------------------------------------------------
// words(): exact 16-bit products (at most 65025) to lanes that pack with
// signed-to-unsigned saturation to the result; lanes(): the same on exact
// 32-bit products, before the minimum with 255.

// Lanes of 32768 or more (bit 15 set) are complemented: they become
// positive lanes of at least 510, which pack to 255.
struct Plain {
  // The pack reads its lanes as signed, so a product of 40000 (0x9C40) would count as negative and
  // pack to 0. Complemented it is 0x63BF, or 25535, which packs to 255. Products below 32768 have
  // an all-zero sign mask and pass unchanged.
  __m128i words(__m128i p) const { return _mm_xor_si128(p, _mm_srai_epi16(p, 15)); }
  __m128i lanes(__m128i p) const { return p; }
  uint8_t value(int32_t p) const { return clampedValue<uint8_t>(p); }
};

// (p + bit 1 of p) >> 1 stays below 65536 and gives at most 32513.
struct OneSfs {
  // Halves go to the even neighbour: adding bit 1 of p, the lowest bit of the quotient, lifts a
  // tie only when the quotient is odd. 3 gives (3 + 1) >> 1 = 2, and 5 gives (5 + 0) >> 1 = 2. The
  // shifts must be logical, because p may have bit 15 set.
  __m128i words(__m128i p) const {
    const __m128i parity = _mm_and_si128(_mm_srli_epi16(p, 1), _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(p, parity), 1);
  }
  __m128i lanes(__m128i p) const { return roundOneLanes(p); }
  uint8_t value(int32_t p) const { return roundedValue<uint8_t>(p, 1); }
};

// The direct sum p + 2^(sf-1) - 1 + b leaves 16 bits at sf 16, so the
// 16-bit lanes round in halves:
// ((p >> 1) + (((p & 1) + 2^(sf-1) - 1 + b) >> 1)) >> (sf - 1).
struct PosSfs {
  // sf serves the scalar value(), while the vector members hold what words() and lanes() need,
  // built once per call. The shifts by a run-time amount take their count from the low 64 bits of
  // a register, hence count and countLess1.
  int sf;
  __m128i addend;
  __m128i count;
  __m128i countLess1;
  RoundLanes round;
  explicit PosSfs(int scaleFactor)
      : sf(scaleFactor),
        addend(_mm_set1_epi16(static_cast<short>((1 << (scaleFactor - 1)) - 1))),
        count(_mm_cvtsi32_si128(scaleFactor)),
        countLess1(_mm_cvtsi32_si128(scaleFactor - 1)),
        round(scaleFactor) {}

  __m128i words(__m128i p) const {
    const __m128i one = _mm_set1_epi16(1);
    // Bit sf of p, the lowest bit of the truncated quotient. At sf 16 the shift count exceeds the
    // lane width and the shift yields 0, which is the right parity, since any 16-bit p has
    // quotient 0.
    const __m128i parity = _mm_and_si128(_mm_srl_epi16(p, count), one);
    const __m128i low = _mm_add_epi16(_mm_add_epi16(_mm_and_si128(p, one), addend), parity);
    // With sf 2 the addend is 1. For p = 6 (1.5) parity is 1 and low is 2, so (3 + 1) >> 1 = 2;
    // for p = 10 (2.5) parity is 0 and low is 1, so (5 + 0) >> 1 = 2. The sum of the halves peaks
    // at 32512 + 16384 = 48896, so it never leaves an unsigned 16-bit lane.
    return _mm_srl_epi16(_mm_add_epi16(_mm_srli_epi16(p, 1), _mm_srli_epi16(low, 1)), countLess1);
  }
  __m128i lanes(__m128i p) const { return round.apply(p); }
  uint8_t value(int32_t p) const { return roundedValue<uint8_t>(p, sf); }
};

// min(p, 128) first, an unsigned minimum through signed lanes: p - 0x8000
// against 0x8080; the left shift by k then drops the 0x8000 bit and leaves
// min(p, 128) * 2^k, at most 16384.
struct NegSfs {
  // words() holds for shifts of 1 to 7. A shift of 0 would leave the 0x8000 bias in the lane, and
  // at 8 the clamped 128 would become 32768, which the signed pack turns into 0.
  int k;
  __m128i count;
  explicit NegSfs(int shift) : k(shift), count(_mm_cvtsi32_si128(shift)) {}

  __m128i words(__m128i p) const {
    const __m128i biased = _mm_sub_epi16(p, _mm_set1_epi16(static_cast<short>(0x8000)));
    // Clamping to 128 loses nothing, because 128 * 2 already exceeds 255. With k = 1, p = 100
    // becomes 0x8064 and shifts to 200, while p = 200 is cut to 0x8080 and shifts to 256, which
    // packs to 255.
    return _mm_sll_epi16(_mm_min_epi16(biased, _mm_set1_epi16(static_cast<short>(0x8080))), count);
  }
  // No clamp is needed first here: the largest value, 65025 * 128 = 8323200, fits a 32-bit lane,
  // and finish() takes the minimum with 255 afterwards.
  __m128i lanes(__m128i p) const { return _mm_sll_epi32(p, count); }
  uint8_t value(int32_t p) const { return shiftedValue<uint8_t>(p, k); }
};

// ---- The product ops ------------------------------------------------------------

template <class K, bool kConst, int kSeparate, size_t kElems, size_t kShort>
struct Product8u {
  // kElems is the number of elements per long block and has to be a multiple of 16, since block()
  // works in whole 16-byte vectors.
  static constexpr size_t kSrcBytes = 1;
  static constexpr size_t kDstBytes = 1;
  static constexpr size_t kBlock = kElems;
  static constexpr bool kTwoSources = !kConst;
  // The number of source arrays that are not the destination: 2 in mul, 1 in mulInPlace and mulC,
  // 0 in mulCInPlace.
  static constexpr int kSeparateSources = kSeparate;
  static constexpr size_t kShortBlock = kShort;

  K kind;
  Factor8u<kConst> f;

  // The 16-bit products of the low and high eight bytes.
  template <Load L2>
  void products(__m128i x, const uint8_t* s2, __m128i& lo, __m128i& hi) const {
    // Interleaving with zero widens the bytes to 16 bits. The low half of each 16-bit product is
    // then the whole product, as 255 * 255 = 65025 is below 65536, but the lanes must be read as
    // unsigned.
    const __m128i z = _mm_setzero_si128();
    if constexpr (kConst) {
      lo = _mm_mullo_epi16(_mm_unpacklo_epi8(x, z), f.words);
      hi = _mm_mullo_epi16(_mm_unpackhi_epi8(x, z), f.words);
    } else {
      const __m128i y = load<L2, __m128i>(s2);
      lo = _mm_mullo_epi16(_mm_unpacklo_epi8(x, z), _mm_unpacklo_epi8(y, z));
      hi = _mm_mullo_epi16(_mm_unpackhi_epi8(x, z), _mm_unpackhi_epi8(y, z));
    }
  }

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    constexpr size_t kVecs = kElems / 16;
    // The results of the whole block are collected here and stored after the last load, so no
    // store of the block comes before one of its own loads.
    __m128i w[kVecs];
    unroll<kVecs>([&](auto i) {
      __m128i lo;
      __m128i hi;
      products<L2>(load<L1, __m128i>(s1 + 16 * i), s2 + 16 * i, lo, hi);
      // The low eight products go first, which restores the element order that the unpacking
      // split.
      w[i] = _mm_packus_epi16(kind.words(lo), kind.words(hi));
    });
    unroll<kVecs>([&](auto i) { store<S>(d + 16 * i, w[i]); });
  }

  // 32-bit lanes: the kind's step, the minimum with 255, the low bytes.
  template <int kGroup>
  __m128i finish(__m128i p) const {
    // After the minimum each lane is at most 255, so its low byte is the complete result and
    // dropping the other three loses nothing. The comparison is unsigned.
    return gatherLowBytes<kGroup>(_mm_min_epu32(kind.lanes(p), _mm_set1_epi32(255)));
  }

  template <Load L1, Load L2, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    // The 4-element form reads and writes through unaligned accesses whatever L1, L2 and S say.
    if constexpr (kShort == 4) {
      const __m128i x = _mm_cvtepu8_epi32(_mm_cvtsi32_si128(static_cast<int>(loadUnaligned<uint32_t>(s1))));
      // Each 32-bit lane holds a factor of at most 255 in its low half and zero in its high half,
      // so the multiply-add gives a * b + 0 * 0, the exact 32-bit product.
      storeLow<4>(d, finish<0>(_mm_madd_epi16(x, f.quad(s2))));
    } else {
      const __m128i x = load<L1, __m128i>(s1);
      __m128i g[4];
      if constexpr (kConst) {
        // Step i brings bytes 4 * i to 4 * i + 3 to the bottom, where the zero extension picks
        // them up. The byte shift accepts only a compile-time count, so i has to be usable as a
        // constant.
        unroll<4>([&](auto i) { g[i] = _mm_mullo_epi32(_mm_cvtepu8_epi32(_mm_srli_si128(x, 4 * i)), f.lanes); });
      } else {
        __m128i lo;
        __m128i hi;
        products<L2>(x, s2, lo, hi);
        const __m128i z = _mm_setzero_si128();
        // Elements 0 to 7 are in lo and 8 to 15 in hi, so g[i] ends up with elements 4 * i to 4 *
        // i + 3, the same layout as in the constant branch and the one that finish<i> expects.
        g[0] = _mm_unpacklo_epi16(lo, z);
        g[1] = _mm_unpackhi_epi16(lo, z);
        g[2] = _mm_unpacklo_epi16(hi, z);
        g[3] = _mm_unpackhi_epi16(hi, z);
      }
      // The four results occupy disjoint groups of four bytes with zeros elsewhere, so OR joins
      // them in element order.
      const __m128i r = _mm_or_si128(_mm_or_si128(finish<0>(g[0]), finish<1>(g[1])),
                                     _mm_or_si128(finish<2>(g[2]), finish<3>(g[3])));
      store<S>(d, r);
    }
  }

  // Both factors are read before the store, so d may be the address of either one.
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<uint8_t>(d, kind.value(static_cast<int32_t>(loadUnaligned<uint8_t>(s1)) * f.one(s2)));
  }
};

// 255 where both factors are non-zero, 0 elsewhere, by byte compares.
template <int kSeparate>
struct Bound8u {
  static constexpr size_t kSrcBytes = 1;
  static constexpr size_t kDstBytes = 1;
  static constexpr size_t kBlock = 32;
  static constexpr bool kTwoSources = true;
  static constexpr int kSeparateSources = kSeparate;
  static constexpr size_t kShortBlock = 16;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    __m128i w[2];
    unroll<2>([&](auto i) {
      const __m128i z = _mm_setzero_si128();
      const __m128i x = load<L1, __m128i>(s1 + 16 * i);
      const __m128i y = load<L2, __m128i>(s2 + 16 * i);
      // A byte is 0xFF here if either factor is zero, and the inversion below turns that into the
      // result: 3 and 0 give 0, 3 and 7 give 255.
      const __m128i zero = _mm_or_si128(_mm_cmpeq_epi8(x, z), _mm_cmpeq_epi8(y, z));
      w[i] = _mm_xor_si128(zero, _mm_set1_epi8(-1));
    });
    unroll<2>([&](auto i) { store<S>(d + 16 * i, w[i]); });
  }
  // As this body writes nothing, the op must be walked with a row that uses no short vectors, as
  // RowBound does; under another row those elements would stay unwritten.
  template <Load, Load, Store>
  void shortBlock(const uint8_t*, const uint8_t*, uint8_t*) const {}  // no short vectors
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    storeUnaligned<uint8_t>(d, boundValue<uint8_t>(loadUnaligned<uint8_t>(s1), loadUnaligned<uint8_t>(s2)));
  }
};

// The exact 16-bit products, stored as they are.
struct Widen8u16u {
  static constexpr size_t kSrcBytes = 1;
  // The destination advances twice as fast as the sources: a long block reads 32 bytes from each
  // source and writes 64. A destination overlapping a source could thus overwrite factors not yet
  // read.
  static constexpr size_t kDstBytes = 2;
  static constexpr size_t kBlock = 32;
  static constexpr bool kTwoSources = true;
  static constexpr int kSeparateSources = 2;
  static constexpr size_t kShortBlock = 8;

  template <Load L1, Load L2, Store S>
  void block(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    const __m128i z = _mm_setzero_si128();
    __m128i p[4];
    unroll<2>([&](auto i) {
      const __m128i x = load<L1, __m128i>(s1 + 16 * i);
      const __m128i y = load<L2, __m128i>(s2 + 16 * i);
      // Source vector i fills destination vectors 2 * i and 2 * i + 1, low half first, which keeps
      // the products in element order.
      p[2 * i] = _mm_mullo_epi16(_mm_unpacklo_epi8(x, z), _mm_unpacklo_epi8(y, z));
      p[2 * i + 1] = _mm_mullo_epi16(_mm_unpackhi_epi8(x, z), _mm_unpackhi_epi8(y, z));
    });
    unroll<4>([&](auto i) { store<S>(d + 16 * i, p[i]); });
  }
  template <Load, Load, Store S>
  void shortBlock(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    // Loads exactly eight bytes and has no alignment requirement, so the two load variants are
    // left unnamed; the 16-byte store still follows S.
    const __m128i x = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s1)));
    const __m128i y = _mm_cvtepu8_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(s2)));
    store<S>(d, _mm_mullo_epi16(x, y));
  }
  void one(const uint8_t* s1, const uint8_t* s2, uint8_t* d) const {
    // The product is at most 65025, so the cast to 16 bits cuts nothing off and no clamp is
    // needed.
    storeUnaligned<uint16_t>(d, static_cast<uint16_t>(loadUnaligned<uint8_t>(s1) * loadUnaligned<uint8_t>(s2)));
  }
};

// ---- The path table -------------------------------------------------------------
// The long path starts at its block plus the longest head of 15.

using RowPlainConstant = IntRow<47, ShortVectors::kAligned>;  // blocks of 32, 16-blocks
using RowPlain = IntRow<31, ShortVectors::kAligned>;          // blocks of 16, 16-blocks
using RowRounding = IntRow<31, ShortVectors::kFromFirst>;     // blocks of 16, 4-blocks
using RowBound = IntRow<47, ShortVectors::kNone>;             // blocks of 32
using RowWiden = IntRow<39, ShortVectors::kAligned>;          // blocks of 32, 8-blocks

// Derives the op's short block from its row so the two agree: 16 elements for RowPlain and
// RowPlainConstant, 4 for RowRounding. Bound8u and Widen8u16u state their own.
template <class Row>
constexpr size_t kShortOf = Row::kShort == ShortVectors::kAligned ? 16 : 4;

template <class Row, size_t kElems, class K>
void mul(const K& kind, const uint8_t* a, const uint8_t* b, uint8_t* d, int len) {
  runIntKernel<Row>(Product8u<K, false, 2, kElems, kShortOf<Row>>{kind, {}}, a, b, d, len);
}
template <class Row, size_t kElems, class K>
void mulInPlace(const K& kind, const uint8_t* s, uint8_t* sd, int len) {
  // The shared array is passed as the second source and as the destination. Which factor comes
  // first does not matter, as the product commutes.
  runIntKernel<Row>(Product8u<K, false, 1, kElems, kShortOf<Row>>{kind, {}}, s, sd, sd, len);
}
template <class Row, size_t kElems, class K>
void mulC(const K& kind, const uint8_t* s, uint8_t val, uint8_t* d, int len) {
  // The factor travels inside the op, so the second source is null and kTwoSources is false.
  runIntKernel<Row>(Product8u<K, true, 1, kElems, kShortOf<Row>>{kind, constantFactor<true>(val)}, s, nullptr, d, len);
}
template <class Row, size_t kElems, class K>
void mulCInPlace(const K& kind, uint8_t val, uint8_t* sd, int len) {
  runIntKernel<Row>(Product8u<K, true, 0, kElems, kShortOf<Row>>{kind, constantFactor<true>(val)}, sd, nullptr, sd,
                    len);
}

}  // namespace

extern "C" {

// ---- Kernels ----------------------------------------------------------------------

void ownsMulC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  // Row and block size have to be chosen together: a threshold of 47 is 32 + 15 and goes with
  // blocks of 32, while the rows with 31 = 16 + 15 go with blocks of 16.
  mulC<RowPlainConstant, 32>(Plain{}, pSrc, val, pDst, len);
}
void ownsMulC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  mulC<RowRounding, 16>(OneSfs{}, pSrc, val, pDst, len);
}
void ownsMulC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  mulC<RowRounding, 16>(PosSfs(scaleFactor), pSrc, val, pDst, len);
}
void ownsMulC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift) {
  // shift is the negated scale factor, a positive number, and must stay within the 1 to 7 that
  // NegSfs::words can handle.
  mulC<RowPlain, 16>(NegSfs(shift), pSrc, val, pDst, len);
}

void ownsMulC_8u_I(uint8_t val, uint8_t* pSrcDst, int len) {
  mulCInPlace<RowPlainConstant, 32>(Plain{}, val, pSrcDst, len);
}
void ownsMulC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len) {
  mulCInPlace<RowRounding, 16>(OneSfs{}, val, pSrcDst, len);
}
void ownsMulC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  mulCInPlace<RowRounding, 16>(PosSfs(scaleFactor), val, pSrcDst, len);
}
void ownsMulC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift) {
  mulCInPlace<RowPlain, 16>(NegSfs(shift), val, pSrcDst, len);
}

void ownsMul_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  mul<RowPlain, 16>(Plain{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  mul<RowRounding, 16>(OneSfs{}, pSrc1, pSrc2, pDst, len);
}
void ownsMul_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  mul<RowRounding, 16>(PosSfs(scaleFactor), pSrc1, pSrc2, pDst, len);
}
void ownsMul_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift) {
  mul<RowPlain, 16>(NegSfs(shift), pSrc1, pSrc2, pDst, len);
}
void ownsMul_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  // No scale factor is passed because it no longer matters: from -8 down even the smallest
  // non-zero product, 1, scales to at least 256 and saturates.
  runIntKernel<RowBound>(Bound8u<2>{}, pSrc1, pSrc2, pDst, len);
}

void ownsMul_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  mulInPlace<RowPlain, 16>(Plain{}, pSrc, pSrcDst, len);
}
void ownsMul_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  mulInPlace<RowRounding, 16>(OneSfs{}, pSrc, pSrcDst, len);
}
void ownsMul_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  mulInPlace<RowRounding, 16>(PosSfs(scaleFactor), pSrc, pSrcDst, len);
}
void ownsMul_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift) {
  mulInPlace<RowPlain, 16>(NegSfs(shift), pSrc, pSrcDst, len);
}
void ownsMul_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  runIntKernel<RowBound>(Bound8u<1>{}, pSrc, pSrcDst, pSrcDst, len);
}

void ownsMul_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len) {
  runIntKernel<RowWiden>(Widen8u16u{}, pSrc1, pSrc2, pDst, len);
}

// ---- Public functions ----------------------------------------------------------------

// At -8 and below every non-zero product saturates: the constant is
// non-zero there, so the addition family's bound kernels, which write 255
// for every non-zero element, give the result without it.
nrxStatus nrxsMulC_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  return scaledConstantProduct<Family8u>(
      len, scaleFactor, val == 0, val == 1,
      ScaledKernels{[&] { ownsMulC_8u_I(val, pSrcDst, len); }, [&] { ownsMulC_8u_I_1Sfs(val, pSrcDst, len); },
                    [&](int sf) { ownsMulC_8u_I_PosSfs(val, pSrcDst, len, sf); },
                    [&](int k) { ownsMulC_8u_I_NegSfs(val, pSrcDst, len, k); },
                    [&] { ownsAddC_8u_I_Bound(pSrcDst, len); }, [&] { return nrxsZero_8u(pSrcDst, len); }},
      untouched, pSrcDst);
}

nrxStatus nrxsMulC_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  // A constant of 1 can leave the values as they are, but pDst must still be filled, so a copy is
  // passed where the in-place form passes untouched.
  return scaledConstantProduct<Family8u>(
      len, scaleFactor, val == 0, val == 1,
      ScaledKernels{[&] { ownsMulC_8u(pSrc, val, pDst, len); }, [&] { ownsMulC_8u_1Sfs(pSrc, val, pDst, len); },
                    [&](int sf) { ownsMulC_8u_PosSfs(pSrc, val, pDst, len, sf); },
                    [&](int k) { ownsMulC_8u_NegSfs(pSrc, val, pDst, len, k); },
                    [&] { ownsAddC_8u_Bound(pSrc, pDst, len); }, [&] { return nrxsZero_8u(pDst, len); }},
      [&] { return nrxsCopy_8u(pSrc, pDst, len); }, pSrc, pDst);
}

nrxStatus nrxsMul_8u_ISfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  // The callables are matched by position: plain, scale factor 1, larger positive factors,
  // negative ones, bound, zero. The fourth receives the shift, not the scale factor. Zeroing needs
  // no source: from scale factor 17 up every product rounds to 0, as 65025 / 131072 is below one
  // half, whereas at 16 the largest still gives 1.
  return scaledProduct<Family8u>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_8u_I(pSrc, pSrcDst, len); }, [&] { ownsMul_8u_I_1Sfs(pSrc, pSrcDst, len); },
                    [&](int sf) { ownsMul_8u_I_PosSfs(pSrc, pSrcDst, len, sf); },
                    [&](int k) { ownsMul_8u_I_NegSfs(pSrc, pSrcDst, len, k); },
                    [&] { ownsMul_8u_I_Bound(pSrc, pSrcDst, len); }, [&] { return nrxsZero_8u(pSrcDst, len); }},
      pSrc, pSrcDst);
}

nrxStatus nrxsMul_8u_Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  return scaledProduct<Family8u>(
      len, scaleFactor,
      ScaledKernels{[&] { ownsMul_8u(pSrc1, pSrc2, pDst, len); }, [&] { ownsMul_8u_1Sfs(pSrc1, pSrc2, pDst, len); },
                    [&](int sf) { ownsMul_8u_PosSfs(pSrc1, pSrc2, pDst, len, sf); },
                    [&](int k) { ownsMul_8u_NegSfs(pSrc1, pSrc2, pDst, len, k); },
                    [&] { ownsMul_8u_Bound(pSrc1, pSrc2, pDst, len); }, [&] { return nrxsZero_8u(pDst, len); }},
      pSrc1, pSrc2, pDst);
}

nrxStatus nrxsMul_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len) {
  // Without a scale factor there is no case to select, so the call goes straight from the common
  // frame to the one kernel.
  return nrx::callFrame(len, [&] { ownsMul_8u16u(pSrc1, pSrc2, pDst, len); }, pSrc1, pSrc2, pDst);
}

}  // extern "C"
