#define LOG_TAG "NorlaMP2TSWriter"

#include "media/PacketSender.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>

#include <utils/Check.h>
#include <utils/Log.h>

#include "media/CBitstream.h"

namespace norla {
namespace qast {

namespace {

// 20 RTP packets of 7 TS packets.
const size_t kBatchPackets = 140;

std::mutex gTapLock;
NorlaMP2TSWriter::PacketSender::Tap gTap;  // guarded by gTapLock

}  // namespace

NorlaMP2TSWriter::PacketSender::PacketSender(const android::String8&, uint16_t,
                                             const android::wp<Rtcp::IRtcpListener>&,
                                             const android::sp<QastMediaInterface>&, uint16_t,
                                             uint16_t, RtpPacketInfo&)
    : mBuffer(static_cast<uint8_t*>(calloc(kBatchPackets, TS_PACK_LEN))),
      mBufferSize(kBatchPackets * TS_PACK_LEN),
      mPos(0),
      mTsPacketStarted(false) {
  CHECK(mBuffer != nullptr);
}

NorlaMP2TSWriter::PacketSender::~PacketSender() {
  ALOGI("Inside ~PacketSender()");
  free(mBuffer);
}

void NorlaMP2TSWriter::PacketSender::setTapForTest(Tap tap) {
  std::lock_guard<std::mutex> l(gTapLock);
  gTap = std::move(tap);
}

uint8_t* NorlaMP2TSWriter::PacketSender::startTsPacket(RtpPacketInfo&) {
  CHECK(!mTsPacketStarted);
  CHECK(mPos + TS_PACK_LEN <= mBufferSize);
  mTsPacketStarted = true;
  return mBuffer + mPos;
}

void NorlaMP2TSWriter::PacketSender::endTsPacket(RtpPacketInfo& info) {
  CHECK(mTsPacketStarted);
  mTsPacketStarted = false;
  mPos += TS_PACK_LEN;
  if (mPos == mBufferSize) flush(info);
}

void NorlaMP2TSWriter::PacketSender::flush(RtpPacketInfo&) {
  CHECK(!mTsPacketStarted);
  if (mPos == 0) return;
  {
    // Held through the call, so a tap that is being removed is never called
    // after its removal returned.
    std::lock_guard<std::mutex> l(gTapLock);
    if (gTap) gTap(mBuffer, mPos / TS_PACK_LEN);
  }
  clear();
}

bool NorlaMP2TSWriter::PacketSender::hasBufferedData() const { return mPos > 0; }

void NorlaMP2TSWriter::PacketSender::clear() {
  CHECK(!mTsPacketStarted);
  memset(mBuffer, 0, mPos);
  mPos = 0;
}

}  // namespace qast
}  // namespace norla
