/*
 * Serves reads from its own copy of a byte vector, and logs each call before deciding whether it
 * fails, ends or is cut short.
 */
#include "tests/support/media/ShortReadSource.h"

#include <string.h>

namespace qast_test {

ShortReadSource::ShortReadSource(const std::vector<uint8_t>& bytes, size_t readLimit)
    : mBytes(bytes), mReadLimit(readLimit) {}

ShortReadSource::~ShortReadSource() = default;

void ShortReadSource::failFrom(off64_t offset, android::status_t err) {
  mFailFrom = offset;
  mFailWith = err;
}

ssize_t ShortReadSource::readAt(off64_t offset, void* data, size_t size) {
  ++mCalls;
  mOffsets.push_back(offset);
  if (offset < 0) return android::BAD_VALUE;
  // A negative mFailFrom means no failure is set. This test precedes the end-of-data test, so
  // reads past the end fail too.
  if (mFailFrom >= 0 && offset >= mFailFrom) return mFailWith;
  if (uint64_t(offset) >= mBytes.size()) return 0;
  // With 10 bytes, offset 6, size 8 and limit 3, n goes from 4 to 3.
  size_t n = mBytes.size() - size_t(offset);
  if (n > size) n = size;
  if (mReadLimit > 0 && n > mReadLimit) n = mReadLimit;
  memcpy(data, mBytes.data() + offset, n);
  return ssize_t(n);
}

android::status_t ShortReadSource::getSize(off64_t* size) {
  *size = off64_t(mBytes.size());
  return android::OK;
}

}  // namespace qast_test
