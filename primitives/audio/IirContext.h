// The layout of the IIR contexts, shared by the five kinds and every source
// that filters through them.
//
// A context starts at the caller's buffer rounded up to 32 bytes. Its header
// keeps its fields in the order below; pointer fields are 8 bytes, each at
// the next multiple of 8, and every other field stays a 32-bit word, so the real kinds' header ends at +84 and the complex kinds'
// (five trailing reserved words) at +100. The regions therefore begin at
// A + 96 in the real kinds (the next multiple of 16) and at A + 128 in the
// complex ones (the next multiple of 32, the complex regions' alignment).
// Every address in the header is absolute: a moved context is rebuilt.
#ifndef NRX_AUDIO_IIRCONTEXT_H
#define NRX_AUDIO_IIRCONTEXT_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/core/Access.h"
#include "primitives/core/Context.h"

namespace nrx {
namespace iir {

constexpr uint32_t kIdDirect32f = 0x49493031;
constexpr uint32_t kIdBiquad32f = 0x49493032;
constexpr uint32_t kIdDf1 = 0x49493239;
constexpr uint32_t kIdDirect32fc = 0x49493033;
constexpr uint32_t kIdBiquad32fc = 0x49493034;

// Samples per block of the filters that use the work area.
constexpr int kBlock = 1024;

struct Header {
  uint32_t id;         // +0
  float* pTaps;        // +8, complex kinds: pairs of floats
  float* pDlyLine;     // +16
  int32_t order;       // +24: N, 2 * numBq, or 4 * numBq in direct form I
  float* pMaTable;     // +32
  float* pArTable;     // +40
  int32_t numBq;       // +48
  float* pOneTable;    // +56
  float* pWork;        // +64
  uint32_t reserved9;  // +72
  int32_t owned;       // +76
  uint32_t reserved11; // +80
};

// Where the regions begin, from A.
constexpr size_t kRealRegions = 96;
constexpr size_t kComplexRegions = 128;

enum class Kind { kDirect32f, kBiquad32f, kDf1, kDirect32fc, kBiquad32fc };

// The GetStateSize formula of a kind, in 64-bit arithmetic so that every
// int order or section count gives its true value.
constexpr int64_t stateSize(Kind kind, int64_t n) noexcept {
  using nrx::context::alignUp;
  switch (kind) {
    case Kind::kDirect32f:
      return alignUp(8 * n + 4, int64_t{16}) + alignUp(4 * n + 4, int64_t{16}) + 32 * n + 4328;
    case Kind::kBiquad32f:
      return alignUp(20 * n, int64_t{16}) + alignUp(8 * n, int64_t{16}) + 288 * n + 4240;
    case Kind::kDf1:
      return alignUp(20 * n, int64_t{16}) + 16 * n + 128 * n + static_cast<int64_t>(kRealRegions) + 32;
    case Kind::kDirect32fc:
      return alignUp(16 * n + 8, int64_t{32}) + alignUp(8 * n + 8, int64_t{32}) + 128 * n + 8656;
    case Kind::kBiquad32fc:
      return alignUp(16 * n, int64_t{32}) + alignUp(40 * n, int64_t{32}) + 1184 * n + 8320;
  }
  return -1;
}

// Byte offsets from A of every region, in the order regionsOf lays them out. A region a
// kind does not have has the size 0 (and its offset is not stored).
struct Regions {
  size_t taps;
  size_t dly;
  size_t ma;
  size_t ar;
  size_t one;
  size_t work;
  size_t end;
};

constexpr Regions regionsOf(Kind kind, size_t n) noexcept {
  using nrx::context::alignUp;
  Regions r{};
  switch (kind) {
    case Kind::kDirect32f:
      r.taps = kRealRegions;
      r.dly = r.taps + alignUp(4 * (2 * n + 1), 16);
      r.ma = r.dly + alignUp(4 * (n + 1), 16);
      r.ar = r.ma + 16 * (n + 1);
      r.one = r.ar + 16 * (n + 3);
      r.work = r.one;
      r.end = r.work + 4 * kBlock;
      break;
    case Kind::kBiquad32f:
      r.taps = kRealRegions;
      r.dly = r.taps + alignUp(20 * n, 16);
      r.ma = r.dly + alignUp(8 * n, 16) + 16;  // the scratch history sits between
      r.ar = r.ma + 48 * n;
      r.one = r.ar + 80 * n;
      r.work = r.one + 32 * n;
      r.end = r.work + 128 * n;
      break;
    case Kind::kDf1:
      r.taps = kRealRegions;
      r.dly = r.taps + alignUp(20 * n, 16);
      r.ma = r.ar = r.one = r.work = r.dly + 16 * n;
      r.end = r.work + 128 * n;
      break;
    case Kind::kDirect32fc:
      r.taps = kComplexRegions;
      r.dly = r.taps + alignUp(8 * (2 * n + 1), 32);
      r.ma = r.dly + alignUp(8 * (n + 1), 32);
      r.ar = r.ma + 32 * (n + 1);
      r.one = r.ar + 64 * (n + 3);
      r.work = r.one + 32 * (n + 2);
      r.end = r.work + 8 * kBlock;
      break;
    case Kind::kBiquad32fc:
      r.taps = kComplexRegions;
      r.dly = r.taps + alignUp(40 * n, 32);
      r.ma = r.dly + alignUp(16 * n, 32);
      r.ar = r.ma + 96 * n;
      r.one = r.ar + 192 * n;
      r.work = r.one + 80 * n;
      r.end = r.work + 8 * kBlock;
      break;
  }
  return r;
}

// Places a context at pBuf rounded up to 32 and sets the header fields that
// every kind sets the same way; the kind then sets its table addresses.
template <class Ctx>
Ctx* placeHeader(Ctx** ppContext, uint8_t* pBuf, uint32_t id, const Regions& r, int order, int numBq) noexcept {
  uint8_t* a = nrx::context::placeAt<32>(pBuf);
  Ctx* c = reinterpret_cast<Ctx*>(a);
  *ppContext = c;
  c->pTaps = reinterpret_cast<float*>(a + r.taps);
  c->pDlyLine = reinterpret_cast<float*>(a + r.dly);
  c->id = id;
  c->order = order;
  c->numBq = numBq;
  c->owned = 0;
  return c;
}

// A region's address from its offset.
template <class Ctx>
float* regionAt(Ctx* c, size_t offset) noexcept {
  return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(c) + offset);
}

// Samples one at a time through a one-sample step; the arrays may sit at
// any byte address.
template <class T, class Ctx, class Step>
void stepEach(const T* src, T* dst, int len, Ctx* ctx, Step step) noexcept {
  for (int i = 0; i < len; ++i) {
    const T in = loadElement(src + i);
    T out;
    step(in, &out, ctx);
    storeElement(dst + i, out);
  }
}

// Every table address after the delay line; a kind without a one-sample
// table leaves that field unset.
template <class Ctx>
void setTables(Ctx* c, const Regions& r, bool oneTable) noexcept {
  c->pMaTable = regionAt(c, r.ma);
  c->pArTable = regionAt(c, r.ar);
  if (oneTable) c->pOneTable = regionAt(c, r.one);
  c->pWork = regionAt(c, r.work);
}

// The real biquad's scratch: the direct-form-I history of the section being
// filtered, behind the 2 * numBq delays.
// It starts the region after the delay line, at a multiple of 16 from A.
inline float* biquadScratch(const Header* h) noexcept {
  return h->pDlyLine + nrx::context::alignUp(2 * static_cast<size_t>(h->numBq), size_t{4});
}

// Per-section strides of the real biquad's tables, in floats.
constexpr size_t kBqMaFloats = 12;
constexpr size_t kBqArFloats = 20;
constexpr size_t kBqOneFloats = 8;
constexpr size_t kDf1TableFloats = 32;
// And of the complex biquad's.
constexpr size_t kCbqMaFloats = 24;
constexpr size_t kCbqArFloats = 48;
constexpr size_t kCbqOneFloats = 20;

}  // namespace iir
}  // namespace nrx

// The opaque public types: both are the shared header followed by their
// regions.
struct nrxsIIRContext_32f : nrx::iir::Header {};
struct nrxsIIRContext_32fc : nrx::iir::Header {};

#endif
