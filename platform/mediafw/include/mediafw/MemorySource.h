#ifndef ANDROID_MEDIAFW_MEMORYSOURCE_H
#define ANDROID_MEDIAFW_MEMORYSOURCE_H

#include <stdint.h>

#include <vector>

#include <mediafw/DataSource.h>

namespace android {

// Bytes held in memory, for parsers and fuzz targets. It keeps its own copy,
// so the caller's bytes need not outlive it.
class MemorySource : public DataSource {
 public:
  MemorySource(const void* data, size_t size);

  status_t initCheck() const override;
  ssize_t readAt(off64_t offset, void* data, size_t size) override;
  status_t getSize(off64_t* size) override;

 protected:
  ~MemorySource() override;

 private:
  const std::vector<uint8_t> mData;
};

}  // namespace android

#endif
