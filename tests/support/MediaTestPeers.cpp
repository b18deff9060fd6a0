/*
 * Gives tests access to private fields of the media components through static methods that keep no
 * state of their own. Where a method takes a lock, it is the component's own, held just long
 * enough to copy or change the fields. Atomic fields are loaded without a lock, and the remaining
 * ones are read bare, so the caller has to know that no other thread writes them meanwhile. To
 * packetise by hand, a test calls attachPacketSender() and sets the stream and PSI state before it
 * calls flushPacketSender(). The raw pointers and the mux context handed out refer to live
 * objects, not copies.
 */
#include "tests/support/MediaTestPeers.h"

#include <utils/Mutex.h>
#include <utils/String8.h>

#include "media/PacketSender.h"

namespace norla {
namespace qast {

using android::MediaSource;
using android::Mutex;
using android::sp;

// The returned strong pointer is built before the lock is released, so the source stays alive for
// the caller even if the stream's record is replaced right afterwards.
sp<MediaSource> NorlaMP2TSWriterTestPeer::source(const sp<NorlaMP2TSWriter>& writer,
                                                 NorlaMP2TSWriter::StreamType type) {
  Mutex::Autolock l(writer->mStreamLock);
  const sp<NorlaMP2TSWriter::SourceInfo>& info = writer->mStreams[type].source;
  // A stream type to which no source was added has a null record here, which must not be
  // dereferenced.
  return info != nullptr ? info->source() : nullptr;
}

bool NorlaMP2TSWriterTestPeer::markUnitEnd(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mMarkUnitEnd;
}

sp<SyncedClock> NorlaMP2TSWriterTestPeer::clock(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mClock;
}

sp<QastMediaInterface> NorlaMP2TSWriterTestPeer::mediaInterface(
    const sp<NorlaMP2TSWriter>& writer) {
  return writer->mMediaInterface;
}

void NorlaMP2TSWriterTestPeer::attachPacketSender(const sp<NorlaMP2TSWriter>& writer,
                                                  const android::String8& sinkIp,
                                                  uint16_t rtpPort) {
  // The listener is passed as a weak pointer to the writer, so this argument gives the sender no
  // strong reference that could close an ownership cycle. Assigning the member drops the writer's
  // reference to any sender it held before.
  writer->mPacketSender = new NorlaMP2TSWriter::PacketSender(
      sinkIp, rtpPort, android::wp<Rtcp::IRtcpListener>(writer.get()),
      writer->mMediaInterface, 0, 0, writer->mRtpPacketInfo);
}

sp<NorlaMP2TSWriter::PacketSender> NorlaMP2TSWriterTestPeer::packetSender(
    const sp<NorlaMP2TSWriter>& writer) {
  return writer->mPacketSender;
}

NorlaMP2TSWriter::RtpPacketInfo NorlaMP2TSWriterTestPeer::rtpPacketInfo(
    const sp<NorlaMP2TSWriter>& writer) {
  return writer->mRtpPacketInfo;
}

int PacketSenderTestPeer::socket(const sp<Sender>& sender) { return sender->mSocket; }

uint32_t PacketSenderTestPeer::batchSize(const sp<Sender>& sender) { return sender->mBatchSize; }

uint32_t PacketSenderTestPeer::minTsCount(const sp<Sender>& sender) {
  return sender->mMinTsCount;
}

sp<Rtcp> PacketSenderTestPeer::rtcp(const sp<Sender>& sender) { return sender->mRtcp; }

sp<DeferredQueue> PacketSenderTestPeer::queue(const sp<Sender>& sender) { return sender->mQueue; }

bool PacketSenderTestPeer::usesQueue(const sp<Sender>& sender) { return sender->mUseQueue; }

sockaddr_in PacketSenderTestPeer::sinkAddress(const sp<Sender>& sender) {
  return sender->mSinkAddress;
}

// Hands out the weak pointer itself; a caller has to promote it, and gets null once the listener
// is gone.
android::wp<Rtcp::IRtcpListener> RtcpTestPeer::listener(const sp<Rtcp>& rtcp) {
  return rtcp->mListener;
}

android::String8 RtcpTestPeer::sinkIp(const sp<Rtcp>& rtcp) { return rtcp->mSinkIp; }

uint16_t RtcpTestPeer::sinkRtcpPort(const sp<Rtcp>& rtcp) { return rtcp->mSinkRtcpPort; }

uint16_t RtcpTestPeer::localRtcpPort(const sp<Rtcp>& rtcp) { return rtcp->mLocalRtcpPort; }

android::String8 RtcpTestPeer::cname(const sp<Rtcp>& rtcp) { return rtcp->mCname; }

uint64_t RtcpTestPeer::intervalMs(const sp<Rtcp>& rtcp) { return rtcp->mSRIntervalMs; }

int32_t RtcpTestPeer::sessionID(const sp<Rtcp>& rtcp) {
  Mutex::Autolock l(rtcp->mLock);
  return rtcp->mSessionID;
}

// Judged by the looper's existence, read under the lock, and not by a flag of its own.
bool RtcpTestPeer::started(const sp<Rtcp>& rtcp) {
  Mutex::Autolock l(rtcp->mLock);
  return rtcp->mLooper != nullptr;
}

// Copies the whole record under the lock, so its fields cannot be torn by an update that holds the
// same lock.
RtcpStatistics RtcpTestPeer::lastStats(const sp<Rtcp>& rtcp) {
  Mutex::Autolock l(rtcp->mLock);
  return rtcp->mStats;
}

uint32_t RtcpTestPeer::statsUpdates(const sp<Rtcp>& rtcp) {
  Mutex::Autolock l(rtcp->mLock);
  return rtcp->mStatsUpdates;
}

// Takes no lock itself: the three series readers below call it with mLock held, so the four
// figures of a series belong together.
QastStatsTestPeer::Series QastStatsTestPeer::seriesOf(const QastStats::Data& data) {
  return {data.mSamples, data.mMin, data.mMax, data.mTotal};
}

void QastStatsTestPeer::enable() {
  QastStats* stats = QastStats::getInstance();
  Mutex::Autolock l(stats->mLock);
  // The reset runs with mLock already held, and the flag is raised only after it, so updates that
  // wait for the flag begin on cleared series.
  stats->reset();
  stats->mEnabled.store(true);
}

// Lowers the flag and nothing else, so the totals gathered so far are not cleared by this call and
// can still be read.
void QastStatsTestPeer::disable() { QastStats::getInstance()->mEnabled.store(false); }

QastStatsTestPeer::Series QastStatsTestPeer::rtpPacketBits() {
  QastStats* stats = QastStats::getInstance();
  Mutex::Autolock l(stats->mLock);
  return seriesOf(stats->mRTPPktBits);
}

QastStatsTestPeer::Series QastStatsTestPeer::rtpPaddingBits() {
  QastStats* stats = QastStats::getInstance();
  Mutex::Autolock l(stats->mLock);
  return seriesOf(stats->mRTPPadBits);
}

QastStatsTestPeer::Series QastStatsTestPeer::rtpSendTime() {
  QastStats* stats = QastStats::getInstance();
  Mutex::Autolock l(stats->mLock);
  return seriesOf(stats->mRTPPktSendTime);
}

// Needs a sender: mPacketSender is dereferenced unchecked, so call attachPacketSender() first on a
// writer that was not started. The writer's own packet info is passed along, the same member that
// rtpPacketInfo() copies.
void NorlaMP2TSWriterTestPeer::flushPacketSender(const sp<NorlaMP2TSWriter>& writer) {
  writer->mPacketSender->flush(writer->mRtpPacketInfo);
}

// Replaces five fields in one hold of the stream lock, so a reader under that lock never sees a
// half-set stream. The source and the continuity counter keep their values; the counter has its
// own setter.
void NorlaMP2TSWriterTestPeer::setStream(const sp<NorlaMP2TSWriter>& writer,
                                         NorlaMP2TSWriter::StreamType type, bool active,
                                         uint16_t pmtStreamType, uint16_t pid,
                                         uint16_t pesStreamId, uint32_t sampleRate) {
  Mutex::Autolock l(writer->mStreamLock);
  NorlaMP2TSWriter::Stream& stream = writer->mStreams[type];
  stream.active = active;
  stream.pmtStreamType = pmtStreamType;
  stream.pid = pid;
  stream.pesStreamId = pesStreamId;
  stream.sampleRate = sampleRate;
}

// Takes no lock, because the counter belongs to the mux thread and not to the stream lock; call it
// only while that thread is not running.
void NorlaMP2TSWriterTestPeer::setContinuityCounter(const sp<NorlaMP2TSWriter>& writer,
                                                    NorlaMP2TSWriter::StreamType type,
                                                    uint32_t cc) {
  writer->mStreams[type].continuityCounter = cc;
}

// Sets both PSI fields without a lock, so it too is meant for a writer whose mux thread is not
// running.
void NorlaMP2TSWriterTestPeer::setPsiState(const sp<NorlaMP2TSWriter>& writer, uint8_t cc,
                                           uint8_t version) {
  writer->mPsiContinuityCounter = cc;
  writer->mPsiVersion = version;
}

// Returns a reference into the writer, not a copy: changes made through it act on the writer's
// next use of the context, and it is valid only while the writer lives.
NorlaMP2TSWriter::MuxContext& NorlaMP2TSWriterTestPeer::context(
    const sp<NorlaMP2TSWriter>& writer, NorlaMP2TSWriter::StreamType type) {
  return writer->mQueues[type].context;
}

uint8_t NorlaMP2TSWriterTestPeer::psiVersion(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mPsiVersion;
}

NorlaMP2TSWriter::Stream NorlaMP2TSWriterTestPeer::stream(const sp<NorlaMP2TSWriter>& writer,
                                                         NorlaMP2TSWriter::StreamType type) {
  // The fields of the stream lock only: the counter is the mux thread's.
  Mutex::Autolock l(writer->mStreamLock);
  const NorlaMP2TSWriter::Stream& stream = writer->mStreams[type];
  // Filled field by field, since a plain struct copy would also read the counter and race with the
  // mux thread. The copy's counter therefore says nothing about the stream.
  NorlaMP2TSWriter::Stream copy;
  copy.source = stream.source;
  copy.active = stream.active;
  copy.pmtStreamType = stream.pmtStreamType;
  copy.pid = stream.pid;
  copy.pesStreamId = stream.pesStreamId;
  copy.sampleRate = stream.sampleRate;
  return copy;
}

bool NorlaMP2TSWriterTestPeer::started(const sp<NorlaMP2TSWriter>& writer) {
  return writer->mStarted;
}

// Broadcasting under the mux lock means that a waiter which checks its condition and goes to sleep
// under that lock cannot miss the wake-up. No queue entry changes, so a correct waiter finds its
// condition still unmet and sleeps again.
void NorlaMP2TSWriterTestPeer::broadcastDrainCondition(const sp<NorlaMP2TSWriter>& writer,
                                                       int queue) {
  Mutex::Autolock l(writer->mMuxLock);
  writer->mQueues[queue].drained.broadcast();
}

size_t NorlaMP2TSWriterTestPeer::queued(const sp<NorlaMP2TSWriter>& writer, int queue) {
  Mutex::Autolock l(writer->mMuxLock);
  return writer->mQueues[queue].buffers.size();
}

int32_t NorlaAACEncoderTestPeer::bitRate(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mBitRate;
}

sp<MediaSource> NorlaAACEncoderTestPeer::source(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mSource;
}

bool NorlaAACEncoderTestPeer::started(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mStarted;
}

// A borrowed pointer, like those of the three methods below: no reference is taken, so it must not
// be used after the encoder lets go of the object.
android::MediaBufferGroup* NorlaAACEncoderTestPeer::bufferGroup(
    const sp<NorlaAACEncoder>& encoder) {
  return encoder->mBufferGroup;
}

KVR::BaseCodec* NorlaAACEncoderTestPeer::encoder(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mEncoder;
}

KVR::MediaData* NorlaAACEncoderTestPeer::inputFrame(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mInputFrame;
}

KVR::MediaData* NorlaAACEncoderTestPeer::outputFrame(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mOutputFrame;
}

// Asks the encoder's reclaimer for its count instead of reading a field.
size_t NorlaAACEncoderTestPeer::retiredGroups(const sp<NorlaAACEncoder>& encoder) {
  return encoder->mReclaimer.retired();
}

int32_t FrameRepeaterTestPeer::framesAvailable(const sp<FrameRepeater>& repeater) {
  Mutex::Autolock l(repeater->mLock);
  return repeater->mFramesAvailable;
}

sp<MediaSource> FrameRepeaterTestPeer::source(const sp<FrameRepeater>& repeater) {
  Mutex::Autolock l(repeater->mLock);
  return repeater->mSource;
}

sp<MediaSource> VAH264EncoderTestPeer::source(const sp<VAH264Encoder>& encoder) {
  return encoder->mSource;
}

int32_t VAH264EncoderTestPeer::slices(const sp<VAH264Encoder>& encoder) {
  return encoder->mSlices;
}

H264Profile VAH264EncoderTestPeer::profile(const sp<VAH264Encoder>& encoder) {
  return encoder->mProfile;
}

H264Level VAH264EncoderTestPeer::level(const sp<VAH264Encoder>& encoder) {
  return encoder->mLevel;
}

// Returns a copy made under the lock, so a later change of the encoder's configuration does not
// show in it.
VAH264Encoder::Config VAH264EncoderTestPeer::config(const sp<VAH264Encoder>& encoder) {
  Mutex::Autolock l(encoder->mLock);
  return encoder->mConfig;
}

android::status_t WAVExtractorTestPeer::initStatus(const sp<WAVExtractor>& extractor) {
  return extractor->mInitCheck;
}

// Copies the record in three ways: two atomics are loaded, three fields are read under the credit
// lock, and the others are read bare, which is why the loop must stand still. The result is no
// single instant if packets are handed in meanwhile, as h264PayloadIn is loaded before the lock is
// taken.
DeferredQueueTestPeer::Stats DeferredQueueTestPeer::stats(const Queue& queue) {
  const DeferredQueue::Stats& r = queue->mStats;
  Stats s;
  s.sendErr = r.sendErr;
  s.expiredErr = r.expiredErr;
  s.qvfErr = r.qvfErr.load();
  s.blockedErr = r.blockedErr;
  s.budgetErr = r.budgetErr;
  s.burstErr = r.burstErr;
  s.turnaroundErr = r.turnaroundErr;
  s.burstAvgTot = r.burstAvgTot;
  s.burstAvgNum = r.burstAvgNum;
  s.burstZero = r.burstZero;
  s.burstMax = r.burstMax;
  s.burstMin = r.burstMin;
  s.parseErr = r.parseErr;
  s.unknownPayloadIn = r.unknownPayloadIn;
  s.h264PayloadIn = r.h264PayloadIn.load();
  {
    // The scope ends the hold after the three fields that the credit lock guards; what follows
    // belongs to the loop's thread.
    Mutex::Autolock l(queue->mCreditLock);
    s.unknownPayloadOut = r.unknownPayloadOut;
    s.h264PayloadOut = r.h264PayloadOut;
    s.seqReordering = r.seqReordering;
  }
  s.blockedEventCnt = r.blockedEventCnt;
  s.blockedEventLen = r.blockedEventLen;
  s.blockedEventDur = r.blockedEventDur;
  s.blockedEventMaxLen = r.blockedEventMaxLen;
  s.blockedEventMaxDur = r.blockedEventMaxDur;
  s.txCnt = r.txCnt;
  s.txBwTemp = r.txBwTemp;
  s.txBw = r.txBw;
  s.ttlAvg = r.ttlAvg;
  s.blockedEventOpen = r.blockedEventOpen;
  s.latencySum = r.latencySum;
  return s;
}

int DeferredQueueTestPeer::queLen(const Queue& queue) {
  Mutex::Autolock l(queue->mQueueLock);
  return queue->mQueLen;
}

// An atomic load is enough here, whereas packetsOut() needs the credit lock because its counter is
// a plain field.
int64_t DeferredQueueTestPeer::packetsIn(const Queue& queue) {
  return queue->mStats.h264PayloadIn.load();
}

int64_t DeferredQueueTestPeer::packetsOut(const Queue& queue) {
  Mutex::Autolock l(queue->mCreditLock);
  return queue->mStats.h264PayloadOut;
}

int32_t DeferredQueueTestPeer::credits(const Queue& queue) {
  Mutex::Autolock l(queue->mCreditLock);
  return queue->mTfxCredits;
}

// Walks the ring under the queue lock from the head over mQueLen slots. An empty queue gives 0.
int64_t DeferredQueueTestPeer::queuedOctets(const Queue& queue) {
  Mutex::Autolock l(queue->mQueueLock);
  int64_t octets = 0;
  for (int i = 0; i < queue->mQueLen; i++) {
    // The modulo wraps the walk at the ring's end: with the head in the last slot and three
    // packets queued, it reads slots kRingSlots - 1, 0 and 1.
    octets += queue->mRing[(queue->mHead + i) % DeferredQueue::kRingSlots].length;
  }
  return octets;
}

int32_t DeferredQueueTestPeer::bpsRate(const Queue& queue) {
  Mutex::Autolock l(queue->mCreditLock);
  return queue->mBpsRate;
}

int32_t DeferredQueueTestPeer::bpsBudget(const Queue& queue) { return queue->mBpsBudget; }

// The two rates are atomics, so they can be read while the loop runs, though not as a matching
// pair.
float DeferredQueueTestPeer::inBps(const Queue& queue) { return queue->mTfxIn.bps.load(); }

float DeferredQueueTestPeer::outBps(const Queue& queue) { return queue->mTfxOut.bps.load(); }

int32_t DeferredQueueTestPeer::lastSeqNum(const Queue& queue) {
  Mutex::Autolock l(queue->mCreditLock);
  return queue->mLastSeqNum;
}

int DeferredQueueTestPeer::cfgTurnaround(const Queue& queue) { return queue->mCfgTurnaround; }

bool DeferredQueueTestPeer::cfgEnableLogs(const Queue& queue) { return queue->mCfgEnableLogs; }

bool DeferredQueueTestPeer::cfgBpsBudget(const Queue& queue) { return queue->mCfgBpsBudget; }

int DeferredQueueTestPeer::socket(const Queue& queue) { return queue->mSocket; }

sp<QastMediaInterface> DeferredQueueTestPeer::mediaInterface(const Queue& queue) {
  Mutex::Autolock l(queue->mMediaInterfaceLock);
  return queue->mMediaInterface;
}

bool DeferredQueueTestPeer::running(const Queue& queue) {
  return queue->mDqThreadRunning.load();
}

std::string DeferredQueueTestPeer::logName(const Queue& queue) { return queue->mLogName; }

// Zero is a valid descriptor, so only a negative one means that no log is open.
bool DeferredQueueTestPeer::logOpen(const Queue& queue) { return queue->mLogFd >= 0; }

// Sums the queued octets, gives them back as credit, then empties the ring; three queued packets
// of 1000 octets raise the credits by 3000. These steps hold the locks one after another, so
// nothing may add or take packets in between. The counters in mStats stay as they are.
void DeferredQueueTestPeer::discard(const Queue& queue) {
  // Must come before the queue lock is taken below, because queuedOctets() locks it too and the
  // mutex is not recursive.
  const int64_t octets = queuedOctets(queue);
  {
    Mutex::Autolock l(queue->mCreditLock);
    queue->mTfxCredits += int32_t(octets);
  }
  Mutex::Autolock l(queue->mQueueLock);
  // Moving the head up to the tail empties the ring without moving the place where the next packet
  // goes in.
  queue->mHead = queue->mTail;
  queue->mQueLen = 0;
}

bool TcpMetricsTestPeer::initialized(const sp<TcpMetrics>& metrics) {
  Mutex::Autolock l(metrics->mLock);
  return metrics->mInitialized;
}

bool TcpMetricsTestPeer::pending(const sp<TcpMetrics>& metrics) {
  Mutex::Autolock l(metrics->mLock);
  return metrics->mPending;
}

}  // namespace qast
}  // namespace norla
