// Minimum and maximum of one vector, with the first index and of absolute
// values.
//
// Integer results are exact whatever the lane order. The float results
// depend on where NaNs meet which lanes, so the float kernels keep the lane
// structures described beside them exactly: the keep rule inside SIMD
// lanes (minps/maxps with the current value first) and the strict rule (a
// candidate replaces only when it is strictly better, by an ordered
// compare) wherever elements are taken one by one with their index.
#include <nrx.h>

#include <smmintrin.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/StatsAccess.h"
#include "primitives/core/StatsExtremaKernels.h"

namespace {

using nrx::address;
using nrx::isAligned;
using nrx::stats::ld4;
using nrx::stats::leadTo16;
using nrx::loadElement;
using nrx::storeElement;
using nrx::misalignment;

// Finds the smallest or largest element of a vector, or of its absolute values, and on request the
// position where it occurs. The public functions check their arguments and then run a template
// whose parameter D, MinDir or MaxDir, supplies the ordering, so one body serves both directions.
// Index searches either carry a Running pair along or find the value first and then look up its
// bit pattern. With a null pIndx the indexed functions hand over to the value-only ones. The
// templates read element 0 unconditionally, so they need len >= 1, and they share no state between
// calls.
constexpr int kShortIndx32f = 34;
// From this length on, aligned 64f vectors take twoPass64f instead of shortIndx. The two treat
// NaNs differently, so moving the limit can change results, not just speed.
constexpr int kShortIndx64f = 32;
constexpr int kShortIndx16s = 32;
// Block sizes count elements and come to 8192 bytes for both types. They must stay multiples of
// the finders' steps (8 floats, 16 shorts), which also keeps each following block 16-byte aligned.
constexpr int kBlock32f = 2048;
constexpr int kBlock16s = 4096;

// ---- Directions ------------------------------------------------------------

struct MinDir {
  // keep(c, x): c only when c < x.
  static __m128 keep(__m128 c, __m128 x) { return _mm_min_ps(c, x); }
  static __m128d keep(__m128d c, __m128d x) { return _mm_min_pd(c, x); }
  // Works on lane 0 only; the upper lanes are copied from c. The lead-in and tail loops rely on
  // that to feed in single elements without disturbing the other lanes.
  static __m128 keepLow(__m128 c, __m128 x) { return _mm_min_ss(c, x); }
  static __m128d keepLow(__m128d c, __m128d x) { return _mm_min_sd(c, x); }
  template <typename T>
  static T keep(T c, T x) {
    // Written so that x comes back on a tie or when either side is NaN, exactly as minps does.
    // Swapping the operands would change which zero sign and which NaN survives.
    return c < x ? c : x;
  }
  // The strict rule: x replaces c only when x < c.
  template <typename T>
  static bool better(T x, T c) {
    // Every comparison with a NaN is false, so a NaN candidate is never taken and a NaN already
    // held is never replaced. Ties are refused too, which keeps the earlier index.
    return x < c;
  }
  static __m128 betterMask(__m128 x, __m128 c) { return _mm_cmplt_ps(x, c); }
  static __m128d betterMask(__m128d x, __m128d c) { return _mm_cmplt_pd(x, c); }
  static __m128i v16(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }
  static __m128i v32(__m128i a, __m128i b) { return _mm_min_epi32(a, b); }
  // The unsigned forms serve the absolute-value searches, whose lanes can hold 2^31.
  static __m128i vu16(__m128i a, __m128i b) { return _mm_min_epu16(a, b); }
  static __m128i vu32(__m128i a, __m128i b) { return _mm_min_epu32(a, b); }
};

// Mirrors MinDir member for member, with the same argument order: maxps also returns its second
// operand on ties and NaNs, so c has to stay first.
struct MaxDir {
  static __m128 keep(__m128 c, __m128 x) { return _mm_max_ps(c, x); }
  static __m128d keep(__m128d c, __m128d x) { return _mm_max_pd(c, x); }
  static __m128 keepLow(__m128 c, __m128 x) { return _mm_max_ss(c, x); }
  static __m128d keepLow(__m128d c, __m128d x) { return _mm_max_sd(c, x); }
  template <typename T>
  static T keep(T c, T x) {
    return c > x ? c : x;
  }
  template <typename T>
  static bool better(T x, T c) {
    return x > c;
  }
  static __m128 betterMask(__m128 x, __m128 c) { return _mm_cmpgt_ps(x, c); }
  static __m128d betterMask(__m128d x, __m128d c) { return _mm_cmpgt_pd(x, c); }
  static __m128i v16(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }
  static __m128i v32(__m128i a, __m128i b) { return _mm_max_epi32(a, b); }
  static __m128i vu16(__m128i a, __m128i b) { return _mm_max_epu16(a, b); }
  static __m128i vu32(__m128i a, __m128i b) { return _mm_max_epu32(a, b); }
};

NRX_ALWAYS_INLINE __m128i ldu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

// With kAligned set, p must lie on a 16-byte boundary, as the aligned load faults otherwise.
template <bool kAligned>
NRX_ALWAYS_INLINE __m128i ldi(const void* p) {
  if constexpr (kAligned) {
    return _mm_load_si128(static_cast<const __m128i*>(p));
  } else {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
  }
}

// ---- Integer extremes (exact, any lane order) ---------------------------------

// Vector operation of the element type: signed or unsigned, 16 or 32 bits.
template <typename T, class D>
NRX_ALWAYS_INLINE __m128i vop(__m128i a, __m128i b) {
  // The cast of -1 tests signedness: int16_t gives -1, uint16_t gives 65535. A type that is not 2
  // bytes wide is handled as 32-bit lanes, so T must have 16 or 32 bits.
  if constexpr (sizeof(T) == 2 && static_cast<T>(-1) < 0) {
    return D::v16(a, b);
  } else if constexpr (sizeof(T) == 2) {
    return D::vu16(a, b);
  } else if constexpr (static_cast<T>(-1) < 0) {
    return D::v32(a, b);
  } else {
    return D::vu32(a, b);
  }
}

// The lanes of v reduced by the direction. 16-bit lanes go through the
// unsigned horizontal minimum (phminposuw) after a flip that maps the
// wanted order onto the unsigned one; 32-bit lanes fold halves.
template <typename T, class D>
NRX_ALWAYS_INLINE T reduceLanes(__m128i v) {
  if constexpr (sizeof(T) == 2) {
    constexpr bool kSigned = static_cast<T>(-1) < 0;
    constexpr bool kMin = std::is_same_v<D, MinDir>;
    // The flip makes the wanted extreme the smallest unsigned value. For a signed minimum 0x8000
    // sends -32768 to 0; for a signed maximum 0x7FFF sends 32767 to 0 and -32768 to 65535. With
    // lanes 5 and -3 and a maximum, 5 becomes 0x7FFA and -3 becomes 0x8002, so 5 wins.
    const short flip = kSigned ? (kMin ? static_cast<short>(0x8000) : 0x7FFF) : (kMin ? 0 : static_cast<short>(0xFFFF));
    const __m128i f = _mm_set1_epi16(flip);
    // phminposuw leaves the minimum in lane 0 and its position in lane 1. The second xor undoes
    // the flip, and only lane 0 is read.
    return static_cast<T>(_mm_extract_epi16(_mm_xor_si128(_mm_minpos_epu16(_mm_xor_si128(v, f)), f), 0));
  } else {
    // 0x4E swaps the 64-bit halves and 0xB1 swaps neighbours. For a minimum, {7, 2, 9, 4} first
    // becomes {7, 2, 7, 2}, after which lane 0 meets its neighbour and holds 2.
    v = vop<T, D>(v, _mm_shuffle_epi32(v, 0x4E));
    v = vop<T, D>(v, _mm_shuffle_epi32(v, 0xB1));
    return static_cast<T>(_mm_cvtsi128_si32(v));
  }
}

// The extreme of n elements (n >= 1), each first mapped by f (a vector and
// a scalar form of the same map). Vectors shorter than one register go one
// by one, so nothing past the last element is read.
template <typename T, class D, class Map>
NRX_ALWAYS_INLINE T intExtreme(const T* x, size_t n, Map f) {
  constexpr size_t kL = 16 / sizeof(T);
  if (n < kL) {
    T r = f(loadElement(x));
    for (size_t i = 1; i < n; ++i) r = D::keep(r, f(loadElement(x + i)));
    return r;
  }
  // All four accumulators start from the first register. The repeats are harmless because an
  // extreme does not change when an element is counted twice, and no artificial start value is
  // needed.
  __m128i a = f(ldu(x));
  __m128i b = a;
  __m128i c = a;
  __m128i d = a;
  size_t i = kL;
  // Four separate accumulators keep the steps of one round independent of each other; they are
  // merged only after the loops.
  for (; i + 4 * kL <= n; i += 4 * kL) {
    a = vop<T, D>(a, f(ldu(x + i)));
    b = vop<T, D>(b, f(ldu(x + i + kL)));
    c = vop<T, D>(c, f(ldu(x + i + 2 * kL)));
    d = vop<T, D>(d, f(ldu(x + i + 3 * kL)));
  }
  for (; i + kL <= n; i += kL) a = vop<T, D>(a, f(ldu(x + i)));
  // For 21 shorts the registers at 0 and 8 are done and i is 16, so this one covers elements 13 to
  // 20 and meets 13 to 15 again. The early return above guarantees n >= kL, so the address never
  // falls before x.
  if (i < n) a = vop<T, D>(a, f(ldu(x + n - kL)));  // the last register overlaps, which an extreme allows
  a = vop<T, D>(vop<T, D>(a, b), vop<T, D>(c, d));
  return reduceLanes<T, D>(a);
}

// The map for plain extremes. The non-template overload wins for registers, the template takes the
// scalars of the short path.
struct Identity {
  __m128i operator()(__m128i v) const { return v; }
  template <typename T>
  T operator()(T v) const {
    return v;
  }
};

// a(x) for 16s: |x| with |-32768| = 32767, kept as unsigned 16-bit lanes.
struct SatAbs16 {
  // pabsw leaves -32768 as 0x8000, which reads as 32768 in an unsigned lane; the unsigned minimum
  // with 0x7FFF brings it to 32767 and leaves all other values alone.
  __m128i operator()(__m128i v) const { return _mm_min_epu16(_mm_abs_epi16(v), _mm_set1_epi16(0x7FFF)); }
  uint16_t operator()(int16_t v) const { return static_cast<uint16_t>(v == INT16_MIN ? 32767 : (v < 0 ? -v : v)); }
};

// |x| for 32s as an unsigned value, so |-2^31| is 2^31.
struct UAbs32 {
  __m128i operator()(__m128i v) const { return _mm_abs_epi32(v); }
  uint32_t operator()(int32_t v) const {
    // Subtracting in unsigned arithmetic wraps instead of overflowing, so INT32_MIN yields
    // 2147483648, the same bits pabsd leaves in the vector form.
    return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
  }
};

// The smallest value is caught first because its negation does not fit the type: -32768 gives
// 32767, the same result as -32767.
template <typename T>
NRX_ALWAYS_INLINE T satAbs(T v) {
  if (v == std::numeric_limits<T>::min()) return std::numeric_limits<T>::max();
  return v < 0 ? static_cast<T>(-v) : v;
}

// Needs len >= 1; the conversion to size_t would turn a negative length into a huge one.
template <class D>
int16_t extreme16s(const int16_t* x, int len) {
  return intExtreme<int16_t, D>(x, static_cast<size_t>(len), Identity{});
}

template <class D>
int32_t extreme32s(const int32_t* x, int len) {
  return intExtreme<int32_t, D>(x, static_cast<size_t>(len), Identity{});
}

// Reads the shorts as uint16_t so that intExtreme picks the unsigned lane operations and the
// unsigned final reduction for the mapped values. Saturation keeps the result at or below 32767,
// so the cast back to int16_t loses nothing.
template <class D>
int16_t absExtreme16s(const int16_t* x, int len) {
  const uint16_t r = intExtreme<uint16_t, D>(reinterpret_cast<const uint16_t*>(x), static_cast<size_t>(len),
                                             [](auto v) {
                                               // The generic lambda is called with both registers
                                               // and single elements, told apart by size. A single
                                               // element must become signed again before the map:
                                               // -5 arrives as 65531.
                                               if constexpr (sizeof(v) == 16) {
                                                 return SatAbs16{}(v);
                                               } else {
                                                 return SatAbs16{}(static_cast<int16_t>(v));
                                               }
                                             });
  return static_cast<int16_t>(r);
}

// The same scheme as absExtreme16s, except that the map keeps 2^31 exact and saturation waits
// until the end.
template <class D>
int32_t absExtreme32s(const int32_t* x, int len) {
  const uint32_t r = intExtreme<uint32_t, D>(reinterpret_cast<const uint32_t*>(x), static_cast<size_t>(len),
                                             [](auto v) {
                                               if constexpr (sizeof(v) == 16) {
                                                 return UAbs32{}(v);
                                               } else {
                                                 return UAbs32{}(static_cast<int32_t>(v));
                                               }
                                             });
  // Clamping once after the search gives the same answer as clamping each element, since the clamp
  // preserves order. Only a result of 2147483648 changes, to 2147483647.
  return static_cast<int32_t>(r > 2147483647u ? 2147483647u : r);
}

// First position in x[0 .. n) whose bits equal those of value, or n.
template <typename T>
size_t firstEqualBits(const T* x, size_t n, T value) {
  // Comparing bits rather than values lets a NaN be found and tells -0.0 from 0.0, so a float
  // value has to be passed exactly as it was read from the vector.
  constexpr size_t kL = 16 / sizeof(T);
  __m128i v;
  if constexpr (sizeof(T) == 2) {
    v = _mm_set1_epi16(static_cast<short>(value));
  } else if constexpr (sizeof(T) == 4) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    v = _mm_set1_epi32(static_cast<int>(bits));
  } else {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    v = _mm_set1_epi64x(static_cast<long long>(bits));
  }
  size_t i = 0;
  for (; i + kL <= n; i += kL) {
    const __m128i w = ldu(x + i);
    __m128i eq;
    if constexpr (sizeof(T) == 2) {
      eq = _mm_cmpeq_epi16(w, v);
    } else if constexpr (sizeof(T) == 4) {
      eq = _mm_cmpeq_epi32(w, v);
    } else {
      eq = _mm_cmpeq_epi64(w, v);
    }
    const int mask = _mm_movemask_epi8(eq);
    // The mask has one bit per byte, so the bit position is divided by the element size: a match
    // in 16-bit lane 3 sets bits 6 and 7, and 6 / 2 gives 3.
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask))) / sizeof(T);
  }
  for (; i < n; ++i) {
    // The tail is compared bytewise, which keeps the bit-pattern rule and needs no aligned
    // element.
    if (std::memcmp(x + i, &value, sizeof(T)) == 0) return i;
  }
  return n;
}

