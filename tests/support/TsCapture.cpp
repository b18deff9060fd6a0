#include "tests/support/TsCapture.h"

#include "media/PacketSender.h"

namespace qast_test {

using norla::qast::NorlaMP2TSWriter;

namespace {
const size_t kPacketSize = 188;
}  // namespace

TsCapture::TsCapture() {
  NorlaMP2TSWriter::PacketSender::setTapForTest(
      [this](const uint8_t* packets, size_t count) { take(packets, count); });
}

TsCapture::~TsCapture() {
  // A held delivery must end before the tap can be removed.
  resume();
  NorlaMP2TSWriter::PacketSender::setTapForTest(nullptr);
}

android::String8 TsCapture::sinkIp() const { return android::String8("127.0.0.1"); }

uint16_t TsCapture::rtpPort() const { return 19000; }

void TsCapture::take(const uint8_t* packets, size_t count) {
  std::unique_lock<std::mutex> l(mLock);
  mBytes.insert(mBytes.end(), packets, packets + count * kPacketSize);
  mBatches++;
  mChanged.notify_all();
  if (mHoldAt != 0 && mBytes.size() / kPacketSize >= mHoldAt) {
    mHeld = true;
    mChanged.notify_all();
    mChanged.wait(l, [&] { return mHoldAt == 0; });
    mHeld = false;
  }
}

void TsCapture::holdAt(size_t count) {
  std::lock_guard<std::mutex> l(mLock);
  mHoldAt = count;
}

bool TsCapture::waitHeld(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, timeout, [&] { return mHeld; });
}

void TsCapture::resume() {
  std::lock_guard<std::mutex> l(mLock);
  mHoldAt = 0;
  mChanged.notify_all();
}

std::vector<uint8_t> TsCapture::bytes() const {
  std::lock_guard<std::mutex> l(mLock);
  return mBytes;
}

size_t TsCapture::packets() const {
  std::lock_guard<std::mutex> l(mLock);
  return mBytes.size() / kPacketSize;
}

size_t TsCapture::batches() const {
  std::lock_guard<std::mutex> l(mLock);
  return mBatches;
}

bool TsCapture::waitForPackets(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, timeout, [&] { return mBytes.size() / kPacketSize >= count; });
}

void TsCapture::clear() {
  std::lock_guard<std::mutex> l(mLock);
  mBytes.clear();
  mBatches = 0;
}

}  // namespace qast_test
