#define LOG_TAG "NorlaMP2TSWriter"

#include "media/PacketSender.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/ip.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>
#include <unistd.h>

#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/Timers.h>

#include "media/CBitstream.h"
#include "media/QastStats.h"
#include "media/SendMmsg.h"

namespace norla {
namespace qast {

namespace {

const uint32_t kRtpHeaderLength = 12;
const uint32_t kMaxTsPerRtpPacket = 7;
const uint32_t kMaxRtpPacketLength = kRtpHeaderLength + kMaxTsPerRtpPacket * TS_PACK_LEN;
const uint32_t kDefaultBatchSize = 20;
const uint32_t kMaxBatchSize = 300;
const uint32_t kDefaultMinTsCount = 1;
// Type of service: precedence 5, the class that sinks expect for video.
const int kIpTos = 0xA0;

// A positive integer property: unset or empty gives the default, a value of 0
// or less (text that is no number included) 1, and a value above max max.
uint32_t boundedProperty(const char* key, uint32_t defaultValue, uint32_t max) {
  char value[PROPERTY_VALUE_MAX];
  if (property_get(key, value, "") <= 0) return defaultValue;
  int n = atoi(value);
  if (n <= 0) return 1;
  if (uint32_t(n) > max) return max;
  return uint32_t(n);
}

void writeNullTsPacket(uint8_t* packet) {
  // PID 0x1FFF, payload only, continuity counter 0, payload all ones.
  packet[0] = 0x47;
  packet[1] = 0x1F;
  packet[2] = 0xFF;
  packet[3] = 0x10;
  memset(packet + 4, 0xFF, TS_PACK_LEN - 4);
}

}  // namespace

NorlaMP2TSWriter::PacketSender::PacketSender(const android::String8& sinkIp, uint16_t rtpPort,
                                             const android::wp<Rtcp::IRtcpListener>& listener,
                                             const android::sp<QastMediaInterface>& mediaInterface,
                                             uint16_t sinkRtcpPort, uint16_t localRtcpPort,
                                             RtpPacketInfo& info)
    : mSocket(-1),
      mSinkAddress(),
      mSinkAddressValid(false),
      mRtcpStatistics(),
      mBatchSize(boundedProperty("qast.mux.batch_size", kDefaultBatchSize, kMaxBatchSize)),
      mMinTsCount(boundedProperty("qast.mux.min_ts", kDefaultMinTsCount, kMaxTsPerRtpPacket)),
      mBuffer(nullptr),
      mBufferSize(size_t(mBatchSize) * kMaxRtpPacketLength),
      mSlots(nullptr),
      mMessages(nullptr),
      mIovecs(nullptr),
      mPos(0),
      mTsPacketStarted(false),
      mRtpPacketStarted(false),
      mTsPacketsInRtpPacket(0),
      mRtpPacketsInBatch(0),
      mUseQueue(false) {
  // Everything a send needs is allocated here, once.
  mBuffer = static_cast<uint8_t*>(calloc(mBufferSize, 1));
  mSlots = static_cast<Slot*>(calloc(mBatchSize, sizeof(Slot)));
  mMessages = static_cast<struct mmsghdr*>(calloc(mBatchSize, sizeof(struct mmsghdr)));
  mIovecs = static_cast<struct iovec*>(calloc(mBatchSize, sizeof(struct iovec)));
  CHECK(mBuffer != nullptr && mSlots != nullptr && mMessages != nullptr && mIovecs != nullptr);

  if (localRtcpPort != 0) {
    mRtcp = new Rtcp(listener, sinkIp, sinkRtcpPort, localRtcpPort);
    mRtcpStatistics.ssrc = info.ssrc;
    mRtcp->updateStats(mRtcpStatistics);
    mRtcp->start();
  }

  ALOGI("Batch size is %d packets, sending at least %d TS packets per RTP", mBatchSize,
        mMinTsCount);

  mSinkAddress.sin_family = AF_INET;
  mSinkAddress.sin_port = htons(rtpPort);
  // Strict dotted IPv4: anything else would send every batch to a wrong or
  // unreachable address.
  mSinkAddressValid = inet_pton(AF_INET, sinkIp.c_str(), &mSinkAddress.sin_addr) == 1;
  if (!mSinkAddressValid) {
    ALOGE("Sink IP address %s is not a valid IPv4 address, nothing will be sent", sinkIp.c_str());
  }

  mSocket = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  CHECK(mSocket != -1);

  ALOGI("IP_TOS set to 0x%x", kIpTos);
  setsockopt(mSocket, IPPROTO_IP, IP_TOS, &kIpTos, sizeof(kIpTos));

  // Bounds a blocked send.
  struct timeval timeout = {1, 0};
  if (setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof(timeout)) != 0) {
    ALOGE("unable to set socket send timeout value");
  }

