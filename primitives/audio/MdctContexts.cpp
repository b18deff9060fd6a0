// MDCT contexts: the accepted lengths and their sizes, building in caller
// memory or in allocated parts, release, and the twiddle tables.
#include <nrx.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>

#include "primitives/audio/MdctContext.h"
#include "primitives/core/ArgChecks.h"
#include "primitives/core/Context.h"

namespace nrx::mdct {
namespace {

// The double nearest 2 pi; 2 pi / N is formed once from it.
constexpr double kTwoPi = 6.283185307179586;
// The forward12or36 path multiplies by the table before and after its DFT, so this factor acts
// twice and the transform gains its square, 2.
constexpr double kForwardScale = 1.4142135623730951;  // sqrt(2)

// Kept in 64 bits because 4N already passes the int range at N = 2^29; getSize narrows the figures
// only after sizesOf has accepted them.
struct Sizes {
  int64_t context;
  int64_t init;
  int64_t buffer;
  int64_t work;  // what GetBufSize reports once built
  int order;     // log2(N/4) for powers of two
};

// The lower bound gives the linear passes, which take N/32 steps, at least one whole block; 2^30
// is the largest power of two an int holds.
bool isPowerOfTwoLength(int n) { return n >= 32 && n <= (1 << 30) && (n & (n - 1)) == 0; }

// The sizes of an accepted length, all in 64 bits; nrxStatusBadLength for
// any other length, for one whose FFT order the FFT refuses, and for one
// whose figures would not fit an int.
nrxStatus sizesOf(int n, Sizes* out) {
  const int64_t n64 = n;
  // For N = 12 the figures are 180, 0, 176 and 112 bytes. The context needs at most 63 bytes of
  // rounding, 64 up to the table and 2N of table, 151 in all, so 180 covers it.
  if (isFixedLength(n)) {
    *out = {2 * n64 + 156, 0, 4 * n64 + 128, 4 * n64 + 64, 0};
  } else if (isPowerOfTwoLength(n)) {
    // The trailing zero count is log2(N), and dividing by 4 takes off 2: N = 32 gives 5 - 2 = 3,
    // an FFT of 8 points.
    const int order = __builtin_ctz(static_cast<unsigned>(n)) - 2;
    int fc = 0;
    int fi = 0;
    int fb = 0;
    if (nrxsFFTGetSize_C_32fc(order, nrxFftNoScale, nrxAlgorithmDefault, &fc, &fi, &fb) != nrxStatusOk) {
      return nrxStatusBadLength;
    }
    // The built FFT context reports fb as its work-buffer size.
    *out = {fc + 2 * n64 + 220, fi, fb + 4 * n64 + 192, fb + 4 * n64 + 64, order};
  } else {
    return nrxStatusBadLength;
  }
  // The builders form 4 * n + 64 in plain int, which holds only because lengths too large for it
  // are turned away here.
  const bool fit = context::fits(out->context) && context::fits(out->init) && context::fits(out->buffer) &&
                   context::fits(out->work);
  return fit ? nrxStatusOk : nrxStatusBadLength;
}

// Where S_k sits in the block layout (C_k is four floats further): block j
// holds k = 4j .. 4j + 3 at floats 0..3 and k = Q - 4j - 4 .. Q - 4j - 1 at
// floats 8..11.
size_t blockSlot(size_t k, size_t q) {
  // N >= 32 makes q a multiple of 8, so each half splits into whole groups of four. With q = 16, k
  // = 5 goes to 16 + 1 = 17; k = 10 has d = 5 and goes to 16 + 8 + 2 = 26, with its cosine at 30.
  if (k < q / 2) return 16 * (k / 4) + k % 4;
  const size_t d = q - 1 - k;
  return 16 * (d / 4) + 8 + (3 - d % 4);
}

// S_k and C_k, each computed in double and rounded once to float.
void twiddle(int n, double s, size_t k, float* sk, float* ck) {
  // Each angle is formed from k directly and not by stepping from the one before, so rounding
  // errors do not build up along the table.
  const double step = kTwoPi / n;
  const double theta = (static_cast<double>(k) + 0.125) * step;
  *sk = static_cast<float>(s * std::sin(theta));
  *ck = static_cast<float>(s * std::cos(theta));
}

// Writes N/4 pairs, sine first, which is the order forwardFixed reads: N = 12 fills 6 floats.
void fillPairs(float* table, int n, double s) {
  for (size_t k = 0; k < static_cast<size_t>(n) / 4; ++k) twiddle(n, s, k, &table[2 * k], &table[2 * k + 1]);
}

void fillBlocks(float* table, int n, double s) {
  const size_t q = static_cast<size_t>(n) / 4;
  for (size_t k = 0; k < q; ++k) {
    const size_t slot = blockSlot(k, q);
    twiddle(n, s, k, &table[slot], &table[slot + 4]);
  }
}

// Moves the values without recomputing them, so an allocated context holds the same floats as one
// filled by fillBlocks. The two arrays must not overlap, since slots are written out of order.
void pairsToBlocks(const float* pairs, float* blocks, int n) {
  const size_t q = static_cast<size_t>(n) / 4;
  for (size_t k = 0; k < q; ++k) {
    const size_t slot = blockSlot(k, q);
    blocks[slot] = pairs[2 * k];
    blocks[slot + 4] = pairs[2 * k + 1];
  }
}

// The square of this factor is 2/N: for N = 32 it is 0.25, and 0.25 squared is 1/16.
double inverseScale(int n) { return 1.0 / std::sqrt(static_cast<double>(n) / 2); }

Header* headerOf(void* ctx) { return static_cast<Header*>(ctx); }
const Header* headerOf(const void* ctx) { return static_cast<const Header*>(ctx); }

// Does no checking of its own: the length must have passed sizesOf and the memory must have the
// size reported for it. *ppContext is written only on success.
nrxStatus buildInCallerMemory(void** ppContext, int n, uint8_t* pMemContext, uint8_t* pMemInit, uint32_t id,
                              double s) {
  // The handle given back is this rounded address, which may lie past pMemContext, so the caller
  // has to keep its own pointer to release the memory.
  uint8_t* base = context::placeAt<kAlign>(pMemContext);
  nrxsZero_8u(base, static_cast<int>(kHeaderBytes));
  Header* h = new (base) Header{};
  h->id = id;
  h->len = n;
  h->owned = 0;
  h->twiddles = reinterpret_cast<float*>(base + kTableOffset);
  const size_t tableBytes = 2 * static_cast<size_t>(n);
  if (isFixedLength(n)) {
    h->workSize = 4 * n + 64;
    fillPairs(h->twiddles, n, s);
  } else {
    const int order = __builtin_ctz(static_cast<unsigned>(n)) - 2;
    // For N = 32 the table takes 64 bytes after the 64-byte header area, which puts the FFT
    // context at base + 128.
    uint8_t* fftMemory = context::placeAt<kAlign>(base + kTableOffset + tableBytes);
    const nrxStatus st =
        nrxsFFTInit_C_32fc(&h->fftContext, order, nrxFftNoScale, nrxAlgorithmDefault, fftMemory, pMemInit);
    if (st != nrxStatusOk) {
      // Clearing the id keeps the half-built header from passing for a valid context.
      h->id = 0;
      return st;
    }
    int fftBuffer = 0;
    nrxsFFTGetBufSize_C_32fc(h->fftContext, &fftBuffer);
    // Matches the work figure of sizesOf: the FFT's own buffer plus N floats and 64 bytes more.
    h->workSize = fftBuffer + 4 * n + 64;
    h->fftOrder = order;
    fillBlocks(h->twiddles, n, s);
  }
  *ppContext = base;
  return nrxStatusOk;
}

nrxStatus init(void** ppContext, int len, uint8_t* pMemContext, uint8_t* pMemInit, uint32_t id,
               nrxStatus (*builder)(void**, int, uint8_t*, uint8_t*, uint32_t, double)) {
  // Here the length comes before the pointers.
  Sizes sizes;
  if (nrxStatus st = sizesOf(len, &sizes)) return st;
  if (nrxStatus st = checkPointers(ppContext, pMemContext)) return st;
  // Only the FFT setup uses the scratch memory, so 12 and 36 accept a null pMemInit, in line with
  // their reported init size of 0.
  if (!isFixedLength(len) && pMemInit == nullptr) return nrxStatusNullPointer;
  return builder(ppContext, len, pMemContext, pMemInit, id, id == kForwardId ? kForwardScale : inverseScale(len));
}

// What Free does for an owned context, also after a failed InitAlloc.
void releaseParts(Header* h) {
  // Either part may still be null when initAlloc gives up early, hence the two tests. The header
  // goes last because both pointers are read from it.
  h->id = 0;
  if (h->twiddles != nullptr) nrxsFree(h->twiddles);
  if (h->fftContext != nullptr) nrxsFFTFree_C_32fc(h->fftContext);
  context::releaseOwned(&h->id, h);
}

// Unlike init, this checks the pointer before the length. Every failure after the header exists
// goes through releaseParts, and *ppContext is set only once all parts are in place.
nrxStatus initAlloc(void** ppContext, int len, uint32_t id) {
  if (nrxStatus st = checkPointers(ppContext)) return st;
  Sizes sizes;
  if (nrxStatus st = sizesOf(len, &sizes)) return st;
  void* block = nrxsMalloc_8u(static_cast<int>(kHeaderBytes));
  if (block == nullptr) return nrxStatusNoMemory;
  nrxsZero_8u(static_cast<uint8_t*>(block), static_cast<int>(kHeaderBytes));
  Header* h = new (block) Header{};
  h->id = id;
  h->len = len;
  h->owned = 1;
  int fftBuffer = 0;
  if (!isFixedLength(len)) {
    const nrxStatus st = nrxsFFTInitAlloc_C_32fc(&h->fftContext, sizes.order, nrxFftNoScale, nrxAlgorithmDefault);
    if (st != nrxStatusOk) {
      releaseParts(h);
      return st;
    }
    nrxsFFTGetBufSize_C_32fc(h->fftContext, &fftBuffer);
    h->fftOrder = sizes.order;
  }
  h->workSize = fftBuffer + 4 * len + 64;
  const double s = id == kForwardId ? kForwardScale : inverseScale(len);
  float* pairs = nrxsMalloc_32f(len / 2);
  if (pairs == nullptr) {
    releaseParts(h);
    return nrxStatusNoMemory;
  }
  // Stored before the second allocation so that releaseParts also frees this table if that one
  // fails.
  h->twiddles = pairs;
  fillPairs(pairs, len, s);
  if (!isFixedLength(len)) {
    float* blocks = nrxsMalloc_32f(len / 2);
    if (blocks == nullptr) {
      releaseParts(h);
      return nrxStatusNoMemory;
    }
    pairsToBlocks(pairs, blocks, len);
    // The header points at freed memory until the next statement, so nothing that can fail may
    // come between the two.
    nrxsFree(pairs);
    h->twiddles = blocks;
  }
  *ppContext = h;
  return nrxStatusOk;
}

// The id check turns away a context of the other direction, and one whose id was cleared by an
// earlier release in caller memory.
nrxStatus release(void* pContext, uint32_t id) {
  if (nrxStatus st = checkPointers(pContext)) return st;
  Header* h = headerOf(pContext);
  if (nrxStatus st = checkObjectId(h->id, id)) return st;
  if (h->owned == 1) {
    releaseParts(h);
  } else {
    // The table and FFT context lie inside the caller's block, so there is nothing to free and the
    // context is only marked invalid.
    h->id = 0;
  }
  return nrxStatusOk;
}

// Reports the work figure, which is smaller than the buffer size from getSize: 112 against 176
// bytes for N = 12.
nrxStatus bufSize(const void* pContext, int* pSize, uint32_t id) {
  if (nrxStatus st = checkPointers(pSize, pContext)) return st;
  const Header* h = headerOf(pContext);
  if (nrxStatus st = checkObjectId(h->id, id)) return st;
  *pSize = h->workSize;
  return nrxStatusOk;
}

// All three pointers are required, even for 12 and 36 where the init size is 0, and none is
// written when the length is refused.
nrxStatus getSize(int len, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  if (nrxStatus st = checkPointers(pContextSize, pInitBufSize, pBufSize)) return st;
  Sizes sizes;
  if (nrxStatus st = sizesOf(len, &sizes)) return st;
  *pContextSize = static_cast<int>(sizes.context);
  *pInitBufSize = static_cast<int>(sizes.init);
  *pBufSize = static_cast<int>(sizes.buffer);
  return nrxStatusOk;
}

// Lets both directions share one implementation; from here on only the id in the header tells them
// apart.
template <typename Ctx>
void** asVoid(Ctx** pp) {
  return reinterpret_cast<void**>(pp);
}

// Adapts the typed entry point to the signature init expects, so Init builds through the same
// function that is exported.
nrxStatus fwdBuilder(void** pp, int n, uint8_t* mem, uint8_t* memInit, uint32_t id, double s) {
  return ownsMDCTFwdInitTables_32f(reinterpret_cast<nrxsMDCTFwdContext_32f**>(pp), n, mem, memInit,
                                   static_cast<int>(id), s);
}

nrxStatus invBuilder(void** pp, int n, uint8_t* mem, uint8_t* memInit, uint32_t id, double s) {
  return ownsMDCTInvInitTables_32f(reinterpret_cast<nrxsMDCTInvContext_32f**>(pp), n, mem, memInit,
                                   static_cast<int>(id), s);
}

}  // namespace
}  // namespace nrx::mdct

