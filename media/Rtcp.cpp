#define LOG_TAG "Rtcp"

#include "media/Rtcp.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <netinet/in.h>
#include <stdint.h>
#include <string.h>

#include <utils/Check.h>
#include <utils/Log.h>
#include <utils/Properties.h>

#include "media/HostName.h"

namespace norla {
namespace qast {

using android::ABuffer;
using android::AMessage;
using android::List;
using android::Mutex;
using android::sp;
using android::status_t;

const char* const SdesTypeNames[9] = {"UNKNOWN", "CNAME", "NAME", "EMAIL", "PHONE",
                                      "LOC",     "TOOL",  "NOTE", "PRIV"};

namespace {

const uint64_t kDefaultSRIntervalMs = 10000;
const char kIntervalProperty[] = "qast.video.udpmetrics.freqms";
const char kIntervalDefault[] = "DEFAULT_RTCP_SEND_SR_INTERVAL_MS";
const char kDefaultCname[] = "Norla Qast";
const size_t kHostNameLength = 255;
// The most one SDES item holds.
const size_t kMaxCnameLength = 255;
const size_t kReportCapacity = 1500;
const size_t kSRLength = 28;
const size_t kHeaderLength = 4;
const size_t kReportBlockLength = 24;
const uint64_t kNtpEpochOffsetUs = 2208988800ULL * 1000000ULL;

const uint8_t kTypeRR = 201;
const uint8_t kTypeSdes = 202;
const uint8_t kTypeBye = 203;
const uint8_t kSdesCname = 1;

const status_t kMalformed = -1007;
const status_t kUnsupported = -1010;
const status_t kBadValue = -22;

// The interval as atoi reads the text (leading blanks, a sign, digits up to
// the first other character), without its overflow: 0 when the text holds
// no number or one outside the 32-bit range.
int64_t intervalOf(const char* text) {
  const char* p = text;
  while (isspace(static_cast<unsigned char>(*p))) p++;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; p++) {
    value = value * 10 + (*p - '0');
    if (value > int64_t(INT32_MAX) + 1) return 0;
  }
  if (negative) value = -value;
  if (value > INT32_MAX || value < INT32_MIN) return 0;
  return value;
}

uint32_t read32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void write32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}

// Least significant octet first, the order of the RTP headers, so the sink
// sees the same four octets in RTP and RTCP.
void writeSsrc(uint8_t* p, uint32_t ssrc) {
  p[0] = uint8_t(ssrc);
  p[1] = uint8_t(ssrc >> 8);
  p[2] = uint8_t(ssrc >> 16);
  p[3] = uint8_t(ssrc >> 24);
}

}  // namespace

Rtcp::Rtcp(const android::wp<IRtcpListener>& listener, const android::String8& sinkIp,
           uint16_t sinkRtcpPort, uint16_t localRtcpPort)
    : mListener(listener),
      mSinkIp(sinkIp),
      mSinkRtcpPort(sinkRtcpPort),
      mLocalRtcpPort(localRtcpPort),
      mSessionID(0),
      mSRScheduled(false),
      mStats(),
      mSRIntervalMs(kDefaultSRIntervalMs),
      mStatsUpdates(0) {
  char value[PROPERTY_VALUE_MAX];
  if (property_get(kIntervalProperty, value, kIntervalDefault) > 0) {
    // A value of 0 or less must not make the timer fire without delay.
    const int64_t ms = intervalOf(value);
    if (ms > 0) mSRIntervalMs = uint64_t(ms);
  }

  char hostName[kHostNameLength];
  if (getHostName(hostName, sizeof(hostName)) == 0) {
    hostName[kHostNameLength - 1] = '\0';
    mCname = "Qast@";
    mCname.append(hostName);
    if (mCname.length() > kMaxCnameLength) mCname.setTo(mCname.c_str(), kMaxCnameLength);
  } else {
    ALOGE("Could not get hostname, using default value");
    mCname = kDefaultCname;
  }
  ALOGI("Sink IP = %s, Sink RTCP Port = %u, Local RTCP Port = %u, CNAME = %s", mSinkIp.c_str(),
        unsigned(mSinkRtcpPort), unsigned(mLocalRtcpPort), mCname.c_str());
}

Rtcp::~Rtcp() {
  bool started;
  {
    Mutex::Autolock l(mLock);
    started = mLooper != nullptr || mNetSession != nullptr;
  }
  if (started) stop();
}