  if (mediaInterface != nullptr && mediaInterface->isEnabled()) {
    mQueue = new DeferredQueue;
    mQueue->setSendSocket(mSocket);
    mQueue->registerMediaInterface(mediaInterface);
    mQueue->start();
    mUseQueue = true;
  }
}

NorlaMP2TSWriter::PacketSender::~PacketSender() {
  ALOGI("Inside ~PacketSender()");
  if (mQueue != nullptr) {
    mQueue->stop();
    mQueue.clear();
    mUseQueue = false;
  }
  if (mRtcp != nullptr) {
    mRtcp->stop();
    mRtcp.clear();
  }
  free(mBuffer);
  free(mSlots);
  free(mMessages);
  free(mIovecs);
  if (mSocket != -1) close(mSocket);
}

void NorlaMP2TSWriter::PacketSender::startRtpPacket(RtpPacketInfo& info) {
  CHECK(!mRtpPacketStarted);
  uint8_t* header = mBuffer + mPos;
  mSlots[mRtpPacketsInBatch].data = header;
  // Version 2 without padding, extension or CSRC; marker 0, payload type 33
  // (MPEG-2 transport stream). The timestamp is stamped at the send.
  header[0] = 0x80;
  header[1] = 0x21;
  header[2] = uint8_t(info.seqNum >> 8);
  header[3] = uint8_t(info.seqNum);
  info.seqNum = uint16_t(info.seqNum + 1);
  // Least significant byte first, as in the RTCP packets.
  header[8] = uint8_t(info.ssrc);
  header[9] = uint8_t(info.ssrc >> 8);
  header[10] = uint8_t(info.ssrc >> 16);
  header[11] = uint8_t(info.ssrc >> 24);
  mTsPacketsInRtpPacket = 0;
  mPos += kRtpHeaderLength;
  mRtpPacketStarted = true;
}

uint8_t* NorlaMP2TSWriter::PacketSender::startTsPacket(RtpPacketInfo& info) {
  CHECK(!mTsPacketStarted);
  if (!mRtpPacketStarted) startRtpPacket(info);
  CHECK(mPos + TS_PACK_LEN <= mBufferSize);
  mTsPacketStarted = true;
  return mBuffer + mPos;
}

bool NorlaMP2TSWriter::PacketSender::closeTsPacket() {
  CHECK(mTsPacketStarted);
  mPos += TS_PACK_LEN;
  mTsPacketStarted = false;
  mTsPacketsInRtpPacket++;
  if (mTsPacketsInRtpPacket == kMaxTsPerRtpPacket) return endRtpPacket();
  return false;
}

bool NorlaMP2TSWriter::PacketSender::endRtpPacket() {
  CHECK(mRtpPacketStarted);
  Slot& slot = mSlots[mRtpPacketsInBatch];
  slot.length = uint32_t(mBuffer + mPos - slot.data);
  mRtpPacketStarted = false;
  mRtpPacketsInBatch++;
  return mRtpPacketsInBatch >= mBatchSize;
}

void NorlaMP2TSWriter::PacketSender::endTsPacket(RtpPacketInfo& info) {
  if (closeTsPacket()) flush(info);
}

void NorlaMP2TSWriter::PacketSender::flush(RtpPacketInfo& info) {
  CHECK(!mTsPacketStarted);
  uint32_t paddingBytes = 0;
  while (mRtpPacketStarted && mTsPacketsInRtpPacket >= 1 &&
         mTsPacketsInRtpPacket < mMinTsCount) {
    writeNullTsPacket(startTsPacket(info));
    closeTsPacket();
    paddingBytes += TS_PACK_LEN;
  }
  if (mRtpPacketStarted) endRtpPacket();
  if (mRtpPacketsInBatch == 0) return;

  if (mSinkAddressValid) {
    const android::nsecs_t t0 = android::systemTime(android::SYSTEM_TIME_MONOTONIC);
    // One 90 kHz timestamp for the whole batch.
    const uint32_t timestamp = uint32_t(int64_t(t0) * 9 / 100000);
    for (uint32_t i = 0; i < mRtpPacketsInBatch; i++) {
      uint8_t* field = mSlots[i].data + 4;
      field[0] = uint8_t(timestamp >> 24);
      field[1] = uint8_t(timestamp >> 16);
      field[2] = uint8_t(timestamp >> 8);
      field[3] = uint8_t(timestamp);
    }
    if (mUseQueue) {
      queueBatch();
    } else {
      sendBatch(t0, paddingBytes);
    }
  }
  clear();
}

void NorlaMP2TSWriter::PacketSender::queueBatch() {
  uint32_t octets = 0;
  for (uint32_t i = 0; i < mRtpPacketsInBatch; i++) {
    const Slot& slot = mSlots[i];
    mQueue->sendTo(slot.data, int32_t(slot.length),
                   reinterpret_cast<const sockaddr*>(&mSinkAddress));
    octets += slot.length - kRtpHeaderLength;
  }
  // The queue's own sends are out of sight: what was handed over counts.
  if (mRtcp != nullptr) {
    mRtcpStatistics.packetCount += mRtpPacketsInBatch;
    mRtcpStatistics.octetCount += octets;
    mRtcp->updateStats(mRtcpStatistics);
  }
}

void NorlaMP2TSWriter::PacketSender::sendBatch(android::nsecs_t t0, uint32_t paddingBytes) {
  const uint32_t count = mRtpPacketsInBatch;
  for (uint32_t i = 0; i < count; i++) {
    setUpMessage(mMessages[i], mIovecs[i], mSlots[i].data, mSlots[i].length, &mSinkAddress);
  }
  const int sent = sendMmsg(mSocket, mMessages, count, 0);
  if (sent < 0) {
    const int error = errno;
    ALOGE("Error writing to UDP socket: errno = %d, strerror = %s", error, strerror(error));
  } else if (uint32_t(sent) != count) {
    ALOGE("Only sent %d out of %d messages", sent, count);
  }

  uint64_t sentBytes = 0;
  for (uint32_t i = 0; i < count; i++) sentBytes += mMessages[i].msg_len;
  QastStats* stats = QastStats::getInstance();
  stats->updateRTPPacketSendTime(android::systemTime(android::SYSTEM_TIME_MONOTONIC) - t0);
  if (sentBytes > 0) stats->updateRTPPacketBits(int(sentBytes * 8), int(paddingBytes * 8));

  if (mRtcp != nullptr) {
    // Only what left counts, and only its payload.
    const uint32_t delivered = sent > 0 ? uint32_t(sent) : 0;
    uint32_t octets = 0;
    for (uint32_t i = 0; i < delivered; i++) octets += mMessages[i].msg_len - kRtpHeaderLength;
    mRtcpStatistics.packetCount += delivered;
    mRtcpStatistics.octetCount += octets;
    mRtcp->updateStats(mRtcpStatistics);
  }
}

bool NorlaMP2TSWriter::PacketSender::hasBufferedData() const {
  return mTsPacketsInRtpPacket > 0 || mRtpPacketsInBatch > 0;
}

void NorlaMP2TSWriter::PacketSender::clear() {
  CHECK(!mTsPacketStarted);
  CHECK(!mRtpPacketStarted);
  memset(mBuffer, 0, mPos);
  mPos = 0;
  mTsPacketsInRtpPacket = 0;
  mRtpPacketsInBatch = 0;
}

}  // namespace qast
}  // namespace norla
