#define LOG_TAG "NorlaMP2TSWriter"

#include "media/NorlaMP2TSWriter.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <mediafw/MetaData.h>
#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Timers.h>

#include "media/CBitstream.h"
#include "media/CRC.h"
#include "media/H264Helpers.h"
#include "media/MetaDataKeys.h"
#include "media/PacketSender.h"
#include "media/TsStreamTypes.h"

namespace norla {
namespace qast {

using android::ERROR_END_OF_STREAM;
using android::MediaBuffer;
using android::MetaData;
using android::Mutex;
using android::OK;
using android::sp;
using android::status_t;

namespace {

const uint16_t kPatPid = 0x0000;
const uint16_t kPmtPid = 0x0100;
const uint16_t kPcrPid = 0x1000;
const uint16_t kVideoPid = 0x1011;
const uint16_t kAudioPid = 0x1100;
const uint16_t kProgramNumber = 1;
const int64_t kPsiIntervalUs = 50000;
const int64_t kPtsOffsetUs = 50000;
const int32_t kDelimiterLength = 6;
// The audio PES_packet_length, L + 10, must fit in 16 bits.
const int32_t kMaxAudioAccessUnit = 0xFFFF - 10;
const uint64_t kPts33Mask = (uint64_t(1) << 33) - 1;

// The first four bytes of a TS packet, in one aligned field: sync byte,
// transport_error_indicator 0, payload_unit_start_indicator,
// transport_priority, PID, transport_scrambling_control 00,
// adaptation_field_control and continuity_counter.
void addTsHeader(CTSPacket& packet, bool unitStart, bool priority, uint16_t pid,
                 uint32_t adaptationFieldControl, uint32_t cc) {
  uint32_t header = 0x47u << 24 | uint32_t(unitStart) << 22 | uint32_t(priority) << 21 |
                    uint32_t(pid & 0x1FFF) << 8 | (adaptationFieldControl & 3) << 4 | (cc & 0xF);
  packet.Add(header, 32);
}

// The start of a PAT or PMT packet up to last_section_number: TS header,
// pointer_field, table_id, section_syntax_indicator with section_length,
// the table id extension, the reserved bits with version and
// current_next_indicator 1, and section numbers 0. Returns where the section
// begins in the packet.
int32_t addSectionStart(CTSPacket& packet, uint16_t pid, uint8_t cc, uint8_t tableId,
                        int32_t sectionLength, uint16_t tableIdExtension, uint8_t version) {
  addTsHeader(packet, true, false, pid, 1, cc);
  packet.Add(0, 8);  // pointer_field
  const int32_t sectionStart = packet.bytePosition();
  packet.Add(tableId, 8);
  packet.Add(0xB, 4);  // section_syntax_indicator, '0', reserved
  packet.Add(uint64_t(sectionLength), 12);
  packet.Add(tableIdExtension, 16);
  packet.Add(0xC1 | ((version & 0x1F) << 1), 8);
  packet.Add(0, 8);  // section_number
  packet.Add(0, 8);  // last_section_number
  return sectionStart;
}

// The CRC_32 over the section so far, then 0xFF to the end of the packet.
void addSectionEnd(CTSPacket& packet, int32_t sectionStart) {
  const uint8_t* section = packet.data() + sectionStart;
  packet.Add(CalculateCRC(section, uint32_t(packet.bytePosition() - sectionStart)), 32);
  packet.Fill(0xFF, TS_PACK_LEN - packet.bytePosition());
}

}  // namespace

NorlaMP2TSWriter::Stream::Stream()
    : active(false), pmtStreamType(0), pid(0), pesStreamId(0), sampleRate(0), continuityCounter(0) {}

NorlaMP2TSWriter::MuxContext::MuxContext()
    : accessUnit(nullptr),
      stream(nullptr),
      firstPacket(false),
      length(0),
      offset(0),
      timestamp(0),
      stuffing(0),
      delimiter{},
      delimiterLength(0),
      pendingDelimiter(nullptr) {}

NorlaMP2TSWriter::RtpPacketInfo::RtpPacketInfo()
    : ssrc(uint32_t(android::systemTime(android::SYSTEM_TIME_MONOTONIC))), seqNum(0) {}

NorlaMP2TSWriter::Queue::Queue() : markersQueued(0), markersTaken(0) {}

NorlaMP2TSWriter::NorlaMP2TSWriter(const sp<SyncedClock>& clock, bool markUnitEnd,
                                   const sp<QastMediaInterface>& mediaInterface)
    : mStarted(false),
      mMuxThread(new MuxThread(this)),
      mCurrentStream(0),
      mNextPsiTimeUs(0),
      mPsiContinuityCounter(0),
      mPsiVersion(0),
      mClock(clock),
      mQuirks(false),
      mPsiChanged(false),
      mMarkUnitEnd(markUnitEnd),
      mMediaInterface(mediaInterface),
      mStopCount(0) {}

NorlaMP2TSWriter::~NorlaMP2TSWriter() {
  ALOGI("%s entry", __PRETTY_FUNCTION__);
  // The last reference may go while the writer runs: its threads and
  // sources must not outlive it.
  if (mStarted) stop();
}

sp<NorlaMP2TSWriter::SourceInfo> NorlaMP2TSWriter::sourceRecord(int type) {
  Mutex::Autolock l(mStreamLock);
  return mStreams[type].source;
}

void NorlaMP2TSWriter::resetSessionVariables() {
  mNextPsiTimeUs = 0;
  mPsiContinuityCounter = 0;
  mPsiVersion = 0;
  mStreams[StreamAudio].continuityCounter = 0;
  mStreams[StreamVideo].continuityCounter = 0;
}

status_t NorlaMP2TSWriter::start(const android::String8& sinkIp, uint16_t rtpPort,
                                 uint16_t sinkRtcpPort, uint16_t localRtcpPort) {
  CHECK(!mStarted);
  {
    Mutex::Autolock l(mMuxLock);
    mStarted = true;
  }
  resetSessionVariables();
  // The sender holds the writer weakly, so the writer's owner alone decides
  // when it goes.
  mPacketSender = new PacketSender(sinkIp, rtpPort, android::wp<Rtcp::IRtcpListener>(this),
                                   mMediaInterface, sinkRtcpPort, localRtcpPort, mRtpPacketInfo);
  mMuxThread->run("qast_mux", android::PRIORITY_DEFAULT);
  for (int type = StreamAudio; type <= StreamVideo; type++) {
    sp<SourceInfo> info = sourceRecord(type);
    if (info != nullptr) info->start();
  }
  return OK;
}

status_t NorlaMP2TSWriter::stop() {
  if (!mStarted) {
    ALOGI("Muxer already stopped, returning");
    return OK;
  }
  ALOGI("Stopping mux thread");
  {
    Mutex::Autolock l(mMuxLock);
    mStarted = false;
    mStopCount++;
    mMuxThread->requestExit();
    mMuxCondition.signal();
  }
  mMuxThread->join();
  mPacketSender.clear();

  {
    Mutex::Autolock l(mMuxLock);
    for (Queue& queue : mQueues) {
      MuxContext& context = queue.context;
      if (context.accessUnit != nullptr) {
        context.accessUnit->release();
        context = MuxContext();
      }
      for (MediaBuffer* buffer : queue.buffers) {
        if (buffer != nullptr) buffer->release();
      }
      queue.buffers.clear();
      // The markers went with the queue; the next run counts from here.
      queue.markersTaken = queue.markersQueued;
      queue.drained.broadcast();
    }
  }

  for (int type = StreamAudio; type <= StreamVideo; type++) {
    sp<SourceInfo> info = sourceRecord(type);
    if (info == nullptr) continue;
    ALOGI("Stopping src %d", type);
    info->stopDataFlow();
    info->stop();
  }
  return OK;
}

status_t NorlaMP2TSWriter::resume() {
  CHECK(mStarted);
  for (int type = StreamAudio; type <= StreamVideo; type++) {
    sp<SourceInfo> info = sourceRecord(type);
    if (info == nullptr) continue;
    ALOGI("Resuming src %d", type);
    info->resume();
  }
  return OK;
}

void NorlaMP2TSWriter::enableQuirks() { mQuirks = true; }

status_t NorlaMP2TSWriter::addSource(const sp<android::MediaSource>& source) {
  sp<MetaData> meta = source->getFormat();
  CHECK(meta != nullptr);
  const char* mime = nullptr;
  int32_t pmt_stream_type = 0;
  int32_t pes_stream_id = 0;
  CHECK(meta->findCString(kKeyMIMEType, &mime));
  CHECK(meta->findInt32(kKeyPMT_stream_type, &pmt_stream_type));
  CHECK(meta->findInt32(kKeyPES_stream_id, &pes_stream_id));

  StreamType type;
  uint16_t pid;
  const char* looperName;
  int32_t sample_rate = 0;
  if (!strcasecmp(mime, android::MEDIA_MIMETYPE_AUDIO_RAW)) {
    CHECK(meta->findInt32(kKeySampleRate, &sample_rate));
    type = StreamAudio;
    pid = kAudioPid;
    looperName = "qast_audio_lpcm";
  } else if (!strcasecmp(mime, android::MEDIA_MIMETYPE_AUDIO_AAC)) {
    type = StreamAudio;
    pid = kAudioPid;
    looperName = "qast_audio_aac";
  } else if (!strcasecmp(mime, android::MEDIA_MIMETYPE_VIDEO_AVC)) {
    type = StreamVideo;
    pid = kVideoPid;
    looperName = "qast_video_mux";
  } else {
    return android::ERROR_UNSUPPORTED;
  }

  if (removeSource(type) == ERROR_END_OF_STREAM) {
    ALOGI("Muxer shutting down during addSource, so not adding new source");
    return OK;
  }

  sp<SourceInfo> info = new SourceInfo(source, this, looperName, type, type);
  {
    Mutex::Autolock l(mStreamLock);
    Stream& stream = mStreams[type];
    stream.pmtStreamType = uint16_t(pmt_stream_type);
    stream.pid = pid;
    stream.pesStreamId = uint16_t(pes_stream_id);
    stream.sampleRate = uint32_t(sample_rate);
    stream.active = true;
    stream.source = info;
    mPsiChanged = true;
  }
  if (mStarted) {
    ALOGI("Restarting video source.");
    info->start();
  }
  return OK;
}

status_t NorlaMP2TSWriter::removeSource(StreamType type) {
  if (type != StreamAudio && type != StreamVideo) return android::BAD_VALUE;
  ALOGI("remove Source");
  sp<SourceInfo> info = sourceRecord(type);
  if (mStarted && info != nullptr) {
    info->stopDataFlow();
    if (waitForDrain(info->queueIndex()) == ERROR_END_OF_STREAM) return ERROR_END_OF_STREAM;
    info->stop();
  }
  {
    Mutex::Autolock l(mStreamLock);
    Stream& stream = mStreams[type];
    stream.active = false;
    stream.source.clear();
    mPsiChanged = true;
  }
  // The record, its looper and its source go here, outside the lock.
  info.clear();
  return OK;
}

void NorlaMP2TSWriter::enqueue(MediaBuffer* buffer, int queueIndex) {
  CHECK(buffer != NULL);
  Mutex::Autolock l(mMuxLock);
  if (!mStarted) {
    buffer->release();
    return;
  }
  mQueues[queueIndex].buffers.push_back(buffer);
  if (queueIndex < mCurrentStream) mCurrentStream = queueIndex;
  mMuxCondition.signal();
}

MediaBuffer* NorlaMP2TSWriter::getBuffer(int queueIndex) {
  Queue& queue = mQueues[queueIndex];
  while (!queue.buffers.empty()) {
    MediaBuffer* buffer = queue.buffers.front();
    queue.buffers.pop_front();
    if (buffer != nullptr) return buffer;
    // Only called with the stream's context empty: everything queued before
    // this marker is written and released.
    queue.markersTaken++;
    queue.drained.broadcast();
  }
  return nullptr;
}

MediaBuffer* NorlaMP2TSWriter::getAudioBuffer() {
  MediaBuffer* buffer;
  while ((buffer = getBuffer(StreamAudio)) != nullptr) {
    if (buffer->range_length() <= size_t(kMaxAudioAccessUnit)) return buffer;
    ALOGE("Audio access unit of %d bytes too large for a PES packet, dropped",
          int(buffer->range_length()));
    buffer->release();
  }
  return nullptr;
}

status_t NorlaMP2TSWriter::waitForDrain(int queueIndex) {
  Mutex::Autolock l(mMuxLock);
  if (!mStarted) return ERROR_END_OF_STREAM;
  Queue& queue = mQueues[queueIndex];
  queue.buffers.push_back(nullptr);
  const uint64_t marker = ++queue.markersQueued;
  const uint64_t run = mStopCount;
  mMuxCondition.signal();
  // A wake-up proves nothing by itself: only the count of taken markers or
  // the end of this run ends the wait.
  for (;;) {
    if (mStopCount != run) return ERROR_END_OF_STREAM;
    if (queue.markersTaken >= marker) return OK;
    queue.drained.wait(mMuxLock);
  }
}

bool NorlaMP2TSWriter::muxLoop() {
  int chosen = -1;
  {
    Mutex::Autolock l(mMuxLock);
    if (!mStarted) return false;
    MediaBuffer* buffer;
    if (mQueues[StreamAudio].context.accessUnit != nullptr) {
      chosen = StreamAudio;
    } else if ((buffer = getAudioBuffer()) != nullptr) {
      prepareAccessUnit(mQueues[StreamAudio].context, buffer);
      chosen = StreamAudio;
    } else if (mQueues[StreamVideo].context.accessUnit != nullptr) {
      chosen = StreamVideo;
    } else if ((buffer = getBuffer(StreamVideo)) != nullptr) {
      prepareAccessUnit(mQueues[StreamVideo].context, buffer);
      chosen = StreamVideo;
    }
    if (chosen < 0) {
      if (!mPacketSender->hasBufferedData()) {
        mMuxCondition.wait(mMuxLock);
        return true;
      }
    } else {
      mCurrentStream = chosen;
    }
  }
  if (chosen < 0) {
    // A partly filled batch never waits for the next access unit.
    mPacketSender->flush(mRtpPacketInfo);
    return true;
  }

  if (mPsiChanged.exchange(false)) {
    if (mQuirks) {
      finishPartialAccessUnits();
      resetSessionVariables();
      return true;
    }
    mNextPsiTimeUs = 0;
    mPsiVersion = uint8_t((mPsiVersion + 1) % 16);
  }

  int64_t now = mClock->get();
  if (mNextPsiTimeUs == 0 || now >= mNextPsiTimeUs) {
    writePATPMT();
    mNextPsiTimeUs = now + kPsiIntervalUs;
    writePCR(now);
  }

  MuxContext& context = mQueues[chosen].context;
  while (writeAccessUnit(context)) {
    if (mCurrentStream < chosen || !mStarted) break;
  }
  return true;
}

void NorlaMP2TSWriter::finishPartialAccessUnits() {
  for (Queue& queue : mQueues) {
    MuxContext& context = queue.context;
    if (context.accessUnit == nullptr || context.firstPacket) continue;
    while (writeAccessUnit(context)) {
    }
  }
  mPacketSender->flush(mRtpPacketInfo);
}

void NorlaMP2TSWriter::onReportAvailable(const android::List<sp<RtcpPacket>>& packets) {
  for (const sp<RtcpPacket>& packet : packets) packet->dump();
}

void NorlaMP2TSWriter::onReportAvailable(const tcp_info& info) { TcpMetrics::dump(info); }

void NorlaMP2TSWriter::writePATPMT() {
  const uint8_t cc = mPsiContinuityCounter;
  uint8_t* bytes = mPacketSender->startTsPacket(mRtpPacketInfo);
  CTSPacket pat(bytes);
  // transport_stream_id 0; one program and its PMT PID.
  const int32_t sectionStart = addSectionStart(pat, kPatPid, cc, 0x00, 13, 0, mPsiVersion);
  pat.Add(kProgramNumber, 16);
  pat.Add(0x7, 3);
  pat.Add(kPmtPid, 13);
  addSectionEnd(pat, sectionStart);
  mPacketSender->endTsPacket(mRtpPacketInfo);

  writePMT(cc);
  mPsiContinuityCounter = uint8_t((cc + 1) % 16);
}

void NorlaMP2TSWriter::writePMT(uint8_t cc) {
  Mutex::Autolock l(mStreamLock);
  int32_t sectionLength = 13;
  for (const Stream& stream : mStreams) {
    if (stream.active) sectionLength += stream.pmtStreamType == kTsStreamTypeLpcm ? 9 : 5;
  }

  uint8_t* bytes = mPacketSender->startTsPacket(mRtpPacketInfo);
  CTSPacket pmt(bytes);
  const int32_t sectionStart =
      addSectionStart(pmt, kPmtPid, cc, 0x02, sectionLength, kProgramNumber, mPsiVersion);
  pmt.Add(0x7, 3);
  pmt.Add(kPcrPid, 13);
  pmt.Add(0xF, 4);
  pmt.Add(0, 12);  // program_info_length
  for (const Stream& stream : mStreams) {
    if (!stream.active) continue;
    const bool lpcm = stream.pmtStreamType == kTsStreamTypeLpcm;
    pmt.Add(stream.pmtStreamType & 0xFF, 8);
    pmt.Add(0x7, 3);
    pmt.Add(stream.pid, 13);
    pmt.Add(0xF, 4);
    pmt.Add(lpcm ? 4 : 0, 12);  // ES_info_length
    if (lpcm) {
      // The sink reads these two bytes as they stand; they are not the
      // field-by-field value of the descriptor.
      const uint8_t descriptor[4] = {0x83, 0x02, uint8_t(stream.sampleRate == 44100 ? 0x26 : 0x46),
                                     0x2F};
      pmt.AddBytes(descriptor, sizeof(descriptor));
    }
  }
  addSectionEnd(pmt, sectionStart);
  mPacketSender->endTsPacket(mRtpPacketInfo);
}

void NorlaMP2TSWriter::writePCR(int64_t now) {
  // A time before the clock's zero (the clock may start slightly negative)
  // stays on the same 2^33 cycle as the times after it: floor division of
  // the 27 MHz count, where taking the time as unsigned would wrap it hours
  // away from the next PCR.
  const __int128 ticks = __int128(now) * 27;
  __int128 quotient = ticks / 300;
  if (ticks % 300 < 0) quotient -= 1;
  const uint64_t base = uint64_t(quotient) & kPts33Mask;
  const uint64_t extension = uint64_t(ticks - quotient * 300);
  uint8_t* bytes = mPacketSender->startTsPacket(mRtpPacketInfo);
  CTSPacket pcr(bytes);
  // Adaptation field only: the counter never steps on this PID.
  addTsHeader(pcr, false, false, kPcrPid, 2, 0);
  pcr.Add(183, 8);   // adaptation_field_length
  pcr.Add(0x10, 8);  // PCR_flag
  pcr.Add(base, 33);
  pcr.Add(0x3F, 6);
  pcr.Add(extension, 9);
  pcr.Fill(0xFF, TS_PACK_LEN - pcr.bytePosition());
  mPacketSender->endTsPacket(mRtpPacketInfo);
}

void NorlaMP2TSWriter::prepareAccessUnit(MuxContext& context, MediaBuffer* buffer) {
  sp<MetaData> meta = buffer->meta_data();
  int64_t timeUs = 0;
  int32_t streamType = 0;
  CHECK(meta->findInt64(kKeyTime, &timeUs));
  CHECK(meta->findInt32(kKeyStreamType, &streamType));

  context.accessUnit = buffer;
  context.stream = &mStreams[streamType];
  context.firstPacket = true;
  context.length = int32_t(buffer->range_length());
  context.offset = 0;
  context.timestamp = timeUs;
  context.stuffing = 0;
  context.delimiterLength = 0;
  context.pendingDelimiter = nullptr;

  if (streamType == StreamVideo) {
    uint8_t* data = static_cast<uint8_t*>(buffer->data()) + buffer->range_offset();
    if (genAUD(data, context.length, context.delimiter, kDelimiterLength) == 0) {
      context.delimiterLength = kDelimiterLength;
      context.length += kDelimiterLength;
      context.pendingDelimiter = context.delimiter;
    }
  }
}

bool NorlaMP2TSWriter::writeAccessUnit(MuxContext& context) {
  CHECK(context.accessUnit);
  Stream& stream = *context.stream;
  const int32_t length = context.length;
  const int32_t remaining = length - context.offset;

  // The adaptation field's size, its length byte included, and the payload:
  // stuffing in the adaptation field fills the packet that ends the unit.
  int32_t adaptation;
  int32_t payload;
  bool endsWithStuffing;
  if (context.firstPacket) {
    endsWithStuffing = length <= 167;
    adaptation = endsWithStuffing ? 168 - length : 2;
    payload = endsWithStuffing ? length : 166;
  } else {
    endsWithStuffing = remaining < 184;
    adaptation = endsWithStuffing ? 184 - remaining : 0;
    payload = endsWithStuffing ? remaining : 184;
  }
  context.stuffing = adaptation;

  uint8_t* bytes = mPacketSender->startTsPacket(mRtpPacketInfo);
  CTSPacket packet(bytes);
  addTsHeader(packet, context.firstPacket, mMarkUnitEnd && endsWithStuffing, stream.pid,
              adaptation >= 1 ? 3 : 1, stream.continuityCounter);
  stream.continuityCounter = (stream.continuityCounter + 1) % 16;

  if (adaptation >= 1) {
    packet.Add(uint64_t(adaptation - 1), 8);
    if (adaptation >= 2) {
      // random_access_indicator and elementary_stream_priority_indicator.
      packet.Add(stream.pid == kVideoPid ? 0x60 : 0x00, 8);
      packet.Fill(0xFF, adaptation - 2);
    }
  }

  if (context.firstPacket) {
    const int64_t pts = ((context.timestamp + kPtsOffsetUs) * 9 + 50) / 100;
    const uint64_t pts33 = uint64_t(pts) & kPts33Mask;
    // packet_start_code_prefix and stream_id; PES_packet_length; the
    // marker bits '10' with no flags, PTS only, PES_header_data_length 7.
    packet.Add(0x00000100u | (stream.pesStreamId & 0xFF), 32);
    packet.Add(stream.pid == kAudioPid ? uint64_t(length + 10) : 0, 16);
    packet.Add(0x808007, 24);
    // '0010', PTS[32..30], marker, PTS[29..15], marker, PTS[14..0], marker.
    const uint64_t ptsField = uint64_t(0x2) << 36 | (pts33 >> 30) << 33 | uint64_t(1) << 32 |
                              ((pts33 >> 15) & 0x7FFF) << 17 | uint64_t(1) << 16 |
                              (pts33 & 0x7FFF) << 1 | 1;
    packet.Add(ptsField, 40);
    packet.Add(0xFFFF, 16);  // stuffing
  }

  int32_t left = payload;
  if (context.pendingDelimiter != nullptr) {
    packet.AddBytes(context.pendingDelimiter, context.delimiterLength);
    context.pendingDelimiter = nullptr;
    context.offset += context.delimiterLength;
    left -= context.delimiterLength;
  }
  const uint8_t* data = static_cast<const uint8_t*>(context.accessUnit->data()) +
                        context.accessUnit->range_offset() +
                        (context.offset - context.delimiterLength);
  packet.AddBytes(data, left);
  context.offset += left;
  mPacketSender->endTsPacket(mRtpPacketInfo);

  if (context.offset < length) {
    context.firstPacket = false;
    return true;
  }
  context.accessUnit->release();
  context.accessUnit = nullptr;
  return false;
}

NorlaMP2TSWriter::SourceInfo::SourceInfo(const sp<android::MediaSource>& source,
                                         NorlaMP2TSWriter* writer, const char* looperName,
                                         StreamType type, int queueIndex)
    : mWriter(writer),
      mSourceStarted(false),
      mQueueIndex(queueIndex),
      mSource(source),
      mLooper(new android::ALooper),
      mStreamType(type) {
  mLooper->setName(looperName);
}

NorlaMP2TSWriter::SourceInfo::~SourceInfo() {}

void NorlaMP2TSWriter::SourceInfo::start() {
  mLooper->registerHandler(this);
  mLooper->start(false, false, android::PRIORITY_DEFAULT);
  post(kWhatStart);
}

void NorlaMP2TSWriter::SourceInfo::resume() { post(kWhatStart); }

void NorlaMP2TSWriter::SourceInfo::stopDataFlow() {
  mLooper->stop();
  mLooper->unregisterHandler(id());
}

void NorlaMP2TSWriter::SourceInfo::stop() {
  if (!mSourceStarted) return;
  mSource->stop();
  mSourceStarted = false;
}

void NorlaMP2TSWriter::SourceInfo::post(uint32_t what, int64_t delayUs) {
  sp<android::AMessage> msg = new android::AMessage(what, this);
  msg->post(delayUs);
}

void NorlaMP2TSWriter::SourceInfo::onMessageReceived(const sp<android::AMessage>& msg) {
  if (!mWriter->mStarted) return;
  switch (msg->what()) {
    case kWhatStart:
      onStart();
      break;
    case kWhatRead:
      onRead();
      break;
    default:
      ALOGE("Should not be here.");
      abort();
  }
}

void NorlaMP2TSWriter::SourceInfo::onStart() {
  if (mSourceStarted) return;
  status_t err = mSource->start(nullptr);
  if (err == android::NOT_ENOUGH_DATA) {
    mSource->stop();
    // Not at once: a source that has no data yet would spin this looper.
    post(kWhatStart, 10000);
    return;
  }
  if (err != OK) {
    ALOGE("Failed to start source: %d", err);
    return;
  }
  mSourceStarted = true;
  {
    Mutex::Autolock l(mWriter->mStreamLock);
    Stream& stream = mWriter->mStreams[mStreamType];
    if (!stream.active) {
      stream.active = true;
      mWriter->mPsiChanged = true;
    }
  }
  post(kWhatRead);
}

void NorlaMP2TSWriter::SourceInfo::onRead() {
  if (!mSourceStarted) {
    ALOGW("Source not yet started.");
    return;
  }
  MediaBuffer* buffer = nullptr;
  status_t err = mSource->read(&buffer, nullptr);
  if (err == android::INFO_FORMAT_CHANGED) {
    if (mWriter->waitForDrain(mQueueIndex) == ERROR_END_OF_STREAM) {
      ALOGI("Muxer shutting down, so not restarting source after format change");
      return;
    }
    mSource->stop();
    mSourceStarted = false;
    mWriter->mPsiChanged = true;
    post(kWhatStart);
    return;
  }
  if (err == android::NOT_ENOUGH_DATA) {
    // The system's sources block in read, so no pause is needed here.
    post(kWhatRead);
    return;
  }
  if (err != OK) {
    if (err == ERROR_END_OF_STREAM) {
      ALOGI("End of stream");
    } else {
      ALOGE("Ending stream due to error %d", err);
    }
    if (mWriter->waitForDrain(mQueueIndex) == ERROR_END_OF_STREAM) {
      ALOGI("Muxer shutting down, deferring source cleanup to shutdown thread");
      return;
    }
    mSource->stop();
    mSourceStarted = false;
    Mutex::Autolock l(mWriter->mStreamLock);
    mWriter->mStreams[mStreamType].active = false;
    mWriter->mPsiChanged = true;
    return;
  }

  const sp<QastMediaInterface>& link = mWriter->mMediaInterface;
  if (link != nullptr && link->isEnabled()) {
    sp<MetaData> format = mSource->getFormat();
    const char* mime = nullptr;
    if (format != nullptr && format->findCString(kKeyMIMEType, &mime) &&
        !strcasecmp(mime, android::MEDIA_MIMETYPE_VIDEO_AVC)) {
      link->addFrame(false, int(buffer->range_length()));
    }
    link->updateTransportFlowControl();
  }
  if (buffer->range_length() == 0) {
    buffer->release();
    post(kWhatRead);
    return;
  }
  buffer->meta_data()->setInt32(kKeyStreamType, mStreamType);
  mWriter->enqueue(buffer, mQueueIndex);
  post(kWhatRead);
}

NorlaMP2TSWriter::MuxThread::MuxThread(NorlaMP2TSWriter* writer) : mWriter(writer) {}

bool NorlaMP2TSWriter::MuxThread::threadLoop() { return mWriter->muxLoop(); }

}  // namespace qast
}  // namespace norla