status_t Rtcp::start() {
  Mutex::Autolock l(mLock);
  if (mLooper != nullptr) return android::OK;
  mNetSession = new android::ANetworkSession;
  mNetSession->start();
  mLooper = new android::ALooper;
  mLooper->setName("RtcpLooper");
  mLooper->registerHandler(this);
  mLooper->start();

  sp<AMessage> notify = new AMessage(kWhatNotify, this);
  int32_t sessionID = 0;
  status_t err = mNetSession->createUDPSession(mLocalRtcpPort, mSinkIp.c_str(), mSinkRtcpPort,
                                               notify, &sessionID);
  if (err != android::OK) {
    mSessionID = 0;
    ALOGE("Could not create RTCP session, error %d, strerror = %s", err, strerror(-err));
  } else {
    mSessionID = sessionID;
    ALOGI("Created RTCP listening session, id = %d", mSessionID);
    if (mSinkRtcpPort != 0) scheduleRtcpSR();
  }
  return android::OK;
}

status_t Rtcp::stop() {
  sp<android::ALooper> looper;
  {
    Mutex::Autolock l(mLock);
    mSRScheduled = false;
    looper = mLooper;
    mLooper.clear();
  }
  // The looper's thread takes the lock in the timer and the error path, so
  // it is waited for with the lock released.
  if (looper != nullptr) {
    looper->stop();
    looper->unregisterHandler(id());
    looper.clear();
  }
  Mutex::Autolock l(mLock);
  if (mNetSession != nullptr) {
    if (mSessionID > 0) mNetSession->destroySession(mSessionID);
    // Its poll thread never takes the RTCP lock.
    mNetSession->stop();
    mNetSession.clear();
  }
  mSessionID = 0;
  return android::OK;
}

void Rtcp::updateStats(const RtcpStatistics& stats) {
  Mutex::Autolock l(mLock);
  mStats = stats;
  mStatsUpdates++;
}

sp<ABuffer> Rtcp::createSenderReport(uint32_t ssrc, uint64_t ntpTime, uint32_t rtpTime,
                                     uint32_t packetCount, uint32_t octetCount) {
  sp<ABuffer> buffer = new ABuffer(kReportCapacity);
  buffer->setRange(0, 0);
  appendSR(buffer, ssrc, ntpTime, rtpTime, packetCount, octetCount);
  appendSdes(buffer, ssrc);
  return buffer;
}

void Rtcp::appendSR(const sp<ABuffer>& buffer, uint32_t ssrc, uint64_t ntpTime, uint32_t rtpTime,
                    uint32_t packetCount, uint32_t octetCount) {
  const size_t end = buffer->offset() + buffer->size();
  // A buffer without room would be written past its end.
  CHECK(buffer->capacity() - end >= kSRLength);
  uint8_t* p = buffer->base() + end;
  p[0] = 0x80;
  p[1] = 200;
  p[2] = 0;
  p[3] = 6;
  writeSsrc(p + 4, ssrc);
  write32(p + 8, uint32_t(ntpTime >> 32));
  write32(p + 12, uint32_t(ntpTime));
  write32(p + 16, rtpTime);
  write32(p + 20, packetCount);
  write32(p + 24, octetCount);
  buffer->setRange(buffer->offset(), buffer->size() + kSRLength);
}

void Rtcp::appendSdes(const sp<ABuffer>& buffer, uint32_t ssrc) {
  const size_t cnameLength = mCname.length();
  const size_t length = (cnameLength + 11 + 3) & ~size_t(3);
  const size_t end = buffer->offset() + buffer->size();
  if (length > buffer->capacity() - end) {
    ALOGE("buffer too small");
    return;
  }
  uint8_t* p = buffer->base() + end;
  p[0] = 0x81;
  p[1] = kTypeSdes;
  p[2] = uint8_t((length / 4 - 1) >> 8);
  p[3] = uint8_t(length / 4 - 1);
  writeSsrc(p + 4, ssrc);
  p[8] = kSdesCname;
  p[9] = uint8_t(cnameLength);
  memcpy(p + 10, mCname.c_str(), cnameLength);
  // The end of the item list, then zeros to the next 32-bit boundary.
  memset(p + 10 + cnameLength, 0, length - 10 - cnameLength);
  buffer->setRange(buffer->offset(), buffer->size() + length);
}

uint64_t Rtcp::getNtpTime(uint64_t timeUs) {
  const uint64_t t = timeUs + kNtpEpochOffsetUs;
  const uint64_t seconds = t / 1000000;
  const uint64_t fraction = ((t % 1000000) << 32) / 1000000;
  return (seconds << 32) + fraction;
}

void Rtcp::scheduleRtcpSR() {
  if (!mSRScheduled && mSessionID > 0) {
    mSRScheduled = true;
    (new AMessage(kWhatSendSR, this))->post(int64_t(mSRIntervalMs) * 1000);
  } else {
    ALOGI("RTCP SR already scheduled or session not initialized.");
  }
}

