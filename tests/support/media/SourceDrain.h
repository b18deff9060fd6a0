#ifndef QAST_TESTS_SUPPORT_MEDIA_SOURCEDRAIN_H
#define QAST_TESTS_SUPPORT_MEDIA_SOURCEDRAIN_H

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include <mediafw/MediaSource.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace qast_test {

// One buffer a source gave, copied out before it went back.
struct DrainedBuffer {
  std::vector<uint8_t> bytes;  // the range
  int64_t timeUs = -1;         // 'time', -1 when absent
  int32_t sync = -1;           // 'sync', -1 when absent
};

struct Drained {
  std::vector<DrainedBuffer> buffers;
  android::status_t end = android::OK;  // the read that ended the run
  std::vector<uint8_t> concatenated() const;
};

// Reads a started source until a read fails or limit buffers came, releasing
// each buffer before the next read. The first read carries options.
Drained drainSource(const android::sp<android::MediaSource>& source,
                    const android::MediaSource::ReadOptions* options = nullptr,
                    size_t limit = 1000000);

}  // namespace qast_test

#endif