// ---- Float extremes by the keep rule ---------------------------------------------

// t0 = keep(m0, m2), t1 = keep(m1, m3), v = keep(t0, t1), then the
// remaining elements one by one.
template <class D>
NRX_ALWAYS_INLINE float foldThenTail(__m128 m, const float* x, int n) {
  // movehl brings lanes 2 and 3 down, so lane 0 meets lane 2 and lane 1 meets lane 3.
  const __m128 t = D::keep(m, _mm_movehl_ps(m, m));
  __m128 v = D::keepLow(t, _mm_shuffle_ps(t, t, 1));
  // The order of the tail is part of the result. For a minimum with 1 in hand and the tail {NaN,
  // 5}, the NaN displaces 1 and 5 then displaces the NaN, giving 5; with {5, NaN} the result is
  // NaN.
  for (int k = 0; k < n; ++k) v = D::keepLow(v, _mm_set_ss(loadElement(x + k)));
  return _mm_cvtss_f32(v);
}

// Walks from the pointer to a 16-byte boundary, then to a 32-byte one, then in rounds of 16, fours
// and singles. For an address 4 past a 32-byte boundary and len 30, the steps take 3, 4, 16, 4 and
// 3 elements. Each path fixes which lanes meet, so with NaNs the result may depend on the address.
template <class D>
float extreme32f(const float* p, int len) {
  const float* x = p;
  int n = len;
  __m128 m = _mm_set1_ps(loadElement(p));
  // An address that is not a multiple of 4 never reaches a 16-byte boundary in steps of one float,
  // so this case uses unaligned loads throughout.
  if (!isAligned(p, 4)) {
    for (; n >= 4; n -= 4, x += 4) m = D::keep(m, _mm_loadu_ps(x));
    return foldThenTail<D>(m, x, n);
  }
  // Element 0 meets its own copies here too.
  for (; n > 0 && misalignment(x, 16) != 0; --n, ++x) m = D::keepLow(m, _mm_set_ss(loadElement(x)));
  // Lane 0 has met every element by now, and the upper lanes still hold element 0, so no fold is
  // needed.
  if (n == 0) return _mm_cvtss_f32(m);
  // x is 16-byte aligned here; a set bit 4 means it sits halfway between two 32-byte boundaries,
  // and one register of four closes the gap.
  if (address(x) & 16) {
    if (n < 4) {
      for (; n > 0; --n, ++x) m = D::keepLow(m, _mm_set_ss(loadElement(x)));
      return _mm_cvtss_f32(m);
    }
    m = D::keep(m, _mm_load_ps(x));
    x += 4;
    n -= 4;
    if (n == 0) return foldThenTail<D>(m, x, 0);
  }
  if (n >= 16) {
    // Each accumulator starts from m, so the elements already consumed count in all four.
    __m128 r0 = m;
    __m128 r1 = m;
    __m128 r2 = m;
    __m128 r3 = m;
    for (; n >= 16; n -= 16, x += 16) {
      r0 = D::keep(r0, _mm_load_ps(x));
      r1 = D::keep(r1, _mm_load_ps(x + 4));
      r2 = D::keep(r2, _mm_load_ps(x + 8));
      r3 = D::keep(r3, _mm_load_ps(x + 12));
    }
    // The pairing 0 with 2 and 1 with 3 is fixed: another order could let a different NaN or zero
    // sign through.
    r0 = D::keep(r0, r2);
    r1 = D::keep(r1, r3);
    m = D::keep(r0, r1);
  }
  // At most three registers are left, and x is still 16-byte aligned, so the aligned load holds.
  for (; n >= 4; n -= 4, x += 4) m = D::keep(m, _mm_load_ps(x));
  return foldThenTail<D>(m, x, n);
}