void Rtcp::onMessageReceived(const sp<AMessage>& msg) {
  switch (msg->what()) {
    case kWhatNotify:
      onNotify(msg);
      break;
    case kWhatSendSR:
      onSendSR();
      break;
    default:
      break;
  }
}

void Rtcp::onSendSR() {
  Mutex::Autolock l(mLock);
  mSRScheduled = false;
  if (mSessionID <= 0) return;
  const int64_t nowUs = android::ALooper::GetNowUs();
  mStats.ntpTime = getNtpTime(uint64_t(nowUs));
  // A 90 kHz clock on the monotonic time base of the RTP timestamps.
  mStats.rtpTime = uint32_t(uint64_t(nowUs) * 9 / 100);
  sp<ABuffer> report = createSenderReport(mStats.ssrc, mStats.ntpTime, mStats.rtpTime,
                                          mStats.packetCount, mStats.octetCount);
  status_t err = mNetSession->sendRequest(mSessionID, report->data(), ssize_t(report->size()));
  if (err != android::OK) {
    // Reports stop until the object is started again.
    ALOGE("RTCP send request failed with error %d, errno = %s", err, strerror(-err));
    return;
  }
  scheduleRtcpSR();
}

bool Rtcp::fromSink(const android::AString& fromAddr) const {
  in_addr sink, from;
  return inet_pton(AF_INET, mSinkIp.c_str(), &sink) == 1 &&
         inet_pton(AF_INET, fromAddr.c_str(), &from) == 1 && sink.s_addr == from.s_addr;
}

void Rtcp::onNotify(const sp<AMessage>& msg) {
  int32_t reason;
  CHECK(msg->findInt32("reason", &reason));
  switch (reason) {
    case android::ANetworkSession::kWhatConnected:
      ALOGE("Reason: kWhatConnected -- unexpected msg for UDP!");
      break;
    case android::ANetworkSession::kWhatDatagram: {
      sp<ABuffer> data;
      CHECK(msg->findBuffer("data", &data));
      // Any host can reach the local port; only the sink is heard. Its
      // source port is not checked: a sink may report from another port.
      android::AString fromAddr;
      int32_t fromPort = 0;
      msg->findString("fromAddr", &fromAddr);
      msg->findInt32("fromPort", &fromPort);
      if (!fromSink(fromAddr)) {
        ALOGD("Ignoring RTCP datagram from %s:%d", fromAddr.c_str(), fromPort);
        break;
      }
      List<sp<RtcpPacket>> packets;
      status_t err = parse(data, packets);
      sp<IRtcpListener> listener = mListener.promote();
      if (err == android::OK && listener != nullptr) {
        listener->onReportAvailable(packets);
      } else {
        ALOGE("Could not parse RTCP packet");
      }
      break;
    }
    case android::ANetworkSession::kWhatError: {
      int32_t err, send;
      android::AString detail;
      CHECK(msg->findInt32("err", &err));
      CHECK(msg->findInt32("send", &send));
      CHECK(msg->findString("detail", &detail));
      ALOGE("Error occurred in during RTCP %s, code: %d, detail: %s, strerror: %s",
            send ? "send" : "receive", err, detail.c_str(), strerror(-err));
      Mutex::Autolock l(mLock);
      // The timer ends at its next expiry.
      if (mSessionID > 0 && mNetSession != nullptr) mNetSession->destroySession(mSessionID);
      mSessionID = 0;
      break;
    }
    default:
      break;
  }
}

