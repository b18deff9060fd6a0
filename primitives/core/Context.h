// The context pattern shared by the primitives' caller-memory objects (IIR,
// FFT, MDCT, VLC): a size query, Init at the caller's address rounded up to
// the family's alignment, InitAlloc that marks the block owned, and a Free
// that clears the identifying word before it releases an owned block.
//
// A family computes its size formula in int64_t and reports it with
//
//   if (!nrx::context::fits(bytes)) return nrxStatusBadFilterOrder;
//   *pSize = static_cast<int>(bytes);
//
// places its header with nrx::context::placeAt<32>(pBuf), lays its regions
// out with alignUp in size_t, and releases an owned context with
// nrx::context::releaseOwned(&ctx->id, ctx), so a second Free of the same
// pointer finds a cleared id and answers nrxStatusWrongObject.
#ifndef NRX_CORE_CONTEXT_H
#define NRX_CORE_CONTEXT_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace nrx {
namespace context {

// v rounded up to a multiple of the power of two a.
constexpr size_t alignUp(size_t v, size_t a) noexcept { return (v + (a - 1)) & ~(a - 1); }
constexpr int64_t alignUp(int64_t v, int64_t a) noexcept { return (v + (a - 1)) & ~(a - 1); }

// The caller's pointer rounded up to the context's alignment; an aligned
// pointer stays where it is.
template <uintptr_t Align, typename T>
T* placeAt(T* p) noexcept {
  static_assert((Align & (Align - 1)) == 0, "a power of two");
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + (Align - 1)) & ~(Align - 1);
  return reinterpret_cast<T*>(a);
}

// A byte count from a size formula fits the int a GetSize function reports
// and nrxsMalloc_8u takes.
constexpr bool fits(int64_t bytes) noexcept { return bytes >= 0 && bytes <= std::numeric_limits<int32_t>::max(); }

// Clears the identifying word first, so the released block no longer looks
// like a live context to a second Free.
inline void releaseOwned(uint32_t* idWord, void* block) noexcept {
  *idWord = 0;
  nrxsFree(block);
}

}  // namespace context
}  // namespace nrx

#endif
