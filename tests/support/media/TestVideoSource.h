#ifndef QAST_TESTS_SUPPORT_MEDIA_TESTVIDEOSOURCE_H
#define QAST_TESTS_SUPPORT_MEDIA_TESTVIDEOSOURCE_H

// A scripted NV12 video source for encoder tests: it hands out the frames
// and statuses queued by the test, in order, and -61 while nothing is
// queued. Frames are drawn graphics buffers described by metadata records
// (handle mode 1) or raw NV12 bytes (handle mode 0).

#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

#include <graphics/GraphicBuffer.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/RefBase.h>

namespace qast_test {

class TestVideoSource : public android::MediaSource, public android::MediaBufferObserver {
 public:
  // A format record as the frame-server source gives it.
  static android::sp<android::MetaData> nv12Format(int width, int height, int rateN, int rateD,
                                                   int handleMode = 1);

  explicit TestVideoSource(const android::sp<android::MetaData>& format);

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override { return mFormat; }
  android::status_t read(android::MediaBuffer** out,
                         const ReadOptions* options = nullptr) override;
  void signalBufferReturned(android::MediaBuffer* buffer) override;

  // Queues a frame with the moving box of index, stamped pts.
  void pushFrame(uint64_t index, int64_t pts);
  void pushStatus(android::status_t status);
  // With hold set, a read with nothing queued waits for the next item
  // instead of answering -61; a test that holds ends with a status that
  // ends the reader, such as -1011.
  void setHoldWhenEmpty(bool hold);
  // Waits until everything queued was read.
  bool waitDrained(int64_t timeoutMs);

  int starts() const;
  int stops() const;
  int reads() const;
  // Waits until read was called at least n times.
  bool waitReads(int n, int64_t timeoutMs);
  // Buffers handed out and not yet released.
  size_t outstanding() const;

 protected:
  ~TestVideoSource() override;

 private:
  struct Item {
    bool frame;
    uint64_t index;
    int64_t pts;
    android::status_t status;
  };

  const android::sp<android::MetaData> mFormat;
  int mWidth, mHeight, mHandleMode;
  mutable std::mutex mLock;
  std::condition_variable mChanged;
  std::deque<Item> mItems;
  std::map<android::MediaBuffer*, android::sp<android::GraphicBuffer>> mOut;
  int mStarts = 0, mStops = 0, mReads = 0;
  bool mHold = false;
};

}  // namespace qast_test

#endif
