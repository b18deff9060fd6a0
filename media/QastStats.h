#ifndef QAST_MEDIA_QASTSTATS_H
#define QAST_MEDIA_QASTSTATS_H

#include <stdint.h>

#include <array>
#include <atomic>

#include <utils/Condition.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/Thread.h>

namespace norla {
namespace qast {

// The process-wide collector of media performance figures. While enabled by
// "qast.media.statistics", its thread logs a report every 2 seconds and
// starts the next period from zero; while disabled, every update returns at
// once.
class QastStats {
 public:
  // How a series is reported.
  enum DataType : int32_t {
    BITS = 0,            // samples in bits
    TIME = 1,            // samples in nanoseconds
    FRAME_INTERVAL = 2,  // samples in nanoseconds between frames
  };

  enum FrameType : int32_t {
    NEW_FRAME = 0,
    DUPLICATE_FRAME = 1,
  };

  // One series of samples within a report period.
  class Data {
   public:
    Data(const char* name, DataType type);

    void addSample(int64_t v);
    void reset();
    // Logs the period's line for this series; nothing without samples.
    void showStats(int64_t elapsedNs);

   private:
    friend class QastStatsTestPeer;

    DataType mType;
    const char* mName;
    int32_t mSamples;
    int64_t mMin;
    int64_t mMax;
    int64_t mTotal;
  };

  static QastStats* getInstance();

  // Reads the switches and, when enabled, starts the report thread with
  // every series cleared. Does nothing while the thread runs.
  void start();
  // Ends the report thread after one last report and switches both off.
  void stop();
  bool checkStatsEnabled();
  bool checkVerboseStatsEnabled();

  // While disabled an update is one flag test, inlined into the feeder.
  void updateEncodeTime(int64_t ns) {
    if (enabled()) update(mEncTime, ns, "Enc Time");
  }
  void updateInputFPS(int64_t ns) {
    if (enabled()) update(mInputFPS, ns, "Input Frame Delta");
  }
  void updateOutputFPS(int64_t ns) {
    if (enabled()) update(mOutputFPS, ns, "Output Frame Delta");
  }
  void updateColorConversionTime(int64_t ns) {
    if (enabled()) update(mConversionTime, ns, "Conversion Time");
  }
  void updateEncodeBits(int bits) {
    if (enabled()) update(mEncBits, bits, nullptr);
  }
  void updateRTPPacketBits(int payloadBits, int paddingBits) {
    if (enabled()) addPacketBits(payloadBits, paddingBits);
  }
  void updateRTPPacketSendTime(int64_t ns) {
    if (enabled()) update(mRTPPktSendTime, ns, "RTP Packet Send Time");
  }
  void updateFrameType(FrameType type) {
    if (enabled()) countFrame(type);
  }

  // Clears every series and both frame counts; the caller holds the lock.
  void reset();

 private:
  friend class QastStatsTestPeer;

  class StatsThread : public android::Thread {
   public:
    explicit StatsThread(QastStats& stats);

   private:
    bool threadLoop() override;
    // Waits out the round; true when the thread is to end after it.
    bool waitRound();

    QastStats& mStats;
  };

  QastStats();
  ~QastStats();
  QastStats(const QastStats&) = delete;
  QastStats& operator=(const QastStats&) = delete;

  bool enabled() const { return mEnabled.load(std::memory_order_relaxed); }
  // Adds one sample and, when verbose, logs it under verboseLabel (null for
  // a series without a verbose line).
  void update(Data& series, int64_t sample, const char* verboseLabel);
  void addPacketBits(int payloadBits, int paddingBits);
  void countFrame(FrameType type);
  void report(int64_t elapsedNs);
  // Every series, in report order.
  std::array<Data*, 8> series();

  static QastStats mInstance;

  Data mEncTime;
  Data mInputFPS;
  Data mOutputFPS;
  Data mConversionTime;
  Data mEncBits;
  Data mRTPPktBits;
  Data mRTPPadBits;
  Data mRTPPktSendTime;
  int32_t mNewFrames;
  int32_t mDuplicateFrames;
  android::Condition mCondition;
  android::Mutex mLock;  // the stats lock
  android::sp<StatsThread> mThread;
  // Read by the feeders without the lock.
  std::atomic<bool> mEnabled;
  std::atomic<bool> mVerbose;
  // Serialises start and stop, which run the thread and wait for it.
  android::Mutex mControlLock;
  // Set by stop, so the thread ends even when the signal came before its wait.
  bool mStopRequested;  // guarded by mLock
};

}  // namespace qast
}  // namespace norla

#endif
