#ifndef QAST_TESTS_SUPPORT_SCRIPTEDSOURCE_H
#define QAST_TESTS_SUPPORT_SCRIPTEDSOURCE_H

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <mediafw/MetaData.h>
#include <utils/Errors.h>

namespace qast_test {

// A media source that delivers the access units and read results of its
// script, and counts the buffers it handed out that are still held. Keep it
// alive until its consumer has released every buffer: it is their observer.
class ScriptedSource : public android::MediaSource, public android::MediaBufferObserver {
 public:
  // The format's keys; a null MIME type or a cleared flag leaves a key out.
  struct Format {
    const char* mime;
    int32_t pmtStreamType;
    int32_t pesStreamId;
    int32_t sampleRate;  // 0: no kKeySampleRate
    int32_t channels = 0;  // 0: no kKeyChannelCount
    bool withPmtStreamType = true;
    bool withPesStreamId = true;
  };
  static Format avc();
  static Format aac();
  static Format lpcm(int32_t sampleRate);
  // Raw 16-bit PCM of this rate and channel count (0: the key left out).
  static Format raw(int32_t sampleRate, int32_t channels);

  explicit ScriptedSource(const Format& format);

  // One read delivers these bytes (the range starting rangeOffset bytes
  // into the buffer) with kKeyTime, unless withTime is false.
  void pushUnit(const std::vector<uint8_t>& bytes, int64_t timeUs, size_t rangeOffset = 0,
                bool withTime = true);
  // One read returns this status without a buffer.
  void pushStatus(android::status_t status);
  // Results of the next start calls, in order; 0 once they are used up.
  void pushStartResult(android::status_t status);
  // The result of every stop call; 0 unless set.
  void setStopResult(android::status_t status);
  // Once the script is used up, every read waits interval and then delivers
  // a unit of size bytes, with times 1000 us apart; every formatChangeEvery-th
  // of these reads returns INFO_FORMAT_CHANGED instead (0: never).
  void generate(size_t size, std::chrono::microseconds interval, int formatChangeEvery = 0);
  // Without a script or generator a read waits this long, then returns
  // NOT_ENOUGH_DATA, so a read never blocks for good.
  static constexpr std::chrono::milliseconds kIdleRead{2};

  // Holds every release of a buffer on the releasing thread until opened.
  void holdReleases();
  void openReleases();
  bool releaseHeld() const;

  int starts() const;
  int stops() const;
  int reads() const;
  size_t delivered() const;
  // Handed out and not yet released.
  size_t held() const;
  // The most buffers still held at any stop.
  size_t mostHeldAtStop() const;
  bool scriptDone() const;
  bool started() const;

  android::status_t start(android::MetaData* params = nullptr) override;
  android::status_t stop() override;
  android::sp<android::MetaData> getFormat() override;
  android::status_t read(android::MediaBuffer** buffer,
                         const ReadOptions* options = nullptr) override;
  void signalBufferReturned(android::MediaBuffer* buffer) override;

 protected:
  ~ScriptedSource() override;

 private:
  struct Step {
    bool isUnit;
    android::status_t status;
    std::vector<uint8_t> bytes;
    int64_t timeUs;
    size_t rangeOffset;
    bool withTime;
  };

  android::MediaBuffer* makeBuffer(const Step& step);  // with mLock held

  const Format mFormat;
  mutable std::mutex mLock;
  std::condition_variable mChanged;
  std::deque<Step> mSteps;
  std::deque<android::status_t> mStartResults;
  android::status_t mStopResult = 0;
  bool mGenerate = false;
  size_t mGenerateSize = 0;
  std::chrono::microseconds mGenerateInterval{0};
  int mFormatChangeEvery = 0;
  int mGenerated = 0;
  int64_t mNextTimeUs = 0;
  bool mHoldReleases = false;
  int mReleasesWaiting = 0;
  bool mStarted = false;
  int mStarts = 0;
  int mStops = 0;
  int mReads = 0;
  size_t mDelivered = 0;
  size_t mHeld = 0;
  size_t mMostHeldAtStop = 0;
};

// Bytes of a recognisable pattern: the seed, then counting up.
std::vector<uint8_t> patternBytes(size_t size, uint8_t seed);

}  // namespace qast_test

#endif
