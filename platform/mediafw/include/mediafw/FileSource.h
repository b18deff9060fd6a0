#ifndef ANDROID_MEDIAFW_FILESOURCE_H
#define ANDROID_MEDIAFW_FILESOURCE_H

#include <mediafw/DataSource.h>

namespace android {

// A file opened read-only by the path exactly as given.
class FileSource : public DataSource {
 public:
  explicit FileSource(const char* path);

  // NO_INIT when the file could not be opened.
  status_t initCheck() const override;
  ssize_t readAt(off64_t offset, void* data, size_t size) override;
  status_t getSize(off64_t* size) override;

 protected:
  ~FileSource() override;

 private:
  int mFd;
};

}  // namespace android

#endif
