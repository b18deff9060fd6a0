#include <mediafw/FileSource.h>

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <sys/stat.h>
#include <unistd.h>

namespace android {

FileSource::FileSource(const char* path) : mFd(-1) {
  if (path != nullptr) mFd = open(path, O_RDONLY | O_CLOEXEC);
}

FileSource::~FileSource() {
  if (mFd >= 0) close(mFd);
}

status_t FileSource::initCheck() const { return mFd >= 0 ? OK : NO_INIT; }

ssize_t FileSource::readAt(off64_t offset, void* data, size_t size) {
  if (mFd < 0) return NO_INIT;
  if (offset < 0) return BAD_VALUE;
  if (size > SSIZE_MAX) size = SSIZE_MAX;
  // Keeps offset + size within the file offset type.
  if (uint64_t(size) > uint64_t(INT64_MAX - offset)) size = size_t(INT64_MAX - offset);
  // pread may return less than asked before the end; keep reading so the
  // caller sees a short count only at the end of the file.
  size_t done = 0;
  while (done < size) {
    ssize_t n = pread64(mFd, static_cast<char*>(data) + done, size - done,
                        offset + off64_t(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return done > 0 ? ssize_t(done) : -errno;
    }
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

status_t FileSource::getSize(off64_t* size) {
  if (mFd < 0) return NO_INIT;
  struct stat64 st;
  if (fstat64(mFd, &st) != 0) return -errno;
  *size = st.st_size;
  return OK;
}

}  // namespace android