template <class D>
double extreme64f(const double* p, int len) {
  const double* x = p;
  int n = len;
  const __m128d m = _mm_set1_pd(loadElement(p));
  // With this bit set, stepping over element 0 brings an 8-byte aligned pointer to a 16-byte
  // boundary. It does not prove such alignment, hence the unaligned loads below. A single element
  // may leave n at 0, and the seed in m then passes through every fold unchanged.
  if (address(p) & 8) {
    // Element 0 is already in both lanes.
    ++x;
    --n;
  }
  __m128d r0 = m;
  __m128d r1 = m;
  __m128d r2 = m;
  __m128d r3 = m;
  for (; n >= 8; n -= 8, x += 8) {
    r0 = D::keep(r0, _mm_loadu_pd(x));
    r1 = D::keep(r1, _mm_loadu_pd(x + 2));
    r2 = D::keep(r2, _mm_loadu_pd(x + 4));
    r3 = D::keep(r3, _mm_loadu_pd(x + 6));
  }
  // The folds pair 0 with 1 and 2 with 3, unlike the 32f version, and that order is likewise part
  // of the NaN behaviour.
  r0 = D::keep(r0, r1);
  r2 = D::keep(r2, r3);
  r0 = D::keep(r0, r2);
  // Fewer than eight elements remain, so one step each of four, two and one finishes them: 7 is
  // taken as 4 + 2 + 1.
  if (n >= 4) {
    r0 = D::keep(r0, _mm_loadu_pd(x));
    r0 = D::keep(r0, _mm_loadu_pd(x + 2));
    x += 4;
    n -= 4;
  }
  if (n >= 2) {
    r0 = D::keep(r0, _mm_loadu_pd(x));
    x += 2;
    n -= 2;
  }
  if (n == 1) r0 = D::keepLow(r0, _mm_set_sd(loadElement(x)));
  // The high lane is passed as the current value and the low lane as the candidate, so on a tie or
  // a NaN the low lane is returned.
  return _mm_cvtsd_f64(D::keepLow(_mm_unpackhi_pd(r0, r0), r0));
}

