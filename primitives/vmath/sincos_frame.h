// The frame every vector sine and cosine kernel shares, written once over a
// lane policy L (the instruction set: sincos_lanes_sse2.h, _avx.h, _avx2.h)
// and a class policy C (the accuracy class and function: sincos_ha.h, ...).
//
// A kernel checks its length, then its pointers; masks the SSE exceptions
// when the caller left one unmasked; computes blocks of C::kVectors * 8
// elements, each block reading all its inputs before it writes a result;
// runs the big-argument path for a vector that has a lane beyond 10000.0
// (NaNs and infinities included) and merges it by mask; gives each
// non-finite lane its special value, lowest lane first, reporting an
// infinity to own_nrxs_sError; then the tail one element at a time with the
// same operations; and finally cleans up the x87 and SSE flags.
//
// A class policy supplies, as static members:
//   kVectors        vectors of eight lanes per block (1, or 2 for blocks of 16)
//   kCosine         which value table the big-argument path reads
//   kBlockBig       BigForm of the big-argument path in a block
//   kTailBig        BigForm of the big-argument path in the tail
//   kInlineSpecial  special values inline rather than through the handler
//   main(x)         the main path of one vector: {value, probe}, where the
//                   exponent field of probe decides the non-finite test
// Everything here has internal linkage: each kernel source instantiates its
// own copy under its own instruction-set flags.
#ifndef NRX_VMATH_SINCOS_FRAME_H
#define NRX_VMATH_SINCOS_FRAME_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/FpControl.h"
#include "primitives/vmath/VmathKernels.h"
#include "primitives/vmath/sincos_bigpath.h"
#include "primitives/vmath/sincos_lanes_pair.h"
#include "primitives/vmath/sincos_vtables.h"

namespace nrx {
namespace vmath {
namespace {

// (pIn, pOut) -> status: the special-value handler of one lane.
using SpecialHandler = int (*)(const float* pIn, float* pOut);

// The special-value handler's rule, the same for every kernel: a finite
// input keeps its value (0); an infinity gives inf * 0.0, the default NaN
// (19); a NaN gives itself times itself, the same NaN made quiet (0). The
// products run on the hardware, never folded, so they give exactly those
// NaNs.
// The barriers are written here rather than taken from FpControl.h: no
// function of external linkage that moves a vector register may be built
// under the kernels' flags, where the linker could pick its AVX copy for the
// SSE2 kernels.
inline int specialValue(const float* pIn, float* pOut) {
  uint32_t bits;
  std::memcpy(&bits, pIn, sizeof bits);
  if ((bits & 0x7F800000u) != 0x7F800000u) return 0;
  __m128 x = _mm_load_ss(pIn);
  asm volatile("" : "+x"(x));
  if ((bits & 0x007FFFFFu) == 0) {
    __m128 zero = _mm_setzero_ps();
    asm volatile("" : "+x"(zero));
    _mm_store_ss(pOut, _mm_mul_ss(x, zero));
    return nrxStatusInfiniteInput;
  }
  _mm_store_ss(pOut, _mm_mul_ss(x, x));
  return nrxStatusOk;
}

// The SSE control a kernel needs for its call: every exception masked,
// rounding, flush-to-zero and denormals-are-zero as the caller set them. On
// the way out the x87 flags are cleared; a changed MXCSR is loaded back as
// found, flags included; an unchanged one loses only its invalid, denormal,
// divide-by-zero, overflow and underflow flags.
class VectorFpEnv {
 public:
  VectorFpEnv()
      : mSaved(fpenv::readMxcsr()), mChanged((mSaved & fpenv::kExceptionMasks) != fpenv::kExceptionMasks) {
    if (mChanged) fpenv::writeMxcsr(mSaved | fpenv::kExceptionMasks);
  }
  ~VectorFpEnv() {
    fpenv::clearX87Exceptions();
    if (mChanged) {
      fpenv::writeMxcsr(mSaved);
      return;
    }
    constexpr uint32_t kCleared = 0x1Fu;  // all flags but precision
    const uint32_t now = fpenv::readMxcsr();
    if ((now & kCleared) != 0) fpenv::writeMxcsr(now & ~kCleared);
  }
  VectorFpEnv(const VectorFpEnv&) = delete;
  VectorFpEnv& operator=(const VectorFpEnv&) = delete;

