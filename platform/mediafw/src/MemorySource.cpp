/*
 * Serves reads from a private copy of the caller's bytes, so the original may be freed after
 * construction.
 */
#include <mediafw/MemorySource.h>

#include <limits.h>
#include <string.h>

namespace android {

MemorySource::MemorySource(const void* data, size_t size)
    : mData(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size) {}

MemorySource::~MemorySource() = default;

status_t MemorySource::initCheck() const { return OK; }

ssize_t MemorySource::readAt(off64_t offset, void* data, size_t size) {
  if (offset < 0) return BAD_VALUE;
  if (uint64_t(offset) >= mData.size()) return 0;
  size_t available = mData.size() - size_t(offset);
  // A read near the end is cut short: at offset 90 of 100 bytes, a request for 20 copies 10.
  size_t n = size < available ? size : available;
  if (n > SSIZE_MAX) n = SSIZE_MAX;
  if (n > 0) memcpy(data, mData.data() + offset, n);
  return ssize_t(n);
}

status_t MemorySource::getSize(off64_t* size) {
  *size = off64_t(mData.size());
  return OK;
}

}  // namespace android
