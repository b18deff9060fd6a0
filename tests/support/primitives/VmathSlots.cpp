#include "tests/support/primitives/VmathSlots.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

namespace nrxtest {

namespace {

// The protection of the mapping that holds p, from /proc/self/maps.
int protectionOf(const void* p) {
  const uintptr_t a = reinterpret_cast<uintptr_t>(p);
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) std::abort();
  char line[512];
  int prot = -1;
  while (prot < 0 && std::fgets(line, sizeof line, maps) != nullptr) {
    uintptr_t lo = 0;
    uintptr_t hi = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%" SCNxPTR "-%" SCNxPTR " %4s", &lo, &hi, perms) != 3) continue;
    if (a < lo || a >= hi) continue;
    prot = (perms[0] == 'r' ? PROT_READ : 0) | (perms[1] == 'w' ? PROT_WRITE : 0) | (perms[2] == 'x' ? PROT_EXEC : 0);
  }
  std::fclose(maps);
  if (prot < 0) std::abort();
  return prot;
}

int gSpyCalls = 0;
SpyCall gLastSpy{nullptr, nullptr, 0};

}  // namespace

ScopedKernelSlot::ScopedKernelSlot(const nrx::vmath::Kernel* table, int slot, nrx::vmath::Kernel kernel)
    : mSlot(const_cast<nrx::vmath::Kernel*>(table + slot)), mSaved(table[slot]) {
  put(kernel);
}

ScopedKernelSlot::~ScopedKernelSlot() { put(mSaved); }

void ScopedKernelSlot::put(nrx::vmath::Kernel kernel) {
  const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const uintptr_t a = reinterpret_cast<uintptr_t>(mSlot);
  void* start = reinterpret_cast<void*>(a & ~(page - 1));
  // A slot is pointer-aligned, so it never straddles two pages.
  const int prot = protectionOf(mSlot);
  if (mprotect(start, page, prot | PROT_WRITE) != 0) std::abort();
  *static_cast<nrx::vmath::Kernel volatile*>(mSlot) = kernel;
  if (mprotect(start, page, prot) != 0) std::abort();
}

nrxStatus spyKernel(const float* pSrc, float* pDst, int len) {
  ++gSpyCalls;
  gLastSpy = SpyCall{pSrc, pDst, len};
  return kSpyStatus;
}

int spyCallCount() { return gSpyCalls; }
SpyCall lastSpyCall() { return gLastSpy; }

void resetSpy() {
  gSpyCalls = 0;
  gLastSpy = SpyCall{nullptr, nullptr, 0};
}

}  // namespace nrxtest