// ---- Float extremes with an index --------------------------------------------------

template <typename F>
struct Running {
  // The best value so far. Under the strict rule it is NaN only if element 0 was.
  F value;
  // Zero-based from the start of the whole vector, also when the value was found inside a block or
  // a lane.
  int index;
};

// Equal elements leave the pair alone, so the first occurrence wins: a minimum over {3, 1, 1} ends
// with value 1 and index 1.
template <class D, typename F>
NRX_ALWAYS_INLINE void strictStep(Running<F>& r, const F* p, int k) {
  const F x = loadElement(p + k);
  if (D::better(x, r.value)) {
    r.value = x;
    r.index = k;
  }
}

// Covers from up to but not including to, and does nothing when from >= to. Callers rely on that
// when the lead-in or the tail is empty.
template <class D, typename F>
NRX_ALWAYS_INLINE void strictRange(Running<F>& r, const F* p, int from, int to) {
  for (int k = from; k < to; ++k) strictStep<D>(r, p, k);
}

// The lanes of the short paths: values and indices side by side, the
// strict rule lane by lane, then the keep-rule fold and the smallest index
// among the lanes equal to the folded value.
template <class D>
void laneSearch32f(Running<float>& r, const float* p, int from, int count) {
  // Every lane starts with the pair in hand, so if nothing better follows, the old value and index
  // come back, and a later equal element does not displace them.
  __m128 lv = _mm_set1_ps(r.value);
  __m128i li = _mm_set1_epi32(r.index);
  __m128i idx = _mm_add_epi32(_mm_set1_epi32(from), _mm_setr_epi32(0, 1, 2, 3));
  const __m128i four = _mm_set1_epi32(4);
  const float* x = p + from;
  // count must be a multiple of 4, since whole registers are loaded; shortIndx passes multiples of
  // 8.
  for (int k = 0; k < count; k += 4, x += 4) {
    const __m128 v = _mm_loadu_ps(x);
    const __m128 better = D::betterMask(v, lv);
    // Value and index are blended under the same mask, which keeps each lane's index tied to its
    // value.
    lv = _mm_blendv_ps(lv, v, better);
    li = _mm_blendv_epi8(li, idx, _mm_castps_si128(better));
    idx = _mm_add_epi32(idx, four);
  }
  const __m128 t = D::keep(lv, _mm_movehl_ps(lv, lv));
  const float v = _mm_cvtss_f32(D::keepLow(t, _mm_shuffle_ps(t, t, 1)));
  r.value = v;
  // No step takes a NaN, so a NaN here means element 0 was one and filled all lanes. The index is
  // then still 0, and the equality test below could match nothing.
  if (std::isnan(v)) return;
  float vals[4];
  int ids[4];
  _mm_storeu_ps(vals, lv);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ids), li);
  // Several lanes can hold the extreme from different rounds. For a minimum starting from 9 at
  // index 0, with elements 1 to 8 being {5, 4, 4, 7, 4, 6, 6, 6}, lanes 0, 1 and 2 all hold 4 with
  // indices 5, 2 and 3, and the smallest, 2, is the first occurrence.
  int best = INT32_MAX;
  for (int l = 0; l < 4; ++l) {
    if (vals[l] == v && ids[l] < best) best = ids[l];
  }
  r.index = best;
}