status_t Rtcp::parse(const sp<ABuffer>& buffer, List<sp<RtcpPacket>>& packets) {
  const uint8_t* data = buffer->data();
  size_t remaining = buffer->size();
  // Delivered only when the whole datagram parsed.
  List<sp<RtcpPacket>> found;
  while (remaining > 0) {
    if (remaining < kHeaderLength) {
      ALOGE("Incorrect RTCP header length, expected %u, got %u", unsigned(kHeaderLength),
            unsigned(remaining));
      return kMalformed;
    }
    if ((data[0] >> 6) != 2) {
      ALOGE("Incorrect RTCP version");
      return kUnsupported;
    }
    const bool padded = (data[0] & 0x20) != 0;
    // Written as a sum, so a padding count above remaining cannot wrap.
    if (padded && size_t(data[remaining - 1]) + 8 > remaining) {
      ALOGE("Padding present, but packet length too short");
      return kMalformed;
    }
    const size_t length = (size_t(data[2]) << 8 | data[3]) * 4 + 4;
    if (length > remaining) {
      ALOGE("Invalid packet length. Packet length is %u, total size is %u", unsigned(length),
            unsigned(remaining));
      return kMalformed;
    }
    size_t body = length - kHeaderLength;
    if (padded) {
      // The packet's last octet counts its padding, which is no part of the
      // body.
      const size_t padding = data[length - 1];
      if (padding > body) {
        ALOGE("Padding present, but packet length too short");
        return kMalformed;
      }
      body -= padding;
    }
    const uint8_t count = data[0] & 0x1F;
    sp<RtcpPacket> packet;
    status_t err = android::OK;
    switch (data[1]) {
      case kTypeRR:
        err = parseRR(data + kHeaderLength, body, count, packet);
        break;
      case kTypeSdes:
        err = parseSdes(data + kHeaderLength, body, count, packet);
        break;
      case kTypeBye:
        err = parseBye(data + kHeaderLength, body, count, packet);
        break;
      default:
        // SR, APP and unknown types are passed over.
        break;
    }
    if (err != android::OK) return err;
    if (packet != nullptr) found.push_back(packet);
    data += length;
    remaining -= length;
  }
  for (const sp<RtcpPacket>& packet : found) packets.push_back(packet);
  return android::OK;
}

status_t Rtcp::overrun(uint32_t type, size_t length) const {
  ALOGE("RTCP packet type %u overruns its length of %u octets", type, unsigned(length));
  return kMalformed;
}

status_t Rtcp::parseRR(const uint8_t* data, size_t length, uint8_t count, sp<RtcpPacket>& out) {
  if (data == nullptr) return kBadValue;
  if (length < 4) return overrun(kTypeRR, length);
  sp<RtcpRR> rr = new RtcpRR;
  rr->ssrc = read32(data);
  size_t at = 4;
  for (uint8_t i = 0; i < count; i++) {
    if (length - at < kReportBlockLength) return overrun(kTypeRR, length);
    const uint8_t* p = data + at;
    RtcpReport report;
    report.ssrc = read32(p);
    report.fractionLost = p[4];
    report.cumulativeLost = read32(p + 4) & 0xFFFFFF;
    report.extHighestSeq = read32(p + 8);
    report.seqCycles = uint16_t(report.extHighestSeq >> 16);
    report.highestSeq = uint16_t(report.extHighestSeq);
    report.jitter = read32(p + 12);
    report.lsr = read32(p + 16);
    report.dlsr = read32(p + 20);
    rr->reports.push_back(report);
    at += kReportBlockLength;
  }
  out = rr;
  return android::OK;
}

status_t Rtcp::parseSdes(const uint8_t* data, size_t length, uint8_t count, sp<RtcpPacket>& out) {
  if (data == nullptr) return kBadValue;
  sp<RtcpSdes> sdes = new RtcpSdes;
  size_t at = 0;
  for (uint8_t i = 0; i < count; i++) {
    if (length - at < 4) return overrun(kTypeSdes, length);
    RtcpSdesChunk chunk;
    chunk.ssrc = read32(data + at);
    at += 4;
    for (;;) {
      // A chunk must end with a type octet of 0 inside the body.
      if (at >= length) return overrun(kTypeSdes, length);
      const uint8_t type = data[at];
      if (type == 0) {
        at++;
        break;
      }
      if (length - at < 2 || length - at - 2 < data[at + 1]) return overrun(kTypeSdes, length);
      RtcpSdesItem item;
      item.type = type;
      item.text.setTo(reinterpret_cast<const char*>(data + at + 2), data[at + 1]);
      chunk.items.push_back(item);
      at += 2 + size_t(data[at + 1]);
    }
    // The next chunk starts on the next 32-bit boundary of the body.
    at = (at + 3) & ~size_t(3);
    if (at > length) at = length;
    sdes->chunks.push_back(chunk);
  }
  out = sdes;
  return android::OK;
}

status_t Rtcp::parseBye(const uint8_t* data, size_t length, uint8_t count, sp<RtcpPacket>& out) {
  if (data == nullptr) return kBadValue;
  sp<RtcpBye> bye = new RtcpBye;
  size_t at = 0;
  for (uint8_t i = 0; i < count; i++) {
    if (length - at < 4) return overrun(kTypeBye, length);
    bye->ssrcs.push_back(read32(data + at));
    at += 4;
  }
  if (at < length) {
    const size_t reasonLength = data[at];
    at++;
    if (length - at < reasonLength) return overrun(kTypeBye, length);
    bye->reason.setTo(reinterpret_cast<const char*>(data + at), reasonLength);
  }
  out = bye;
  return android::OK;
}

}  // namespace qast
}  // namespace norla
