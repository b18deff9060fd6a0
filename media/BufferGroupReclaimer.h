#ifndef QAST_MEDIA_BUFFERGROUPRECLAIMER_H
#define QAST_MEDIA_BUFFERGROUPRECLAIMER_H

#include <stddef.h>

#include <vector>

#include <mediafw/MediaBufferGroup.h>

namespace norla {
namespace qast {

// Destroys an encoder's output group only once every buffer of it is back:
// a downstream holder may still be writing the last unit out. A group whose
// buffers stay out is kept and retried later; one still held when the
// reclaimer goes is leaked rather than free a buffer in use.
class BufferGroupReclaimer {
 public:
  // buffers: how many buffers each group holds; logTag: the owner's tag.
  BufferGroupReclaimer(size_t buffers, const char* logTag);
  ~BufferGroupReclaimer();
  BufferGroupReclaimer(const BufferGroupReclaimer&) = delete;
  BufferGroupReclaimer& operator=(const BufferGroupReclaimer&) = delete;

  // Waits up to about 1 s for every buffer of the group, then destroys it;
  // otherwise logs and keeps it on the retired list. True when destroyed.
  bool reclaim(android::MediaBufferGroup* group);
  // Retries every retired group the same way.
  void reclaimRetired();
  size_t retired() const { return mRetired.size(); }

 private:
  const size_t mBuffers;
  const char* const mLogTag;
  std::vector<android::MediaBufferGroup*> mRetired;
};

}  // namespace qast
}  // namespace norla

#endif
