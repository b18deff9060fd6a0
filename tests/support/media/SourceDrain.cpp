/*
 * Pulls buffers from a source one at a time and copies out payload, time and sync flag, so the
 * result never points into a released buffer.
 */
#include "tests/support/media/SourceDrain.h"

#include <mediafw/MediaBuffer.h>
#include <mediafw/MetaData.h>

namespace qast_test {

std::vector<uint8_t> Drained::concatenated() const {
  std::vector<uint8_t> out;
  for (const DrainedBuffer& b : buffers) out.insert(out.end(), b.bytes.begin(), b.bytes.end());
  return out;
}

Drained drainSource(const android::sp<android::MediaSource>& source,
                    const android::MediaSource::ReadOptions* options, size_t limit) {
  Drained out;
  while (out.buffers.size() < limit) {
    android::MediaBuffer* buffer = nullptr;
    // Options go only with reads made before the first buffer arrives, so a seek in them is not
    // repeated.
    out.end = source->read(&buffer, out.buffers.empty() ? options : nullptr);
    // If limit ends the loop instead, end stays OK.
    if (out.end != android::OK) break;
    DrainedBuffer b;
    const uint8_t* p = static_cast<const uint8_t*>(buffer->data()) + buffer->range_offset();
    b.bytes.assign(p, p + buffer->range_length());
    buffer->meta_data()->findInt64(android::kKeyTime, &b.timeUs);
    buffer->meta_data()->findInt32(android::kKeyIsSyncFrame, &b.sync);
    buffer->release();
    out.buffers.push_back(b);
  }
  return out;
}

}  // namespace qast_test
