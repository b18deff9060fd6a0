/*
 * Maps whole pages plus one inaccessible page and places the data flush against it, on the side
 * the caller picks.
 */
#include "tests/support/primitives/PageGuard.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace nrxtest {

PageGuardedBytes::PageGuardedBytes(size_t bytes, PageSide side) : mBytes(bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages. With 4096-byte pages, 5000 bytes take two, and for kAfter the data
  // starts at 8192 - 5000 = 3192, so it need not be aligned.
  const size_t dataPages = (bytes + page - 1) / page;
  mMapBytes = (dataPages + 1) * page;
  mMap = mmap(nullptr, mMapBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mMap == MAP_FAILED) std::abort();
  uint8_t* base = static_cast<uint8_t*>(mMap);
  if (side == PageSide::kAfter) {
    uint8_t* guard = base + dataPages * page;
    mprotect(guard, page, PROT_NONE);
    mData = guard - bytes;
  } else {
    mprotect(base, page, PROT_NONE);
    mData = base + page;
  }
  std::memset(mData, 0x5A, bytes);
}

PageGuardedBytes::~PageGuardedBytes() { munmap(mMap, mMapBytes); }

}  // namespace nrxtest