 private:
  const uint32_t mSaved;
  const bool mChanged;
};

// What a kernel passes to the error hook besides the element's index.
struct HookContext {
  const float* src;
  float* dst;
  const uint32_t* word;  // the kernel's own zero word: an empty name
  SpecialHandler handler;
};

template <class L, class C>
struct SinCosFrame {
  using F = typename L::F;
  using Pair = LanePair<L>;
  using PairClass = typename C::template Rebind<Pair>;
  static constexpr int kVectors = C::kVectors;
  static constexpr size_t kBlock = 8 * static_cast<size_t>(kVectors);
  // Blocks computed together in the block loop, their main paths
  // interleaved two vectors at a time.
  static constexpr int kGroupBlocks = 2;
  static constexpr int kGroupVectors = kGroupBlocks * kVectors;

  static const SinCosValueRow* valueRows() { return C::kCosine ? kCosValueRows : kSinValueRows; }

  // Steps b to f for W vectors: main path, big mask, big-argument path
  // merged by mask; returns the non-finite mask, lane k of vector v at bit
  // 8 v + k.
  template <int W, BigForm kForm>
  NRX_ALWAYS_INLINE static uint32_t compute(const F (&x)[W], F (&res)[W]) {
    F probe[W];
    if constexpr (W % 2 == 0) {
      for (int v = 0; v < W; v += 2) {
        const auto m = PairClass::main({x[v], x[v + 1]});
        res[v] = m.value.a;
        res[v + 1] = m.value.b;
        probe[v] = m.probe.a;
        probe[v + 1] = m.probe.b;
      }
    } else {
      for (int v = 0; v < W; ++v) {
        const auto m = C::main(x[v]);
        res[v] = m.value;
        probe[v] = m.probe;
      }
    }
    const F absMask = L::bitsF(0x7FFFFFFFu);
    const F threshold = L::bitsF(0x461C4000u);  // 10000.0
    F big[W];
    unsigned anyBig = 0;
    for (int v = 0; v < W; ++v) {
      big[v] = L::cmpNotLe(L::andF(x[v], absMask), threshold);
      anyBig |= L::mask8(big[v]);
    }
    if (anyBig == 0) return 0;
    // The big-argument path one vector at a time: it has more live values
    // than a pair of vectors could keep in registers.
    for (int v = 0; v < W; ++v) {
      if (L::mask8(big[v]) == 0) continue;
      res[v] = L::select(big[v], bigPath<L, kForm>(x[v], valueRows()), res[v]);
    }
    const F exponent = L::bitsF(0x7F800000u);
    uint32_t nonFinite = 0;
    for (int v = 0; v < W; ++v) {
      nonFinite |= static_cast<uint32_t>(L::mask8(L::cmpEq(L::andF(probe[v], exponent), exponent))) << (8 * v);
    }
    return nonFinite;
  }

  // One non-finite lane: its special value into *rc, and for an infinity
  // the value in pDst[index], the hook, and whatever the hook left there.
  // True when the hook was called.
  static bool special(const float* xc, float* rc, size_t index, const HookContext& hook, nrxStatus& status) {
    int st;
    if constexpr (C::kInlineSpecial) {
      st = specialValue(xc, rc);
    } else {
      L::beforeCallOut();
      st = hook.handler(xc, rc);
    }
    if (st == 0) return false;
    std::memcpy(hook.dst + index, rc, sizeof(float));
    L::beforeCallOut();
    own_nrxs_sError(st, static_cast<int>(index), hook.src, hook.src, hook.dst, hook.dst, hook.word);
    status = st;
    std::memcpy(rc, hook.dst + index, sizeof(float));
    return true;
  }

  // Steps g and h of the block at i: its special lanes, lowest first, then
  // its store.
  static void finishBlock(const F* x, F* res, uint32_t nonFinite, size_t i, float* pDst, const HookContext& hook,
                          nrxStatus& status) {
    if (nonFinite != 0) {
      alignas(32) float xc[kBlock];
      alignas(32) float rc[kBlock];
      for (int v = 0; v < kVectors; ++v) {
        L::store(xc + 8 * v, x[v]);
        L::store(rc + 8 * v, res[v]);
      }
      for (size_t k = 0; k < kBlock; ++k) {
        if ((nonFinite >> k) & 1u) special(xc + k, rc + k, i + k, hook, status);
      }
      for (int v = 0; v < kVectors; ++v) res[v] = L::load(rc + 8 * v);
    }
    for (int v = 0; v < kVectors; ++v) L::store(pDst + i + 8 * v, res[v]);
  }