// The two-lane counterpart of laneSearch32f. Indices are held in 64-bit lanes so that the mask of
// a double comparison covers a whole index.
template <class D>
void laneSearch64f(Running<double>& r, const double* p, int from, int count) {
  __m128d lv = _mm_set1_pd(r.value);
  __m128i li = _mm_set1_epi64x(r.index);
  // _mm_set_epi64x takes the high lane first, so lane 0 gets from and lane 1 from + 1.
  __m128i idx = _mm_set_epi64x(from + 1, from);
  const __m128i two = _mm_set1_epi64x(2);
  const double* x = p + from;
  for (int k = 0; k < count; k += 2, x += 2) {
    const __m128d v = _mm_loadu_pd(x);
    const __m128d better = D::betterMask(v, lv);
    lv = _mm_blendv_pd(lv, v, better);
    li = _mm_blendv_epi8(li, idx, _mm_castpd_si128(better));
    idx = _mm_add_epi64(idx, two);
  }
  const double v = _mm_cvtsd_f64(D::keepLow(lv, _mm_unpackhi_pd(lv, lv)));
  r.value = v;
  if (std::isnan(v)) return;
  double vals[2];
  int64_t ids[2];
  _mm_storeu_pd(vals, lv);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(ids), li);
  int64_t best = INT64_MAX;
  for (int l = 0; l < 2; ++l) {
    if (vals[l] == v && ids[l] < best) best = ids[l];
  }
  r.index = static_cast<int>(best);
}

// The short procedure: element 0 starts the pair; if too few elements
// follow, or element 1 is not element-aligned, everything goes one by one;
// otherwise the elements up to the 16-byte boundary, then lanes over the
// largest multiple of eight, then the rest one by one.
template <class D, typename F>
Running<F> shortIndx(const F* p, int len) {
  Running<F> r{loadElement(p), 0};
  if (len == 1) return r;
  const F* e1 = p + 1;
  const int n = len - 1;
  // Counts from element 1, not element 0, because element 0 is already in the pair.
  const int a = isAligned(e1, sizeof(F)) ? leadTo16(e1, sizeof(F)) : 0;
  if (n < 8 || !isAligned(e1, sizeof(F)) || n < a + 8) {
    strictRange<D>(r, p, 1, len);
    return r;
  }
  strictRange<D>(r, p, 1, 1 + a);
  // For floats with p on a 16-byte boundary and len 20, n is 19 and a is 3, so lanes is 16:
  // elements 1 to 3 go singly, 4 to 19 in lanes, and nothing is left over.
  const int lanes = (n - a) / 8 * 8;
  if constexpr (sizeof(F) == 4) {
    laneSearch32f<D>(r, p, 1 + a, lanes);
  } else {
    laneSearch64f<D>(r, p, 1 + a, lanes);
  }
  strictRange<D>(r, p, 1 + a + lanes, len);
  return r;
}

// Block extreme by the keep rule: lane l of group r takes element
// 8g + 4r + l, then group 0 = keep(group 0, group 1), keep(lane l, lane l + 2)
// and keep(lane 0, lane 1).
template <class D, bool kAligned>
float find32f(const float* x, int len) {
  // len must be a multiple of 8 and at least 8, because whole groups are loaded without a check
  // against the end.
  __m128 g0 = ld4<kAligned>(x);
  __m128 g1 = ld4<kAligned>(x + 4);
  for (int k = 8; k < len; k += 8) {
    g0 = D::keep(g0, ld4<kAligned>(x + k));
    g1 = D::keep(g1, ld4<kAligned>(x + k + 4));
  }
  g0 = D::keep(g0, g1);
  const __m128 t = D::keep(g0, _mm_movehl_ps(g0, g0));
  return _mm_cvtss_f32(D::keepLow(t, _mm_shuffle_ps(t, t, 1)));
}

// Position of the first element with the bit pattern of value, which is
// known to occur, so the search needs no bound.
template <bool kAligned>
int indx32f(const float* x, float value) {
  const __m128i v = _mm_castps_si128(_mm_set1_ps(value));
  // The loop ends only at a match, so value must carry the exact bits of an element of the block.
  // Whole registers stay inside the block because its length is a multiple of 8.
  for (int k = 0;; k += 4) {
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(ldi<kAligned>(x + k), v)));
    if (mask != 0) return k + __builtin_ctz(static_cast<unsigned>(mask));
  }
}

// Takes each block's extreme first and searches for its position only if it beats the value in
// hand. Ties go to the earlier block. count must be a multiple of 8, so that a shorter last block
// still consists of whole groups.
template <class D, bool kAligned>
void blocks32f(Running<float>& r, const float* p, int from, int count) {
  const int end = from + count;
  for (int off = from, blen = 0; off < end; off += blen) {
    blen = end - off < kBlock32f ? end - off : kBlock32f;
    const float b = find32f<D, kAligned>(p + off, blen);
    // A block whose extreme folds to NaN fails this test and contributes nothing, so indx32f is
    // never asked for a NaN.
    if (D::better(b, r.value)) {
      r.value = b;
      r.index = off + indx32f<kAligned>(p + off, b);
    }
  }
}