using namespace nrx::mdct;

extern "C" {

// Takes id and s as given, without checking that they belong together; init supplies matching
// values.
nrxStatus ownsMDCTFwdInitTables_32f(nrxsMDCTFwdContext_32f** ppContext, int N, uint8_t* pMemContext,
                                    uint8_t* pMemInit, int id, double s) {
  return buildInCallerMemory(asVoid(ppContext), N, pMemContext, pMemInit, static_cast<uint32_t>(id), s);
}

nrxStatus ownsMDCTInvInitTables_32f(nrxsMDCTInvContext_32f** ppContext, int N, uint8_t* pMemContext,
                                    uint8_t* pMemInit, int id, double s) {
  return buildInCallerMemory(asVoid(ppContext), N, pMemContext, pMemInit, static_cast<uint32_t>(id), s);
}

// The forward size query is the inverse one under another name.
nrxStatus nrxsMDCTFwdGetSize_32f(int len, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  return getSize(len, pContextSize, pInitBufSize, pBufSize);
}

nrxStatus nrxsMDCTInvGetSize_32f(int len, int* pContextSize, int* pInitBufSize, int* pBufSize) {
  return getSize(len, pContextSize, pInitBufSize, pBufSize);
}

nrxStatus nrxsMDCTFwdInit_32f(nrxsMDCTFwdContext_32f** ppContext, int len, uint8_t* pMemContext, uint8_t* pMemInit) {
  return init(asVoid(ppContext), len, pMemContext, pMemInit, kForwardId, fwdBuilder);
}

nrxStatus nrxsMDCTInvInit_32f(nrxsMDCTInvContext_32f** ppContext, int len, uint8_t* pMemContext, uint8_t* pMemInit) {
  return init(asVoid(ppContext), len, pMemContext, pMemInit, kInverseId, invBuilder);
}

nrxStatus nrxsMDCTFwdInitAlloc_32f(nrxsMDCTFwdContext_32f** ppContext, int len) {
  return initAlloc(asVoid(ppContext), len, kForwardId);
}

nrxStatus nrxsMDCTInvInitAlloc_32f(nrxsMDCTInvContext_32f** ppContext, int len) {
  return initAlloc(asVoid(ppContext), len, kInverseId);
}

nrxStatus nrxsMDCTFwdFree_32f(nrxsMDCTFwdContext_32f* pContext) { return release(pContext, kForwardId); }

nrxStatus nrxsMDCTInvFree_32f(nrxsMDCTInvContext_32f* pContext) { return release(pContext, kInverseId); }

nrxStatus nrxsMDCTFwdGetBufSize_32f(const nrxsMDCTFwdContext_32f* pContext, int* pSize) {
  return bufSize(pContext, pSize, kForwardId);
}

nrxStatus nrxsMDCTInvGetBufSize_32f(const nrxsMDCTInvContext_32f* pContext, int* pSize) {
  return bufSize(pContext, pSize, kInverseId);
}

}  // extern "C"
