#ifndef NORLA_QAST_RTSP_TESTING_SCRIPTEDRTSPBACKEND_H
#define NORLA_QAST_RTSP_TESTING_SCRIPTEDRTSPBACKEND_H

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <rtsp/IFormatChangeListener.h>
#include <rtsp/IQastSourceRtspListener.h>
#include <rtsp/QastRtspTypes.h>
#include <rtsp/testing/QastRtspBackend.h>
#include <utils/Errors.h>
#include <utils/RefBase.h>
#include <utils/Timers.h>

namespace norla {
namespace qast {
namespace testing {

// The operations of QastRtspBackend.
enum class RtspCall {
  kInit,
  kStart,
  kStop,
  kRequestPause,
  kRequestPlay,
  kRequestTeardown,
  kGetSessionId,
  kRenegotiateFormat,
  kSelectCodec,
};

// The listener's operations.
enum class RtspCallback {
  kSetup,
  kPlay,
  kPause,
  kEnableUibc,
  kDisableUibc,
  kTeardown,
  kError,
  kIdr,
};

struct RtspCallRecord {
  uint64_t sequence = 0;  // nextEventSequence() on entry
  RtspCall call = RtspCall::kInit;
  size_t instance = 0;    // which backend, 1 for the first one made
  // kInit: the address, and the listener's identity.
  std::string address;
  const IQastSourceRtspListener* listener = nullptr;
  // kRenegotiateFormat, kSelectCodec: the format asked for.
  VideoFormat format;
  // Filled in when the call returns.
  bool returned = false;
  android::status_t result = android::OK;
};

struct RtspCallbackRecord {
  uint64_t sequence = 0;        // nextEventSequence() before the call
  uint64_t returnSequence = 0;  // nextEventSequence() after it returned
  RtspCallback callback = RtspCallback::kSetup;
  size_t instance = 0;
  // False when the listener was gone, or never given, so nothing was called.
  bool delivered = false;
  // Real monotonic time, nanoseconds, around the call.
  int64_t beginNs = 0;
  int64_t endNs = 0;
};

// The codec a stand-in library chooses for a format: the requested size, the
// requested rate (60/1 for 0/0), profile 1, level 16, slices of one
// macroblock up to the whole picture, at most 4 of them, frame drop
// supported.
SelectedCodec defaultSelectedCodec(VideoFormat format);

// The codec listener that the scripted backend's selectCodec hands out: it
// returns its record and counts the encoder's calls.
class ScriptedFormatChangeListener : public IFormatChangeListener {
 public:
  explicit ScriptedFormatChangeListener(const SelectedCodec& codec);

  SelectedCodec getSelectedCodec() override;
  void onFirstInputFrame(int64_t ptsUs) override;
  void onFirstAccessUnit() override;

  SelectedCodec codec() const { return mCodec; }
  size_t getSelectedCodecCount() const;
  std::vector<int64_t> firstInputFrames() const;
  size_t firstAccessUnitCount() const;

 protected:
  ~ScriptedFormatChangeListener() override;

 private:
  const SelectedCodec mCodec;
  mutable std::mutex mLock;
  size_t mGetCount = 0;
  std::vector<int64_t> mFirstInputFrames;
  size_t mFirstAccessUnitCount = 0;
};

// The test's RTSP library. install() makes every QastSourceRtsp created from
// then on use a new backend of this script; the script, the recording and
// the triggers are shared by all of them, and triggers go to the newest.
//
// Each backend has a callback thread, which runs the triggers one after the
// other and never while any lock of the script is held. A listener may call
// back into the backend or the script from inside a callback. stop() marks a
// backend stopped and drops what it has queued; its thread ends after the
// callback in progress, if any, returns, and stop never waits for that.
class ScriptedRtspBackend : public android::RefBase {
 public:
  static constexpr uint32_t kDefaultSessionId = 0x51A5E001;
  static constexpr int64_t kAutomaticDelayUs = 20000;

  ScriptedRtspBackend();

  // Installs the process-wide factory for this script.
  void install();
  // A new backend of this script, as the factory makes it.
  android::sp<QastRtspBackend> newBackend();