template <class D>
Running<float> indx32fAll(const float* p, int len) {
  if (len < kShortIndx32f) return shortIndx<D>(p, len);
  Running<float> r{loadElement(p), 0};
  // A lead of 0 leaves element 0 to the first block, where it merely ties with the pair; otherwise
  // elements 1 to lead - 1 are walked and the blocks start on a 16-byte boundary.
  int lead = 0;
  if (isAligned(p, 4)) {
    lead = leadTo16(p, 4);
    strictRange<D>(r, p, 1, lead);
  }
  // At least 34 elements less a lead of at most 3 leave a count of 24 or more. With p 8 bytes past
  // a boundary and len 100, lead is 2, count 96, and elements 98 and 99 go to the tail.
  const int count = (len - lead) / 8 * 8;
  if (isAligned(p, 4)) {
    blocks32f<D, true>(r, p, lead, count);
  } else {
    blocks32f<D, false>(r, p, lead, count);
  }
  strictRange<D>(r, p, lead + count, len);
  return r;
}

// Two passes: the keep-rule extreme in two registers of two lanes, then the
// first element with its bit pattern.
template <class D>
Running<double> twoPass64f(const double* p, int len) {
  __m128d r0 = _mm_set1_pd(loadElement(p));
  __m128d r1 = r0;
  const double* x = p;
  int n = len;
  if (address(p) & 8) {
    r0 = D::keepLow(r0, _mm_set_sd(loadElement(p)));
    ++x;
    --n;
  }
  // r0 takes the even registers and r1 the odd ones; the single elements afterwards enter lane 0
  // of r0 only.
  for (; n >= 4; n -= 4, x += 4) {
    r0 = D::keep(r0, _mm_loadu_pd(x));
    r1 = D::keep(r1, _mm_loadu_pd(x + 2));
  }
  for (; n > 0; --n, ++x) r0 = D::keepLow(r0, _mm_set_sd(loadElement(x)));
  const __m128d t = D::keep(r0, r1);
  const double v = _mm_cvtsd_f64(D::keepLow(t, _mm_unpackhi_pd(t, t)));
  // The value keeps the bits of some element, so the search always finds a position, even for a
  // NaN. Among zeros it is the first one with the same sign.
  return Running<double>{v, static_cast<int>(firstEqualBits(p, static_cast<size_t>(len), v))};
}

// With NaNs present the two paths can disagree: shortIndx keeps a NaN from element 0 to the end,
// while the keep rule drops it at the next number. Both the limit and the alignment test therefore
// shape the result.
template <class D>
Running<double> indx64fAll(const double* p, int len) {
  if (isAligned(p, 8) && len >= kShortIndx64f) return twoPass64f<D>(p, len);
  return shortIndx<D>(p, len);
}

// ---- 16-bit extremes with an index (exact) -------------------------------------------

template <class D, bool kAligned>
int16_t find16s(const int16_t* x, int len) {
  // len must be a multiple of 16 and at least 16, the two registers loaded per step.
  __m128i a = ldi<kAligned>(x);
  __m128i b = ldi<kAligned>(x + 8);
  for (int k = 16; k < len; k += 16) {
    a = D::v16(a, ldi<kAligned>(x + k));
    b = D::v16(b, ldi<kAligned>(x + k + 8));
  }
  return reduceLanes<int16_t, D>(D::v16(a, b));
}

// The same plan as blocks32f with steps of 16; the strict test again leaves ties with the earlier
// block.
template <class D, bool kAligned>
void blocks16s(Running<int16_t>& r, const int16_t* p, int from, int count) {
  const int end = from + count;
  for (int off = from, blen = 0; off < end; off += blen) {
    blen = end - off < kBlock16s ? end - off : kBlock16s;
    const int16_t b = find16s<D, kAligned>(p + off, blen);
    if (D::better(b, r.value)) {
      r.value = b;
      // The search starts at the block, so off is added to make the index relative to the whole
      // vector.
      r.index = off + static_cast<int>(firstEqualBits(p + off, static_cast<size_t>(blen), b));
    }
  }
}

template <class D>
Running<int16_t> indx16sAll(const int16_t* p, int len) {
  Running<int16_t> r{loadElement(p), 0};
  if (len < kShortIndx16s) {
    strictRange<D>(r, p, 1, len);
    return r;
  }
  int lead = 0;
  if (isAligned(p, 2)) {
    lead = leadTo16(p, 2);
    strictRange<D>(r, p, 1, lead);
  }
  // Never 0 here: 32 elements less a lead of at most 7 still leave one group of 16. With p 6 bytes
  // past a boundary and len 40, lead is 5, count 32, and the tail runs from 37 to 39.
  const int count = (len - lead) / 16 * 16;
  if (isAligned(p, 2)) {
    blocks16s<D, true>(r, p, lead, count);
  } else {
    blocks16s<D, false>(r, p, lead, count);
  }
  strictRange<D>(r, p, lead + count, len);
  return r;
}

// The saturated absolute values walked with the strict rule.
template <class D, typename T>
Running<T> absIndx(const T* p, int len) {
  // Saturation comes before the comparison, so -32768 and 32767 tie, and for {32767, -32768} the
  // maximum is reported at index 0.
  Running<T> r{satAbs(loadElement(p)), 0};
  for (int k = 1; k < len; ++k) {
    const T a = satAbs(loadElement(p + k));
    if (D::better(a, r.value)) {
      r.value = a;
      r.index = k;
    }
  }
  return r;
}

// Stores bytewise, so the two results need no particular alignment.
template <typename T>
NRX_ALWAYS_INLINE void writeRunning(const Running<T>& r, T* pValue, int* pIndx) {
  storeElement(pValue, r.value);
  storeElement(pIndx, r.index);
}

}  // namespace

