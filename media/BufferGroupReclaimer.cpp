#include "media/BufferGroupReclaimer.h"

#include <time.h>

#include <mediafw/MediaBuffer.h>
#include <utils/Errors.h>
#include <utils/Log.h>
#include <utils/Timers.h>

namespace norla {
namespace qast {

using android::MediaBuffer;
using android::MediaBufferGroup;

namespace {

// How long a reclaim waits for the buffers that a downstream holder has.
const int kReclaimAttempts = 200;
const android::nsecs_t kReclaimIntervalNs = 5000000;

void sleepNs(android::nsecs_t ns) {
  struct timespec ts;
  ts.tv_sec = time_t(ns / 1000000000LL);
  ts.tv_nsec = long(ns % 1000000000LL);
  nanosleep(&ts, nullptr);
}

}  // namespace

BufferGroupReclaimer::BufferGroupReclaimer(size_t buffers, const char* logTag)
    : mBuffers(buffers), mLogTag(logTag) {}

BufferGroupReclaimer::~BufferGroupReclaimer() {
  reclaimRetired();
  // A group whose buffer is still held is left alive rather than freeing a
  // buffer in use.
  mRetired.clear();
}

bool BufferGroupReclaimer::reclaim(MediaBufferGroup* group) {
  std::vector<MediaBuffer*> back;
  for (int attempt = 0; attempt <= kReclaimAttempts && back.size() < mBuffers; ++attempt) {
    if (attempt > 0) sleepNs(kReclaimIntervalNs);
    MediaBuffer* buffer = nullptr;
    while (back.size() < mBuffers && group->acquire_buffer(&buffer, true) == android::OK) {
      back.push_back(buffer);
    }
  }
  bool all = back.size() == mBuffers;
  for (MediaBuffer* buffer : back) buffer->release();
  if (all) {
    delete group;
    return true;
  }
  android::log_print(android::ANDROID_LOG_ERROR, mLogTag,
                     "Output buffer still held at stop, keeping buffer group");
  mRetired.push_back(group);
  return false;
}

void BufferGroupReclaimer::reclaimRetired() {
  std::vector<MediaBufferGroup*> retired;
  retired.swap(mRetired);
  for (MediaBufferGroup* group : retired) reclaim(group);
}

}  // namespace qast
}  // namespace norla
