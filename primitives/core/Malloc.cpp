// Aligned allocation through the replaceable hooks.
#include <nrx.h>

#include <cstdint>
#include <cstdlib>

extern "C" {

// Hands out 64-byte aligned blocks on top of whatever allocator the hooks point to. The typed
// functions turn an element count into bytes and go through nrxMalloc, which records the distance
// to the raw block just below the pointer it returns; nrxFree reads that distance to recover the
// address the free hook needs. The malloc and free hooks therefore have to match, and must not
// change while blocks are outstanding.
void* (*nrxMallocHook)(size_t size) = std::malloc;
void* (*nrxCallocHook)(size_t count, size_t size) = std::calloc;
void* (*nrxReallocHook)(void* ptr, size_t size) = std::realloc;
void (*nrxFreeHook)(void* ptr) = std::free;

}  // extern "C"

namespace {

// Room for the offset word and the worst alignment gap.
constexpr size_t kOverhead = 68;
constexpr uintptr_t kAlign = 64;

// The word before the returned block holds the distance back to the raw
// block (4 to 67): a 32-bit word cannot hold a 64-bit address.
uint32_t* offsetWord(void* p) { return static_cast<uint32_t*>(p) - 1; }

template <typename T>
T* allocElements(int len) {
  if (len < 1) return nullptr;
  const uint64_t bytes = static_cast<uint64_t>(len) * sizeof(T);
  // nrxMalloc takes an int, so 2^31 bytes or more are refused: 268435456 doubles give nullptr, one
  // fewer is passed on.
  if (bytes > static_cast<uint64_t>(INT32_MAX)) return nullptr;
  return static_cast<T*>(nrxMalloc(static_cast<int>(bytes)));
}

}  // namespace

extern "C" {

void* nrxMalloc(int size) {
  if (size < 1) return nullptr;
  void* raw = nrxMallocHook(static_cast<size_t>(size) + kOverhead);
  if (raw == nullptr) return nullptr;
  const uintptr_t rawAddr = reinterpret_cast<uintptr_t>(raw);
  // Adding 67 before rounding down leaves at least 4 bytes for the offset word: raw address 4112
  // gives 4179, rounded down to 4160, offset 48.
  const uintptr_t addr = (rawAddr + (kOverhead - 1)) & ~(kAlign - 1);
  void* p = static_cast<char*>(raw) + (addr - rawAddr);
  *offsetWord(p) = static_cast<uint32_t>(addr - rawAddr);
  return p;
}

// Takes only pointers from nrxMalloc or the typed functions, since any other has no offset word in
// front of it.
void nrxFree(void* ptr) {
  if (ptr == nullptr) return;
  const uint32_t offset = *offsetWord(ptr);
  nrxFreeHook(static_cast<char*>(ptr) - offset);
}

void nrxsFree(void* ptr) { nrxFree(ptr); }

uint8_t* nrxsMalloc_8u(int len) { return allocElements<uint8_t>(len); }
int8_t* nrxsMalloc_8s(int len) { return allocElements<int8_t>(len); }
uint16_t* nrxsMalloc_16u(int len) { return allocElements<uint16_t>(len); }
int16_t* nrxsMalloc_16s(int len) { return allocElements<int16_t>(len); }
nrx8sc* nrxsMalloc_8sc(int len) { return allocElements<nrx8sc>(len); }
uint32_t* nrxsMalloc_32u(int len) { return allocElements<uint32_t>(len); }
int32_t* nrxsMalloc_32s(int len) { return allocElements<int32_t>(len); }
float* nrxsMalloc_32f(int len) { return allocElements<float>(len); }
nrx16sc* nrxsMalloc_16sc(int len) { return allocElements<nrx16sc>(len); }
int64_t* nrxsMalloc_64s(int len) { return allocElements<int64_t>(len); }
double* nrxsMalloc_64f(int len) { return allocElements<double>(len); }
nrx32sc* nrxsMalloc_32sc(int len) { return allocElements<nrx32sc>(len); }
nrx32fc* nrxsMalloc_32fc(int len) { return allocElements<nrx32fc>(len); }
nrx64sc* nrxsMalloc_64sc(int len) { return allocElements<nrx64sc>(len); }
nrx64fc* nrxsMalloc_64fc(int len) { return allocElements<nrx64fc>(len); }

}  // extern "C"
