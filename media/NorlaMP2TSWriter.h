#ifndef QAST_MEDIA_NORLAMP2TSWRITER_H
#define QAST_MEDIA_NORLAMP2TSWRITER_H

#include <stdint.h>

#include <atomic>

#include <looper/AHandler.h>
#include <looper/ALooper.h>
#include <looper/AMessage.h>
#include <mediafw/MediaBuffer.h>
#include <mediafw/MediaSource.h>
#include <utils/Condition.h>
#include <utils/Errors.h>
#include <utils/FourCC.h>
#include <utils/List.h>
#include <utils/Mutex.h>
#include <utils/RefBase.h>
#include <utils/String8.h>
#include <utils/Thread.h>

#include "media/QastMediaInterface.h"
#include "media/Rtcp.h"
#include "media/SyncedClock.h"
#include "media/TcpMetrics.h"

namespace norla {
namespace qast {

class NorlaMP2TSWriterTestPeer;

// Multiplexes at most one audio and one video elementary stream into an
// MPEG-2 transport stream and hands its TS packets to the packet sender.
// Each source is pulled by a looper of its own into the queue of its stream;
// one mux thread takes access units out of the two queues, audio first, and
// writes PAT, PMT and PCR every 50 ms between them.
class NorlaMP2TSWriter : public Rtcp::IRtcpListener, public TcpMetrics::ITcpMetricsListener {
 public:
  // The index of a stream; the lower one has precedence in the mux.
  enum StreamType {
    StreamAudio = 0,
    StreamVideo = 1,
  };

  class SourceInfo;
  class MuxThread;
  class PacketSender;

  struct Stream {
    Stream();

    android::sp<SourceInfo> source;  // null when the stream has no source
    bool active;                     // listed in the PMT
    uint16_t pmtStreamType;
    uint16_t pid;
    uint16_t pesStreamId;
    uint32_t sampleRate;  // raw audio only, else 0
    // The counter of the stream's next TS packet, 0 to 15; the mux thread's.
    uint32_t continuityCounter;
  };

  // The access unit that the mux thread is writing for one stream.
  struct MuxContext {
    MuxContext();

    // Owned: released when its last byte is written.
    android::MediaBuffer* accessUnit;
    Stream* stream;
    bool firstPacket;  // no TS packet of it written yet
    int32_t length;    // range length plus the delimiter
    int32_t offset;    // bytes written, the delimiter included
    int64_t timestamp;  // kKeyTime, us
    int32_t stuffing;   // of the packet in progress
    uint8_t delimiter[6];
    int32_t delimiterLength;  // 0 or 6
    // The delimiter while it still has to be written, else null.
    const uint8_t* pendingDelimiter;
  };

  // The RTP identity of the session, stamped into every RTP header.
  struct RtpPacketInfo {
    RtpPacketInfo();

    uint32_t ssrc;    // low 32 bits of the monotonic ns at construction
    uint16_t seqNum;  // of the next RTP packet, from 0
  };

  // markUnitEnd: the TS packet that ends an access unit with stuffing
  // carries transport_priority 1.
  NorlaMP2TSWriter(const android::sp<SyncedClock>& clock, bool markUnitEnd,
                   const android::sp<QastMediaInterface>& mediaInterface);

  // Must not be called while started.
  android::status_t start(const android::String8& sinkIp, uint16_t rtpPort, uint16_t sinkRtcpPort,
                          uint16_t localRtcpPort);
  android::status_t stop();
  // Restarts the sources of a started writer.
  android::status_t resume();
  // The stream follows the source's MIME type; ERROR_UNSUPPORTED for a type
  // that is neither raw audio, AAC nor AVC. A source of a stream that already
  // has one replaces it.
  android::status_t addSource(const android::sp<android::MediaSource>& source);
  // ERROR_END_OF_STREAM when the writer shuts down meanwhile.
  android::status_t removeSource(StreamType type);
  // A change of the streams restarts continuity counters and PSI version.
  void enableQuirks();

  // Called from the source loopers: the writer takes the buffer over.
  void enqueue(android::MediaBuffer* buffer, int queueIndex);
  // The next buffer of the queue, or null; the caller holds the mux lock.
  android::MediaBuffer* getBuffer(int queueIndex);
  // Waits until every buffer queued before the call has been written and
  // released: 0, or ERROR_END_OF_STREAM once the writer is stopped.
  android::status_t waitForDrain(int queueIndex);
  // One pass of the mux thread; false once the writer is stopped.
  bool muxLoop();