  static nrxStatus run(const float* pSrc, float* pDst, int len, const HookContext& hook) {
    nrxStatus status = nrxStatusOk;
    const size_t n = static_cast<size_t>(len);
    const size_t blocks = n - n % kBlock;
    constexpr size_t kGroup = kBlock * kGroupBlocks;
    size_t i = 0;
    // Groups of blocks. A group with a non-finite lane falls back to one
    // block at a time after its first block, so every block reads its
    // inputs after the hook calls of the blocks before it, as it would in a
    // loop of single blocks.
    for (; blocks - i >= kGroup; i += kGroup) {
      F x[kGroupVectors];
      F res[kGroupVectors];
      for (int v = 0; v < kGroupVectors; ++v) x[v] = L::load(pSrc + i + 8 * v);
      const uint32_t nonFinite = compute<kGroupVectors, C::kBlockBig>(x, res);
      if (nonFinite == 0) {
        for (int v = 0; v < kGroupVectors; ++v) L::store(pDst + i + 8 * v, res[v]);
        continue;
      }
      finishBlock(x, res, nonFinite & ((1u << kBlock) - 1u), i, pDst, hook, status);
      for (int b = 1; b < kGroupBlocks; ++b) oneBlock(pSrc, pDst, i + b * kBlock, hook, status);
    }
    for (; i < blocks; i += kBlock) oneBlock(pSrc, pDst, i, hook, status);

    // The tail goes through the block's steps in a copy padded with zeros;
    // its elements are then finished and stored one by one, in order. After
    // a hook call the rest of the tail is read again, so the hook sees, and
    // may change, exactly what an element-by-element tail would.
    for (size_t start = blocks; start < n;) start = tailFrom(pSrc, pDst, start, n, hook, status);
    return status;
  }

  static void oneBlock(const float* pSrc, float* pDst, size_t i, const HookContext& hook, nrxStatus& status) {
    F x[kVectors];
    F res[kVectors];
    for (int v = 0; v < kVectors; ++v) x[v] = L::load(pSrc + i + 8 * v);
    const uint32_t nonFinite = compute<kVectors, C::kBlockBig>(x, res);
    finishBlock(x, res, nonFinite, i, pDst, hook, status);
  }

  // Elements start to n - 1 (fewer than a block); returns where to go on:
  // n, or the element after one that called the hook.
  static size_t tailFrom(const float* pSrc, float* pDst, size_t start, size_t n, const HookContext& hook,
                         nrxStatus& status) {
    const size_t rest = n - start;
    alignas(32) float xc[kBlock] = {};
    alignas(32) float rc[kBlock];
    for (size_t k = 0; k < rest; ++k) std::memcpy(xc + k, pSrc + start + k, sizeof(float));
    F x[kVectors];
    F res[kVectors];
    for (int v = 0; v < kVectors; ++v) x[v] = L::load(xc + 8 * v);
    const uint32_t nonFinite = compute<kVectors, C::kTailBig>(x, res);
    for (int v = 0; v < kVectors; ++v) L::store(rc + 8 * v, res[v]);
    for (size_t k = 0; k < rest; ++k) {
      const bool hooked = ((nonFinite >> k) & 1u) != 0 && special(xc + k, rc + k, start + k, hook, status);
      std::memcpy(pDst + start + k, rc + k, sizeof(float));
      if (hooked) return start + k + 1;
    }
    return n;
  }
};

// The whole kernel: argument checks before anything else, then the frame
// under the kernel's floating-point environment.
template <class L, class C>
inline nrxStatus runSinCosKernel(const float* pSrc, float* pDst, int len, const uint32_t* word,
                                 SpecialHandler handler) {
  if (nrxStatus st = nrx::checkLength(len)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;
  const VectorFpEnv env;
  return SinCosFrame<L, C>::run(pSrc, pDst, len, HookContext{pSrc, pDst, word, handler});
}

}  // namespace
}  // namespace vmath
}  // namespace nrx

#endif
