#ifndef QAST_TESTS_SUPPORT_MEDIA_SHORTREADSOURCE_H
#define QAST_TESTS_SUPPORT_MEDIA_SHORTREADSOURCE_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

#include <atomic>
#include <vector>

#include <mediafw/DataSource.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace qast_test {

// Bytes in memory served the way a difficult source serves them: at most a
// set number of bytes per readAt, an error from a set offset on, and every
// call counted.
class ShortReadSource : public android::DataSource {
 public:
  explicit ShortReadSource(const std::vector<uint8_t>& bytes, size_t readLimit = 0);

  // 0 for whole reads.
  void setReadLimit(size_t limit) { mReadLimit = limit; }
  // Reads that start at or past offset return err.
  void failFrom(off64_t offset, android::status_t err);

  size_t readAtCalls() const { return mCalls.load(); }
  // Where each readAt started, in order.
  std::vector<off64_t> readOffsets() const { return mOffsets; }

  android::status_t initCheck() const override { return android::OK; }
  ssize_t readAt(off64_t offset, void* data, size_t size) override;
  android::status_t getSize(off64_t* size) override;

 protected:
  ~ShortReadSource() override;

 private:
  const std::vector<uint8_t> mBytes;
  size_t mReadLimit;
  off64_t mFailFrom = -1;
  android::status_t mFailWith = android::OK;
  std::atomic<size_t> mCalls{0};
  std::vector<off64_t> mOffsets;
};

}  // namespace qast_test

#endif