extern "C" {

// ---- Kernels ------------------------------------------------------------------

void ownnrxsMin_16s(const int16_t* pSrc, int len, int16_t* pDst) { storeElement(pDst, extreme16s<MinDir>(pSrc, len)); }
void ownnrxsMax_16s(const int16_t* pSrc, int len, int16_t* pDst) { storeElement(pDst, extreme16s<MaxDir>(pSrc, len)); }
// Like the other kernels here, takes its arguments unchecked; the public functions do the
// checking.
void ownnrxsMin_32f(const float* pSrc, int len, float* pDst) { storeElement(pDst, extreme32f<MinDir>(pSrc, len)); }
void ownnrxsMax_32f(const float* pSrc, int len, float* pDst) { storeElement(pDst, extreme32f<MaxDir>(pSrc, len)); }
void ownnrxsMin_64f(const double* pSrc, int len, double* pDst) { storeElement(pDst, extreme64f<MinDir>(pSrc, len)); }
void ownnrxsMax_64f(const double* pSrc, int len, double* pDst) { storeElement(pDst, extreme64f<MaxDir>(pSrc, len)); }

void ownps_Min_32s(const int32_t* pSrc, int len, int32_t* pDst) { storeElement(pDst, extreme32s<MinDir>(pSrc, len)); }
void ownps_Max_32s(const int32_t* pSrc, int len, int32_t* pDst) { storeElement(pDst, extreme32s<MaxDir>(pSrc, len)); }

// Two passes: the exact minimum first, then its first position. Integers that are equal have equal
// bits, so this is the first occurrence of the minimum.
void ownps_MinIndx_32s(const int32_t* pSrc, int len, int32_t* pMin, int* pIndx) {
  const int32_t v = extreme32s<MinDir>(pSrc, len);
  writeRunning(Running<int32_t>{v, static_cast<int>(firstEqualBits(pSrc, static_cast<size_t>(len), v))}, pMin,
               pIndx);
}

void ownps_MaxIndx_32s(const int32_t* pSrc, int len, int32_t* pMax, int* pIndx) {
  const int32_t v = extreme32s<MaxDir>(pSrc, len);
  writeRunning(Running<int32_t>{v, static_cast<int>(firstEqualBits(pSrc, static_cast<size_t>(len), v))}, pMax,
               pIndx);
}

// The block must be 16-byte aligned and its length a positive multiple of 8.
void ownsMinFind_32f(const float* pBlock, int len, float* pResult) { storeElement(pResult, find32f<MinDir, true>(pBlock, len)); }
void ownsMaxFind_32f(const float* pBlock, int len, float* pResult) { storeElement(pResult, find32f<MaxDir, true>(pBlock, len)); }
// The block must contain the value bit for bit, since the search has no end of its own.
int ownsIndx_32f(const float* pBlock, const float* pValue) { return indx32f<true>(pBlock, loadElement(pValue)); }

// Needs a 16-byte aligned block with a length that is a positive multiple of 16.
int16_t ownsMinFind_16s(const int16_t* pBlock, int len) { return find16s<MinDir, true>(pBlock, len); }
int16_t ownsMaxFind_16s(const int16_t* pBlock, int len) { return find16s<MaxDir, true>(pBlock, len); }

// Like ownsIndx_32f, runs until it meets the value, so the aligned block has to contain it.
int ownsIndx_16s(const int16_t* pBlock, int16_t value) {
  const __m128i v = _mm_set1_epi16(value);
  for (int k = 0;; k += 8) {
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(pBlock + k)), v));
    // Each short owns two mask bits, hence the halving: a match in lane 5 gives bit 10 and index
    // 5.
    if (mask != 0) return k + __builtin_ctz(static_cast<unsigned>(mask)) / 2;
  }
}

// Uses the two-pass search whatever the length, so for short vectors with NaNs it can differ from
// nrxsMinIndx_64f.
void ownsMinIndx_64f(const double* pSrc, int len, double* pMin, int* pIndx) {
  writeRunning(twoPass64f<MinDir>(pSrc, len), pMin, pIndx);
}

void ownsMaxIndx_64f(const double* pSrc, int len, double* pMax, int* pIndx) {
  writeRunning(twoPass64f<MaxDir>(pSrc, len), pMax, pIndx);
}

void ownps_MinAbs_16s(const int16_t* pSrc, int len, int16_t* pDst) { storeElement(pDst, absExtreme16s<MinDir>(pSrc, len)); }

// The larger of a(min) and max by a signed comparison.
void ownps_MaxAbs_16s(const int16_t* pSrc, int len, int16_t* pDst) {
  // The largest magnitude sits at one end of the range, so two signed searches suffice. {-7, 3}
  // compares 7 with 3; {-5, -2} compares 5 with -2; {2, 5} compares 2 with 5, and the maximum
  // decides.
  const int16_t mn = satAbs(extreme16s<MinDir>(pSrc, len));
  const int16_t mx = extreme16s<MaxDir>(pSrc, len);
  storeElement(pDst, mn > mx ? mn : mx);
}

void ownps_MinAbs_32s(const int32_t* pSrc, int len, int32_t* pDst) { storeElement(pDst, absExtreme32s<MinDir>(pSrc, len)); }
void ownps_MaxAbs_32s(const int32_t* pSrc, int len, int32_t* pDst) { storeElement(pDst, absExtreme32s<MaxDir>(pSrc, len)); }

// Goes element by element, since the index has to follow the saturated value.
void ownps_MinAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pDst, int* pIndx) {
  writeRunning(absIndx<MinDir>(pSrc, len), pDst, pIndx);
}

void ownps_MaxAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pDst, int* pIndx) {
  writeRunning(absIndx<MaxDir>(pSrc, len), pDst, pIndx);
}

// ---- Public functions ------------------------------------------------------------

nrxStatus nrxsMin_16s(const int16_t* pSrc, int len, int16_t* pMin) {
  // A non-zero status goes straight back to the caller before the kernel reads or writes anything.
  // The other public functions follow the same pattern.
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  ownnrxsMin_16s(pSrc, len, pMin);
  return nrxStatusOk;
}

nrxStatus nrxsMax_16s(const int16_t* pSrc, int len, int16_t* pMax) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  ownnrxsMax_16s(pSrc, len, pMax);
  return nrxStatusOk;
}

nrxStatus nrxsMin_32s(const int32_t* pSrc, int len, int32_t* pMin) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  storeElement(pMin, extreme32s<MinDir>(pSrc, len));
  return nrxStatusOk;
}

nrxStatus nrxsMax_32s(const int32_t* pSrc, int len, int32_t* pMax) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  ownps_Max_32s(pSrc, len, pMax);
  return nrxStatusOk;
}