  // Scripting; each applies to the calls that follow, of every backend.
  // The result of a call (kRenegotiateFormat and kSelectCodec have none).
  void setResult(RtspCall call, android::status_t result);
  // kInit and kStop only: a closed latch holds the call, once recorded,
  // until it opens. All latches open between tests.
  void closeLatch(RtspCall call);
  void openLatch(RtspCall call);
  // A successful requestTeardown is followed by onRtspTeardown on the
  // callback thread when reported (the default), and by nothing otherwise.
  // setResult(kRequestTeardown, error) makes the request fail instead.
  void setTeardownReported(bool reported);
  // Automatic mode: a successful requestPause leads to onRtspPause, and a
  // requestPlay to onRtspPlay, kAutomaticDelayUs later.
  void setAutomatic(bool automatic);
  // getSessionId points at an aligned word holding this value. A failing
  // result still points there, so that a caller who ignores the result is
  // seen; with a null pointer scripted it returns 0 and sets null.
  void setSessionId(uint32_t id);
  void setNullSessionId(bool null);
  // selectCodec: by default a new ScriptedFormatChangeListener with
  // defaultSelectedCodec of the request. An override replaces the whole
  // record; a zero rate keeps the rest of the default but makes the rate
  // 0/0; a null listener makes selectCodec return null.
  void setSelectedCodec(const SelectedCodec& codec);
  void clearSelectedCodec();
  void setZeroCodecRate(bool zero);
  void setNullFormatChangeListener(bool null);

  // Triggers: each queues the listener call on the newest backend's
  // callback thread and returns at once; false, queueing nothing, when no
  // backend exists, or the newest was stopped or given no listener by a
  // successful init. setup copies the record and its EDID bytes; after
  // onRtspSetup returns the backend overwrites its copy and the EDID buffer
  // with 0xA5 and frees the buffer. enableUibc holds the callback thread
  // until the listener returns.
  bool setup(const QastRtspSinkInfo& info);
  bool play();
  bool pause();
  bool enableUibc(const QastUibcCaps& caps);
  bool disableUibc();
  bool teardown();
  bool error(int32_t code);
  bool idr();
  // Waits until no backend has a callback queued or in progress.
  bool waitIdle(android::nsecs_t timeoutNs) const;

  // Recording.
  std::vector<RtspCallRecord> calls() const;
  std::vector<RtspCallRecord> calls(RtspCall call) const;
  size_t count(RtspCall call) const;
  // Waits until count calls of the kind were made (entered).
  bool waitForCall(RtspCall call, size_t count, android::nsecs_t timeoutNs) const;
  std::vector<RtspCallbackRecord> callbacks() const;
  size_t callbackCount(RtspCallback callback) const;
  // Waits until count callbacks of the kind have returned.
  bool waitForCallback(RtspCallback callback, size_t count, android::nsecs_t timeoutNs) const;
  size_t backendCount() const;
  // Whether the newest backend was stopped.
  bool stopped() const;
  // Every listener that selectCodec handed out, in order.
  std::vector<android::sp<ScriptedFormatChangeListener>> formatChangeListeners() const;

  // Opens every latch of every living script; run between tests.
  static void releaseAll();

 protected:
  ~ScriptedRtspBackend() override;

 private:
  class Backend;
  friend class Backend;
  struct BackendState;
  struct Item;

  // Queues on the newest living backend, as the triggers say.
  bool queue(Item item);
  // The record selectCodec hands out for a request; called with the lock.
  SelectedCodec codecFor(VideoFormat format) const;

  mutable std::mutex mLock;
  mutable std::condition_variable mChanged;
  std::map<RtspCall, android::status_t> mResults;
  bool mInitLatchClosed = false;
  bool mStopLatchClosed = false;
  bool mTeardownReported = true;
  bool mAutomatic = false;
  uint32_t mSessionId = kDefaultSessionId;
  bool mNullSessionId = false;
  bool mHasCodecOverride = false;
  SelectedCodec mCodecOverride;
  bool mZeroCodecRate = false;
  bool mNullFormatChangeListener = false;
  std::vector<RtspCallRecord> mCalls;
  std::vector<RtspCallbackRecord> mCallbacks;
  std::vector<android::sp<ScriptedFormatChangeListener>> mFormatChangeListeners;
  std::vector<std::weak_ptr<BackendState>> mBackends;
  size_t mBackendCount = 0;
};

}  // namespace testing
}  // namespace qast
}  // namespace norla

#endif