  void onReportAvailable(const android::List<android::sp<RtcpPacket>>& packets) override;
  void onReportAvailable(const tcp_info& info) override;

  // The TS packets, written on the mux thread into the sender's slots.
  void writePATPMT();
  void writePCR(int64_t now);
  void prepareAccessUnit(MuxContext& context, android::MediaBuffer* buffer);
  // False once the access unit is finished; its buffer is then released.
  bool writeAccessUnit(MuxContext& context);

  // Pulls access units from one source into the queue of its stream.
  class SourceInfo : public android::AHandler {
   public:
    enum : uint32_t {
      kWhatStart = FOURCC('s', 't', 'r', 't'),
      kWhatRead = FOURCC('r', 'e', 'a', 'd'),
    };

    SourceInfo(const android::sp<android::MediaSource>& source, NorlaMP2TSWriter* writer,
               const char* looperName, StreamType type, int queueIndex);

    void start();
    void resume();
    void stopDataFlow();
    void stop();

    const android::sp<android::MediaSource>& source() const { return mSource; }
    int queueIndex() const { return mQueueIndex; }

   protected:
    ~SourceInfo() override;
    void onMessageReceived(const android::sp<android::AMessage>& msg) override;

   private:
    friend class NorlaMP2TSWriterTestPeer;

    void onStart();
    void onRead();
    void post(uint32_t what, int64_t delayUs = 0);

    NorlaMP2TSWriter* const mWriter;  // outlives the record
    // Used on the looper's thread, and by stop once the looper has ended.
    bool mSourceStarted;
    const int mQueueIndex;
    android::sp<android::MediaSource> mSource;
    android::sp<android::ALooper> mLooper;
    const StreamType mStreamType;
  };

  class MuxThread : public android::Thread {
   public:
    explicit MuxThread(NorlaMP2TSWriter* writer);

   private:
    bool threadLoop() override;

    NorlaMP2TSWriter* const mWriter;
  };

 protected:
  ~NorlaMP2TSWriter() override;

 private:
  friend class NorlaMP2TSWriterTestPeer;

  struct Queue {
    Queue();

    // Arrival order; a null entry is a drain marker.
    android::List<android::MediaBuffer*> buffers;
    android::Condition drained;
    MuxContext context;
    // Drain markers appended and taken, so a waiter knows when its own went.
    uint64_t markersQueued;
    uint64_t markersTaken;
  };

  NorlaMP2TSWriter(const NorlaMP2TSWriter&) = delete;
  NorlaMP2TSWriter& operator=(const NorlaMP2TSWriter&) = delete;

  // The stream's source record, or null; taken under the stream lock.
  android::sp<SourceInfo> sourceRecord(int type);
  // Continuity counters, PSI time, counter and version back to their start.
  void resetSessionVariables();
  // The next audio buffer that fits in a PES packet; the mux lock is held.
  android::MediaBuffer* getAudioBuffer();
  // Writes the partly written access units to their end and flushes.
  void finishPartialAccessUnits();
  void writePMT(uint8_t cc);

  std::atomic<bool> mStarted;
  android::sp<MuxThread> mMuxThread;
  Stream mStreams[2];
  Queue mQueues[2];
  std::atomic<int32_t> mCurrentStream;
  android::sp<PacketSender> mPacketSender;
  int64_t mNextPsiTimeUs;  // 0: due at once
  uint8_t mPsiContinuityCounter;
  uint8_t mPsiVersion;
  const android::sp<SyncedClock> mClock;
  std::atomic<bool> mQuirks;
  std::atomic<bool> mPsiChanged;
  // Guards mStarted changes, the queues, the current stream and the choice
  // of the access unit; never held while packets are written.
  android::Mutex mMuxLock;
  android::Condition mMuxCondition;
  // Guards the active flags, the source records and the stream parameters.
  // Never held together with the mux lock.
  android::Mutex mStreamLock;
  const bool mMarkUnitEnd;
  RtpPacketInfo mRtpPacketInfo;
  const android::sp<QastMediaInterface> mMediaInterface;
  // Bumped by every stop, so a drain wait of an earlier run never outlives it.
  uint64_t mStopCount;  // guarded by mMuxLock
};

}  // namespace qast
}  // namespace norla

#endif