nrxStatus nrxsMin_32f(const float* pSrc, int len, float* pMin) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  ownnrxsMin_32f(pSrc, len, pMin);
  return nrxStatusOk;
}

nrxStatus nrxsMax_32f(const float* pSrc, int len, float* pMax) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  ownnrxsMax_32f(pSrc, len, pMax);
  return nrxStatusOk;
}

nrxStatus nrxsMin_64f(const double* pSrc, int len, double* pMin) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  ownnrxsMin_64f(pSrc, len, pMin);
  return nrxStatusOk;
}

nrxStatus nrxsMax_64f(const double* pSrc, int len, double* pMax) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  ownnrxsMax_64f(pSrc, len, pMax);
  return nrxStatusOk;
}

nrxStatus nrxsMinIndx_16s(const int16_t* pSrc, int len, int16_t* pMin, int* pIndx) {
  // Without an index to fill, the value-only function takes over, including the checks; the
  // pointer test below therefore need not cover pIndx.
  if (!pIndx) return nrxsMin_16s(pSrc, len, pMin);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  writeRunning(indx16sAll<MinDir>(pSrc, len), pMin, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxIndx_16s(const int16_t* pSrc, int len, int16_t* pMax, int* pIndx) {
  if (!pIndx) return nrxsMax_16s(pSrc, len, pMax);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  writeRunning(indx16sAll<MaxDir>(pSrc, len), pMax, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMinIndx_32s(const int32_t* pSrc, int len, int32_t* pMin, int* pIndx) {
  if (!pIndx) return nrxsMin_32s(pSrc, len, pMin);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  ownps_MinIndx_32s(pSrc, len, pMin, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxIndx_32s(const int32_t* pSrc, int len, int32_t* pMax, int* pIndx) {
  if (!pIndx) return nrxsMax_32s(pSrc, len, pMax);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  ownps_MaxIndx_32s(pSrc, len, pMax, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMinIndx_32f(const float* pSrc, int len, float* pMin, int* pIndx) {
  // Asking for no index also changes the algorithm: extreme32f applies the keep rule throughout,
  // so with NaNs the value can differ from the one the indexed path reports.
  if (!pIndx) return nrxsMin_32f(pSrc, len, pMin);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  writeRunning(indx32fAll<MinDir>(pSrc, len), pMin, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxIndx_32f(const float* pSrc, int len, float* pMax, int* pIndx) {
  if (!pIndx) return nrxsMax_32f(pSrc, len, pMax);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  writeRunning(indx32fAll<MaxDir>(pSrc, len), pMax, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMinIndx_64f(const double* pSrc, int len, double* pMin, int* pIndx) {
  if (!pIndx) return nrxsMin_64f(pSrc, len, pMin);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMin)) return st;
  // indx64fAll picks the path by length and alignment, unlike ownsMinIndx_64f.
  writeRunning(indx64fAll<MinDir>(pSrc, len), pMin, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxIndx_64f(const double* pSrc, int len, double* pMax, int* pIndx) {
  if (!pIndx) return nrxsMax_64f(pSrc, len, pMax);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMax)) return st;
  writeRunning(indx64fAll<MaxDir>(pSrc, len), pMax, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMinAbs_16s(const int16_t* pSrc, int len, int16_t* pMinAbs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMinAbs)) return st;
  ownps_MinAbs_16s(pSrc, len, pMinAbs);
  return nrxStatusOk;
}

nrxStatus nrxsMaxAbs_16s(const int16_t* pSrc, int len, int16_t* pMaxAbs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMaxAbs)) return st;
  ownps_MaxAbs_16s(pSrc, len, pMaxAbs);
  return nrxStatusOk;
}

nrxStatus nrxsMinAbs_32s(const int32_t* pSrc, int len, int32_t* pMinAbs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMinAbs)) return st;
  // Runs the same template as ownps_MinAbs_32s, so -2^31 counts as 2147483647 in the result.
  storeElement(pMinAbs, absExtreme32s<MinDir>(pSrc, len));
  return nrxStatusOk;
}

nrxStatus nrxsMaxAbs_32s(const int32_t* pSrc, int len, int32_t* pMaxAbs) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMaxAbs)) return st;
  storeElement(pMaxAbs, absExtreme32s<MaxDir>(pSrc, len));
  return nrxStatusOk;
}

nrxStatus nrxsMinAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pMinAbs, int* pIndx) {
  if (!pIndx) return nrxsMinAbs_16s(pSrc, len, pMinAbs);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMinAbs)) return st;
  writeRunning(absIndx<MinDir>(pSrc, len), pMinAbs, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxAbsIndx_16s(const int16_t* pSrc, int len, int16_t* pMaxAbs, int* pIndx) {
  if (!pIndx) return nrxsMaxAbs_16s(pSrc, len, pMaxAbs);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMaxAbs)) return st;
  writeRunning(absIndx<MaxDir>(pSrc, len), pMaxAbs, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMinAbsIndx_32s(const int32_t* pSrc, int len, int32_t* pMinAbs, int* pIndx) {
  if (!pIndx) return nrxsMinAbs_32s(pSrc, len, pMinAbs);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMinAbs)) return st;
  // Saturates each element before comparing, while nrxsMinAbs_32s clamps at the end; both give the
  // same value.
  writeRunning(absIndx<MinDir>(pSrc, len), pMinAbs, pIndx);
  return nrxStatusOk;
}

nrxStatus nrxsMaxAbsIndx_32s(const int32_t* pSrc, int len, int32_t* pMaxAbs, int* pIndx) {
  if (!pIndx) return nrxsMaxAbs_32s(pSrc, len, pMaxAbs);
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pMaxAbs)) return st;
  // For {2147483647, -2147483648} both magnitudes become 2147483647, and the strict rule reports
  // index 0.
  writeRunning(absIndx<MaxDir>(pSrc, len), pMaxAbs, pIndx);
  return nrxStatusOk;
}

}  // extern "C"
