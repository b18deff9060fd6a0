// Copy, move, zero and set: the public functions, their eight kernels and
// the cache probe that decides when the kernels stream.
#include <nrx.h>

#include <emmintrin.h>
#include <tmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "primitives/core/Access.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/CopySetKernels.h"
#include "primitives/core/CpuProbes.h"
#include "primitives/core/CpuidSeam.h"

namespace {

using nrx::address;
using nrx::isAligned;
using nrx::misalignment;

// ---- Scalar access at any address -----------------------------------------

inline uint16_t ld16(const uint8_t* p) { return nrx::loadUnaligned<uint16_t>(p); }
inline uint32_t ld32(const uint8_t* p) { return nrx::loadUnaligned<uint32_t>(p); }
inline uint64_t ld64(const uint8_t* p) { return nrx::loadUnaligned<uint64_t>(p); }
inline void st16(uint8_t* p, uint16_t v) { nrx::storeUnaligned(p, v); }
inline void st32(uint8_t* p, uint32_t v) { nrx::storeUnaligned(p, v); }
inline void st64(uint8_t* p, uint64_t v) { nrx::storeUnaligned(p, v); }

inline __m128i ldu(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline __m128i lda(const uint8_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
inline void stu(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline void sta(uint8_t* p, __m128i v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
inline void stnt(uint8_t* p, __m128i v) { _mm_stream_si128(reinterpret_cast<__m128i*>(p), v); }

// Byte-count kernels probe the cache above this many bytes.
constexpr size_t kFillProbeBytes = 524288;
// The wide fills probe above 1 MiB of data.
constexpr size_t kWideProbeBytes = 1048576;
constexpr size_t kCopyProbeBytes = 1048576;
constexpr size_t kCopyStreamBlock = 262144;
constexpr size_t kCacheLine = 64;

// ---- Byte fills (Zero and Set_8u) --------------------------------------

struct BytePattern {
  uint8_t b;
  uint32_t w32;
  uint64_t w64;
  __m128i v;
};

BytePattern bytePattern(uint8_t b) {
  const uint64_t w64 = 0x0101010101010101ull * b;
  return BytePattern{b, static_cast<uint32_t>(w64), w64, _mm_set1_epi64x(static_cast<long long>(w64))};
}

// Fewer than 16 bytes: overlapping pairs of stores, bytes below 4.
NRX_ALWAYS_INLINE void fillBytesSmall(uint8_t* p, size_t n, const BytePattern& pt) {
  if (n >= 8) {
    st64(p, pt.w64);
    st64(p + n - 8, pt.w64);
  } else if (n >= 4) {
    st32(p, pt.w32);
    st32(p + n - 4, pt.w32);
  } else {
    if (n > 0) p[0] = pt.b;
    if (n > 1) p[1] = pt.b;
    if (n > 2) p[2] = pt.b;
  }
}

// The rest n < 64 of a fill from a 16-byte aligned p: up to three aligned
// 16-byte stores upwards, then the short stores of the last n mod 16 bytes.
NRX_ALWAYS_INLINE void fillBytesRest(uint8_t* p, size_t n, const BytePattern& pt) {
  if (n & 32) {
    sta(p, pt.v);
    sta(p + 16, pt.v);
    p += 32;
  }
  if (n & 16) {
    sta(p, pt.v);
    p += 16;
  }
  if (n & 15) fillBytesSmall(p, n & 15, pt);
}

// From a 16-byte aligned p: the 64-byte blocks, then the rest.
NRX_ALWAYS_INLINE void fillBytesAligned(uint8_t* p, size_t n, const BytePattern& pt) {
  for (; n >= 64; p += 64, n -= 64) {
    sta(p, pt.v);
    sta(p + 16, pt.v);
    sta(p + 32, pt.v);
    sta(p + 48, pt.v);
  }
  fillBytesRest(p, n, pt);
}

// Above the probe limit from a 16-byte aligned p: the probe, then streaming
// or the 64-byte blocks. Kept out of line so the short fills that inline
// the rest need no stack frame.
__attribute__((noinline, cold)) void fillBytesLong(uint8_t* p, size_t n, uint64_t w64) {
  const BytePattern pt{static_cast<uint8_t>(w64), static_cast<uint32_t>(w64), w64,
                       _mm_set1_epi64x(static_cast<long long>(w64))};
  const size_t cache = nrx::core::largestCacheBytes();
  if (cache != 0 && n >= cache) {
    nrx::cpuid::noteStreaming();
    for (; n >= 16; p += 16, n -= 16) stnt(p, pt.v);
    _mm_sfence();
    fillBytesSmall(p, n, pt);
    return;
  }
  fillBytesAligned(p, n, pt);
}

// Inline up to the probe limit, so a fill that does not probe is no call
// at all: the short stores, the head to the next 16-byte boundary, the
// 64-byte blocks, up to three aligned 16-byte stores and the short stores
// of the rest.
NRX_ALWAYS_INLINE void fillBytes(uint8_t* p, size_t n, const BytePattern& pt) {
  if (n < 16) {
    fillBytesSmall(p, n, pt);
    return;
  }
  if (misalignment(p, 16) != 0) {
    const size_t head = 16 - misalignment(p, 16);
    if (head & 1) {
      p[0] = pt.b;
      p += 1;
    }
    if (head & 2) {
      st16(p, static_cast<uint16_t>(pt.w32));
      p += 2;
    }
    if (head & 4) {
      st32(p, pt.w32);
      p += 4;
    }
    if (head & 8) {
      st64(p, pt.w64);
      p += 8;
    }
    n -= head;
  }
  if (__builtin_expect(n > kFillProbeBytes, 0)) {
    fillBytesLong(p, n, pt.w64);
    return;
  }
  fillBytesAligned(p, n, pt);
}

// ---- Wide fills (16, 32 and 64-bit patterns) ---------------------------

// A pattern of elements of ES bytes, in phase at every element boundary.
struct WidePattern {
  uint64_t w64;  // eight bytes of the pattern
  __m128i v;     // sixteen bytes of the pattern
};

// Fewer than 16 bytes from an element-aligned start.
template <size_t ES>
NRX_ALWAYS_INLINE void fillWideSmall(uint8_t* p, size_t n, const WidePattern& pt) {
  if (n >= 8) {
    st64(p, pt.w64);
    st64(p + n - 8, pt.w64);
  } else if (n >= 4) {
    st32(p, static_cast<uint32_t>(pt.w64));
    st32(p + n - 4, static_cast<uint32_t>(pt.w64));
  } else if (n == 2) {
    st16(p, static_cast<uint16_t>(pt.w64));
  }
}

// The last n < 16 bytes, after at least 16 bytes of the same fill, so an
// 8-byte store may reach back into what is written.
template <size_t ES>
NRX_ALWAYS_INLINE void fillWideTail(uint8_t* p, size_t n, const WidePattern& pt) {
  if (n == 0) return;
  if (n == ES && ES < 8) {
    if (ES == 4) {
      st32(p, static_cast<uint32_t>(pt.w64));
    } else {
      st16(p, static_cast<uint16_t>(pt.w64));
    }
    return;
  }
  if (n > 8) st64(p, pt.w64);
  st64(p + n - 8, pt.w64);
}

inline void fillBlocks64(uint8_t*& p, size_t& n, __m128i v) {
  for (; n >= 64; p += 64, n -= 64) {
    sta(p, v);
    sta(p + 16, v);
    sta(p + 32, v);
    sta(p + 48, v);
  }
}

template <size_t ES>
NRX_ALWAYS_INLINE void storeElement(uint8_t* p, const WidePattern& pt) {
  if (ES == 2) {
    st16(p, static_cast<uint16_t>(pt.w64));
  } else if (ES == 4) {
    st32(p, static_cast<uint32_t>(pt.w64));
  } else {
    st64(p, pt.w64);
  }
}

// Above the probe limit: single elements to the next 16-byte boundary, the
// probe, then streaming or the 64-byte loop, and the tail.
template <size_t ES>
__attribute__((noinline)) void fillWideLong(uint8_t* p, size_t len, uint64_t w64) {
  const WidePattern pt{w64, _mm_set1_epi64x(static_cast<long long>(w64))};
  for (; misalignment(p, 16) != 0; p += ES) {
    storeElement<ES>(p, pt);
    --len;
  }
  size_t n = len * ES;
  const size_t cache = nrx::core::largestCacheBytes();
  if (cache != 0 && len > cache / ES) {
    nrx::cpuid::noteStreaming();
    for (; n >= 16; p += 16, n -= 16) stnt(p, pt.v);
    _mm_sfence();
  } else {
    fillBlocks64(p, n, pt.v);
    for (; n >= 16; p += 16, n -= 16) sta(p, pt.v);
  }
  fillWideTail<ES>(p, n, pt);
}

// len elements of ES bytes from an element-aligned start. Inline up to the
// probe limit, so a short fill from a public frame is no call at all.
template <size_t ES>
NRX_ALWAYS_INLINE void fillWideAligned(uint8_t* p, size_t len, const WidePattern& pt) {
  if (len > kWideProbeBytes / ES) {
    fillWideLong<ES>(p, len, pt.w64);
    return;
  }
  size_t n = len * ES;
  if (n < 16) {
    fillWideSmall<ES>(p, n, pt);
    return;
  }
  // The start is element-aligned, so the step to the next 16-byte boundary
  // is a whole number of elements and the pattern stays in phase.
  stu(p, pt.v);
  const size_t step = 16 - misalignment(p, 16);
  p += step;
  n -= step;
  fillBlocks64(p, n, pt.v);
  for (; n >= 16; p += 16, n -= 16) sta(p, pt.v);
  fillWideTail<ES>(p, n, pt);
}

template <size_t ES>
void fillWideSingly(uint8_t* p, size_t len, const WidePattern& pt) {
  for (; len > 0; --len, p += ES) storeElement<ES>(p, pt);
}

// The pattern of one element of ES bytes, held in the low bytes of v.
template <size_t ES>
WidePattern widePattern(uint64_t v) {
  if constexpr (ES == 2) {
    return WidePattern{0x0001000100010001ull * (v & 0xFFFF), _mm_set1_epi16(static_cast<short>(v))};
  } else if constexpr (ES == 4) {
    return WidePattern{0x0000000100000001ull * (v & 0xFFFFFFFF), _mm_set1_epi32(static_cast<int>(v))};
  } else {
    return WidePattern{v, _mm_set1_epi64x(static_cast<long long>(v))};
  }
}

// The element v as read from half an element further on.
template <size_t ES>
uint64_t rotateHalf(uint64_t v) {
  constexpr int kHalf = ES * 4;
  constexpr uint64_t kMask = ES == 8 ? ~0ull : (1ull << (ES * 8)) - 1;
  return ((v >> kHalf) | (v << kHalf)) & kMask;
}

// Fills len elements of ES bytes at any address: element-aligned starts as
// aligned; for 4- and 8-byte elements a start half an element off stores
// the first and last element and fills the rest from the next boundary
// with the pattern seen from there; any other start element by element.
template <size_t ES>
void fillWide(uint8_t* p, uint64_t v, size_t len) {
  const uintptr_t mis = address(p) & (ES - 1);
  if (mis == 0) {
    fillWideAligned<ES>(p, len, widePattern<ES>(v));
  } else if (ES >= 4 && mis == ES / 2) {
    if (len == 0) return;
    const WidePattern pt = widePattern<ES>(v);
    storeElement<ES>(p, pt);
    storeElement<ES>(p + (len - 1) * ES, pt);
    fillWideAligned<ES>(p + ES / 2, len - 1, widePattern<ES>(rotateHalf<ES>(v)));
  } else {
    fillWideSingly<ES>(p, len, widePattern<ES>(v));
  }
}

// 16-byte elements from a 16-byte aligned start.
void fillPairsAligned(uint8_t* p, size_t len, __m128i v) {
  if (len > kWideProbeBytes / 16) {
    const size_t cache = nrx::core::largestCacheBytes();
    if (cache != 0 && len > cache / 16) {
      nrx::cpuid::noteStreaming();
      for (; len > 0; --len, p += 16) stnt(p, v);
      _mm_sfence();
      return;
    }
  }
  for (; len >= 4; len -= 4, p += 64) {
    sta(p, v);
    sta(p + 16, v);
    sta(p + 32, v);
    sta(p + 48, v);
  }
  for (; len > 0; --len, p += 16) sta(p, v);
}

// ---- Byte copies --------------------------------------------------------

// How a piece of 16 or 32 bytes is loaded and stored.
enum class Wide {
  kScalar8,    // as 8-byte words
  kUnaligned,  // unaligned 16-byte loads and stores
  kAligned,    // aligned 16-byte loads and stores
};

inline __m128i load16(Wide w, const uint8_t* p) { return w == Wide::kAligned ? lda(p) : ldu(p); }
inline void store16(Wide w, uint8_t* p, __m128i v) {
  if (w == Wide::kAligned) {
    sta(p, v);
  } else {
    stu(p, v);
  }
}

// One piece of N bytes, loaded whole before it is stored, so pieces taken
// in the safe order move overlapping data correctly.
template <size_t N, Wide W>
NRX_ALWAYS_INLINE void piece(const uint8_t* s, uint8_t* d) {
  if constexpr (N == 1) {
    d[0] = s[0];
  } else if constexpr (N == 2) {
    st16(d, ld16(s));
  } else if constexpr (N == 4) {
    st32(d, ld32(s));
  } else if constexpr (N == 8 || W == Wide::kScalar8) {
    uint64_t w[N / 8];
    for (size_t i = 0; i < N / 8; ++i) w[i] = ld64(s + 8 * i);
    for (size_t i = 0; i < N / 8; ++i) st64(d + 8 * i, w[i]);
  } else if constexpr (N == 16) {
    store16(W, d, load16(W, s));
  } else {
    static_assert(N == 32, "pieces of 1 to 32 bytes");
    const __m128i a = load16(W, s);
    const __m128i b = load16(W, s + 16);
    store16(W, d + 16, b);
    store16(W, d, a);
  }
}

// The pieces of Sizes... whose bits are set in n, from the start upwards in
// the order given; returns the bytes done.
template <Wide W, size_t... Sizes>
NRX_ALWAYS_INLINE size_t piecesUp(const uint8_t* s, uint8_t* d, size_t n) {
  size_t i = 0;
  (((n & Sizes) != 0 ? (piece<Sizes, W>(s + i, d + i), i += Sizes) : 0), ...);
  return i;
}

// The pieces of Sizes... whose bits are set in n, downwards from offset e
// in the order given; e moves down past them.
template <Wide W, size_t... Sizes>
NRX_ALWAYS_INLINE void piecesDown(const uint8_t* s, uint8_t* d, size_t& e, size_t n) {
  (((n & Sizes) != 0 ? (e -= Sizes, piece<Sizes, W>(s + e, d + e), 0) : 0), ...);
}

// 64-byte blocks upwards with aligned stores; the source loads by kind.
template <bool kAlignedLoads>
NRX_ALWAYS_INLINE void blocksUp(const uint8_t*& s, uint8_t*& d, size_t& n) {
  for (; n >= 64; s += 64, d += 64, n -= 64) {
    const __m128i a = kAlignedLoads ? lda(s) : ldu(s);
    const __m128i b = kAlignedLoads ? lda(s + 16) : ldu(s + 16);
    const __m128i c = kAlignedLoads ? lda(s + 32) : ldu(s + 32);
    const __m128i e = kAlignedLoads ? lda(s + 48) : ldu(s + 48);
    sta(d, a);
    sta(d + 16, b);
    sta(d + 32, c);
    sta(d + 48, e);
  }
}

// n < 64, upwards in chunks of 32, 16, 8 and 4 as 8-byte words, then the
// last bytes from the end downwards.
NRX_ALWAYS_INLINE void copySmall(const uint8_t* s, uint8_t* d, size_t n) {
  const size_t i = piecesUp<Wide::kScalar8, 32, 16, 8, 4>(s, d, n);
  for (size_t k = n; k > i; --k) d[k - 1] = s[k - 1];
}

// Both pointers 16-byte aligned, upwards. Each block is loaded whole before
// it is stored, so a source above the destination may overlap it.
NRX_ALWAYS_INLINE void copyForwardAligned(const uint8_t* s, uint8_t* d, size_t n) {
  blocksUp<true>(s, d, n);
  if (n != 0) piecesUp<Wide::kAligned, 32, 16, 8, 4, 2, 1>(s, d, n);
}

// Both pointers 16-byte aligned, downwards from the end: the odd pieces
// first, so every later piece is aligned.
NRX_ALWAYS_INLINE void copyBackwardAligned(const uint8_t* s, uint8_t* d, size_t n) {
  size_t e = n;
  // A whole number of blocks, the common case, skips the six piece tests.
  if (n & 63) piecesDown<Wide::kAligned, 1, 2, 4, 8, 16, 32>(s, d, e, n);
  while (e >= 64) {
    e -= 64;
    const __m128i a = lda(s + e);
    const __m128i b = lda(s + e + 16);
    const __m128i c = lda(s + e + 32);
    const __m128i f = lda(s + e + 48);
    sta(d + e + 48, f);
    sta(d + e + 32, c);
    sta(d + e + 16, b);
    sta(d + e, a);
  }
}

// Chooses the direction whose loads do not alias recent stores in the low
// twelve address bits.
NRX_ALWAYS_INLINE void copyAligned(const uint8_t* s, uint8_t* d, size_t n) {
  const ptrdiff_t delta = static_cast<ptrdiff_t>(address(s) & 4095) - static_cast<ptrdiff_t>(address(d) & 4095);
  if ((delta > 0 && delta <= 160) || delta < -3936) {
    copyForwardAligned(s, d, n);
  } else {
    copyBackwardAligned(s, d, n);
  }
}

// Destination aligned, source at offset OFF (4, 8 or 12) within 16 bytes:
// aligned source loads joined by a byte-alignment shift. The caller has
// copied the 16 bytes before s, so the aligned block holding s lies inside
// the source; the loop stops while its last load still does.
template <int OFF>
NRX_ALWAYS_INLINE void copyShifted(const uint8_t* s, uint8_t* d, size_t n) {
  const uint8_t* a = s - OFF;
  __m128i x0 = lda(a);
  for (; n >= 80; s += 64, a += 64, d += 64, n -= 64) {
    const __m128i x1 = lda(a + 16);
    const __m128i x2 = lda(a + 32);
    const __m128i x3 = lda(a + 48);
    const __m128i x4 = lda(a + 64);
    sta(d, _mm_alignr_epi8(x1, x0, OFF));
    sta(d + 16, _mm_alignr_epi8(x2, x1, OFF));
    sta(d + 32, _mm_alignr_epi8(x3, x2, OFF));
    sta(d + 48, _mm_alignr_epi8(x4, x3, OFF));
    x0 = x4;
  }
  blocksUp<false>(s, d, n);
  copySmall(s, d, n);
}

// Destination aligned, source not.
NRX_ALWAYS_INLINE void copySourceUnaligned(const uint8_t* s, uint8_t* d, size_t n) {
  if ((address(s) & 3) == 0) {
    sta(d, ldu(s));
    s += 16;
    d += 16;
    n -= 16;
    switch (misalignment(s, 16)) {
      case 4:
        copyShifted<4>(s, d, n);
        return;
      case 8:
        copyShifted<8>(s, d, n);
        return;
      default:
        copyShifted<12>(s, d, n);
        return;
    }
  }
  blocksUp<false>(s, d, n);
  copySmall(s, d, n);
}

// Reads one byte per cache line, so the lines arrive before the copy.
inline void touch(const uint8_t* p) {
  const uint8_t v = *static_cast<const volatile uint8_t*>(p);
  asm volatile("" : : "r"(v));
}

// Destination aligned; non-temporal stores in blocks of 256 KiB whose
// source is read ahead one byte per line.
void copyStreaming(const uint8_t* s, uint8_t* d, size_t n) {
  nrx::cpuid::noteStreaming();
  for (; n >= kCopyStreamBlock; s += kCopyStreamBlock, d += kCopyStreamBlock, n -= kCopyStreamBlock) {
    for (size_t i = 0; i < kCopyStreamBlock; i += kCacheLine) touch(s + i);
    for (size_t i = 0; i < kCopyStreamBlock; i += 16) stnt(d + i, ldu(s + i));
  }
  for (size_t off = n; off >= kCacheLine; off -= kCacheLine) touch(s + off - kCacheLine);
  const size_t full = n & ~static_cast<size_t>(15);
  for (size_t i = 0; i < full; i += 16) stnt(d + i, ldu(s + i));
  _mm_sfence();
  copySmall(s + full, d + full, n - full);
}

// At least 64 bytes from a 16-byte aligned destination, no probe: the
// loops by the source's alignment. Calls nothing, so it needs no frame.
__attribute__((noinline)) void copyBlocks(const uint8_t* s, uint8_t* d, size_t n) {
  if (misalignment(s, 16) != 0) {
    copySourceUnaligned(s, d, n);
  } else {
    copyAligned(s, d, n);
  }
}

// From 1 MiB up: the probe, then streaming or the loops.
__attribute__((noinline, cold)) void copyProbed(const uint8_t* s, uint8_t* d, size_t n) {
  const size_t cache = nrx::core::largestCacheBytes();
  if (cache != 0 && n >= cache / 2) {
    copyStreaming(s, d, n);
  } else {
    copyBlocks(s, d, n);
  }
}

// n >= 64: the head, the probe, then the loops by alignment. Every way out
// is a jump to one of the functions above, so nothing is saved on the
// stack here.
__attribute__((noinline)) void copyLong(const uint8_t* s, uint8_t* d, size_t n) {
  if (misalignment(d, 16) != 0) {
    stu(d, ldu(s));
    const size_t step = 16 - misalignment(d, 16);
    s += step;
    d += step;
    n -= step;
    if (n < 64) {
      copySmall(s, d, n);
      return;
    }
    if (misalignment(s, 16) == 0) {
      copyBlocks(s, d, n);
      return;
    }
  }
  if (__builtin_expect(n >= kCopyProbeBytes, 0)) {
    copyProbed(s, d, n);
    return;
  }
  copyBlocks(s, d, n);
}

// ---- Byte moves ---------------------------------------------------------

enum class SourceKind { kAligned16, kAligned4, kOther };

SourceKind sourceKind(const uint8_t* s) {
  if (misalignment(s, 16) == 0) return SourceKind::kAligned16;
  if ((address(s) & 7) == 4) return SourceKind::kAligned4;
  return SourceKind::kOther;
}

// Sixteen source bytes by the loads the source's alignment allows.
inline __m128i loadBy(SourceKind kind, const uint8_t* s) {
  switch (kind) {
    case SourceKind::kAligned16:
      return lda(s);
    case SourceKind::kAligned4:
      return _mm_setr_epi32(static_cast<int>(ld32(s)), static_cast<int>(ld32(s + 4)),
                            static_cast<int>(ld32(s + 8)), static_cast<int>(ld32(s + 12)));
    case SourceKind::kOther:
      break;
  }
  return _mm_set_epi64x(static_cast<long long>(ld64(s + 8)), static_cast<long long>(ld64(s)));
}

// n >= 64, source above the destination, not both aligned.
void moveForward(const uint8_t* s, uint8_t* d, size_t n) {
  const size_t head = piecesUp<Wide::kUnaligned, 1, 2, 4, 8>(s, d, (16 - misalignment(d, 16)) & 15);
  s += head;
  d += head;
  n -= head;
  const SourceKind kind = sourceKind(s);
  for (; n >= 32; s += 32, d += 32, n -= 32) {
    const __m128i a = loadBy(kind, s);
    const __m128i b = loadBy(kind, s + 16);
    sta(d, a);
    sta(d + 16, b);
  }
  piecesUp<Wide::kUnaligned, 16, 8, 4, 2, 1>(s, d, n);
}

// n >= 64, source below the destination, not both aligned.
void moveBackward(const uint8_t* s, uint8_t* d, size_t n) {
  size_t e = n;
  piecesDown<Wide::kUnaligned, 1, 2, 4, 8>(s, d, e, misalignment(d + n, 16));
  const SourceKind kind = sourceKind(s + e);
  for (; e >= 32; e -= 32) {
    const __m128i b = loadBy(kind, s + e - 16);
    const __m128i a = loadBy(kind, s + e - 32);
    sta(d + e - 16, b);
    sta(d + e - 32, a);
  }
  piecesDown<Wide::kUnaligned, 16, 8, 4, 2, 1>(s, d, e, e);
}

// ---- Kernel bodies ------------------------------------------------------
// Inlined into the kernels and into the public functions alike, so a
// public call of a short vector runs its checks and its stores in one
// frame.

NRX_ALWAYS_INLINE void copyBytes(const uint8_t* pSrc, uint8_t* pDst, size_t len) {
  if (len < 64) {
    copySmall(pSrc, pDst, len);
  } else {
    copyLong(pSrc, pDst, len);
  }
}

// ---- Public frames -------------------------------------------------------

template <typename T>
size_t byteCount(int len) {
  return static_cast<size_t>(len) * sizeof(T);
}

template <typename T>
nrxStatus copyElements(const T* pSrc, T* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  copyBytes(reinterpret_cast<const uint8_t*>(pSrc), reinterpret_cast<uint8_t*>(pDst), byteCount<T>(len));
  return nrxStatusOk;
}

template <typename T>
nrxStatus moveElements(const T* pSrc, T* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  ownsMove_8u(reinterpret_cast<const uint8_t*>(pSrc), reinterpret_cast<uint8_t*>(pDst), byteCount<T>(len));
  return nrxStatusOk;
}

template <typename T>
nrxStatus zeroElements(T* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pDst)) return st;
  fillBytes(reinterpret_cast<uint8_t*>(pDst), byteCount<T>(len), bytePattern(0));
  return nrxStatusOk;
}

// Fills with the value's bits as they lie in memory: a float by its bit
// pattern, a complex value real part first (the low half of the pattern).
template <typename T>
nrxStatus setElements(T val, T* pDst, int len) {
  if (nrxStatus st = nrx::checkPointersThenLength(len, pDst)) return st;
  const size_t n = static_cast<size_t>(len);
  if constexpr (sizeof(T) == 16) {
    int64_t halves[2];
    __builtin_memcpy(halves, &val, sizeof halves);
    ownsSet_64sc(halves[0], halves[1], reinterpret_cast<int64_t*>(pDst), n);
  } else {
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                                    std::conditional_t<sizeof(T) == 2, uint16_t,
                                                       std::conditional_t<sizeof(T) == 4, int32_t, int64_t>>>;
    static_assert(sizeof(Bits) == sizeof(T), "an element of 1, 2, 4, 8 or 16 bytes");
    Bits bits;
    __builtin_memcpy(&bits, &val, sizeof bits);
    if constexpr (sizeof(T) == 1) {
      fillBytes(reinterpret_cast<uint8_t*>(pDst), n, bytePattern(bits));
    } else if (misalignment(pDst, sizeof(T)) == 0) {
      // The wide kernel's element-aligned path, inline; other starts call it.
      using Unsigned = std::make_unsigned_t<Bits>;
      fillWideAligned<sizeof(T)>(reinterpret_cast<uint8_t*>(pDst), n,
                                 widePattern<sizeof(T)>(static_cast<Unsigned>(bits)));
    } else if constexpr (sizeof(T) == 2) {
      ownsSet_16u(bits, reinterpret_cast<uint16_t*>(pDst), n);
    } else if constexpr (sizeof(T) == 4) {
      ownsSet_32s(bits, reinterpret_cast<int32_t*>(pDst), n);
    } else {
      ownsSet_64s(bits, reinterpret_cast<int64_t*>(pDst), n);
    }
  }
  return nrxStatusOk;
}

}  // namespace

namespace nrx {
namespace core {

int leaf2Descriptors(uint8_t out[15]) {
  const cpuid::Regs r = cpuid::query(2);
  if ((r.eax & 0xFF) != 1) return -1;
  int count = 0;
  // A register with bit 31 set holds no descriptors; byte 0 of EAX is the
  // call count.
  if ((r.eax >> 31) == 0) {
    for (int shift = 8; shift < 32; shift += 8) out[count++] = static_cast<uint8_t>(r.eax >> shift);
  }
  const uint32_t others[3] = {r.ebx, r.ecx, r.edx};
  for (const uint32_t reg : others) {
    if ((reg >> 31) != 0) continue;
    for (int shift = 0; shift < 32; shift += 8) out[count++] = static_cast<uint8_t>(reg >> shift);
  }
  return count;
}

size_t largestCacheBytes() {
  const cpuid::Regs vendor = cpuid::query(0);
  if (!cpu::isNorlaVendor(vendor.ebx, vendor.edx, vendor.ecx)) return 0;
  uint8_t bytes[15];
  const int count = leaf2Descriptors(bytes);
  if (count < 0) return 0;
  for (const uint8_t* entry = ownsCacheDescriptorTable; entry[0] != 0; entry += 2) {
    for (int i = 0; i < count; ++i) {
      if (bytes[i] == entry[0]) {
        const unsigned code = entry[1];
        return static_cast<size_t>(code >> 4) << ((code & 15) + 18);
      }
    }
  }
  return 0;
}

}  // namespace core
}  // namespace nrx

extern "C" {

const uint8_t ownsCacheDescriptorTable[87] = {
    0xEC, 0xC3,                                                                      // 24 MiB
    0xEB, 0x93,                                                                      // 18 MiB
    0x4D, 0x16,                                                                      // 16 MiB
    0xEA, 0x34, 0x4C, 0x34,                                                          // 12 MiB
    0xE4, 0x15, 0xDE, 0x15, 0x4B, 0x15, 0x47, 0x15,                                  // 8 MiB
    0x4E, 0x33, 0x4A, 0x33,                                                          // 6 MiB
    0xE3, 0x14, 0xDD, 0x14, 0xD8, 0x14, 0x49, 0x14, 0x29, 0x14, 0x46, 0x14,          // 4 MiB
    0x48, 0x32,                                                                      // 3 MiB
    0xE2, 0x13, 0xDC, 0x13, 0xD7, 0x13, 0xD2, 0x13, 0x25, 0x13, 0x7D, 0x13,          // 2 MiB
    0x85, 0x13, 0x45, 0x13,                                                          //
    0xD6, 0x12, 0xD1, 0x12, 0x23, 0x12, 0x87, 0x12, 0x7C, 0x12, 0x78, 0x12,          // 1 MiB
    0x84, 0x12, 0x44, 0x12,                                                          //
    0xD0, 0x11, 0x22, 0x11, 0x7B, 0x11, 0x80, 0x11, 0x86, 0x11, 0x3E, 0x11,          // 512 KiB
    0x7F, 0x11, 0x83, 0x11, 0x43, 0x11,                                              //
    0x00,
};

uint8_t* ownsCopy_8u(const uint8_t* pSrc, uint8_t* pDst, size_t len) {
  copyBytes(pSrc, pDst, len);
  return pDst;
}

uint8_t* ownsMove_8u(const uint8_t* pSrc, uint8_t* pDst, size_t len) {
  if (pSrc == pDst) return pDst;
  const bool forward = address(pSrc) > address(pDst);
  if (len < 64) {
    // Each piece is loaded whole before it is stored, in the direction that
    // reads every byte before it is overwritten.
    if (forward) {
      piecesUp<Wide::kUnaligned, 32, 16, 8, 4, 2, 1>(pSrc, pDst, len);
    } else {
      size_t e = len;
      piecesDown<Wide::kUnaligned, 1, 2, 4, 8, 16, 32>(pSrc, pDst, e, len);
    }
  } else if (misalignment(pSrc, 16) == 0 && misalignment(pDst, 16) == 0) {
    if (forward) {
      copyForwardAligned(pSrc, pDst, len);
    } else {
      copyBackwardAligned(pSrc, pDst, len);
    }
  } else if (forward) {
    moveForward(pSrc, pDst, len);
  } else {
    moveBackward(pSrc, pDst, len);
  }
  return pDst;
}

uint8_t* ownsZero_8u(uint8_t* pDst, size_t len) {
  fillBytes(pDst, len, bytePattern(0));
  return pDst;
}

uint8_t* ownsSet_8u(uint8_t val, uint8_t* pDst, size_t len) {
  fillBytes(pDst, len, bytePattern(val));
  return pDst;
}

uint16_t* ownsSet_16u(uint16_t val, uint16_t* pDst, size_t len) {
  fillWide<2>(reinterpret_cast<uint8_t*>(pDst), val, len);
  return pDst;
}

int32_t* ownsSet_32s(int32_t val, int32_t* pDst, size_t len) {
  fillWide<4>(reinterpret_cast<uint8_t*>(pDst), static_cast<uint32_t>(val), len);
  return pDst;
}

int64_t* ownsSet_64s(int64_t val, int64_t* pDst, size_t len) {
  fillWide<8>(reinterpret_cast<uint8_t*>(pDst), static_cast<uint64_t>(val), len);
  return pDst;
}

int64_t* ownsSet_64sc(int64_t re, int64_t im, int64_t* pDst, size_t len) {
  uint8_t* p = reinterpret_cast<uint8_t*>(pDst);
  switch (misalignment(p, 16)) {
    case 0:
      fillPairsAligned(p, len, _mm_set_epi64x(im, re));
      break;
    case 8: {
      if (len == 0) break;
      // The first real half and the last imaginary half here; from the next
      // 16-byte boundary on, the pattern reads imaginary, real.
      st64(p, static_cast<uint64_t>(re));
      st64(p + len * 16 - 8, static_cast<uint64_t>(im));
      fillPairsAligned(p + 8, len - 1, _mm_set_epi64x(re, im));
      break;
    }
    default: {
      const __m128i v = _mm_set_epi64x(im, re);
      for (; len > 0; --len, p += 16) stu(p, v);
      break;
    }
  }
  return pDst;
}

// ---- Public functions ----------------------------------------------------

nrxStatus nrxsCopy_8u(const uint8_t* pSrc, uint8_t* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_16s(const int16_t* pSrc, int16_t* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_32f(const float* pSrc, float* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_32s(const int32_t* pSrc, int32_t* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_32sc(const nrx32sc* pSrc, nrx32sc* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_64f(const double* pSrc, double* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_64s(const int64_t* pSrc, int64_t* pDst, int len) { return copyElements(pSrc, pDst, len); }
nrxStatus nrxsCopy_64sc(const nrx64sc* pSrc, nrx64sc* pDst, int len) { return copyElements(pSrc, pDst, len); }

nrxStatus nrxsMove_8u(const uint8_t* pSrc, uint8_t* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_16s(const int16_t* pSrc, int16_t* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_16sc(const nrx16sc* pSrc, nrx16sc* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_32f(const float* pSrc, float* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_32fc(const nrx32fc* pSrc, nrx32fc* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_32s(const int32_t* pSrc, int32_t* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_32sc(const nrx32sc* pSrc, nrx32sc* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_64f(const double* pSrc, double* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_64fc(const nrx64fc* pSrc, nrx64fc* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_64s(const int64_t* pSrc, int64_t* pDst, int len) { return moveElements(pSrc, pDst, len); }
nrxStatus nrxsMove_64sc(const nrx64sc* pSrc, nrx64sc* pDst, int len) { return moveElements(pSrc, pDst, len); }

nrxStatus nrxsZero_8u(uint8_t* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_16s(int16_t* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_16sc(nrx16sc* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_32f(float* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_32fc(nrx32fc* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_32s(int32_t* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_32sc(nrx32sc* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_64f(double* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_64fc(nrx64fc* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_64s(int64_t* pDst, int len) { return zeroElements(pDst, len); }
nrxStatus nrxsZero_64sc(nrx64sc* pDst, int len) { return zeroElements(pDst, len); }

nrxStatus nrxsSet_8u(uint8_t val, uint8_t* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_16s(int16_t val, int16_t* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_16sc(nrx16sc val, nrx16sc* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_32f(float val, float* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_32fc(nrx32fc val, nrx32fc* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_32s(int32_t val, int32_t* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_32sc(nrx32sc val, nrx32sc* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_64f(double val, double* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_64fc(nrx64fc val, nrx64fc* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_64s(int64_t val, int64_t* pDst, int len) { return setElements(val, pDst, len); }
nrxStatus nrxsSet_64sc(nrx64sc val, nrx64sc* pDst, int len) { return setElements(val, pDst, len); }

}  // extern "C"
