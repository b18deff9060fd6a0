#ifndef ANDROID_MEDIAFW_DATASOURCE_H
#define ANDROID_MEDIAFW_DATASOURCE_H

#include <stddef.h>
#include <sys/types.h>

#include <utils/Errors.h>
#include <utils/RefBase.h>

namespace android {

// Random-access bytes for the extractors.
class DataSource : public RefBase {
 public:
  DataSource();

  // OK when the source can be read.
  virtual status_t initCheck() const = 0;
  // The number of bytes read, 0 at or past the end, or a negative error (a
  // negative offset is one).
  virtual ssize_t readAt(off64_t offset, void* data, size_t size) = 0;
  // ERROR_UNSUPPORTED when the size is not known.
  virtual status_t getSize(off64_t* size);

 protected:
  ~DataSource() override;

 private:
  DataSource(const DataSource&) = delete;
  DataSource& operator=(const DataSource&) = delete;
};

}  // namespace android

#endif
