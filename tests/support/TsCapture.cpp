/*
 * Captures a transport stream sent as RTP to a local UDP port and counts it at both ends: the send
 * seam's observer counts what left, the receiver's callback what arrived. Comparing the two
 * datagram totals shows when nothing is in flight, which datagrams(), packets() and clear() wait
 * for. The observer can also hold the sending thread at a chosen packet count until resume() is
 * called. mLock guards the counters, and mChanged wakes the waiters when they change.
 */
#include "tests/support/TsCapture.h"

#include <arpa/inet.h>

#include <fstream>

namespace qast_test {

namespace {
const size_t kPacketSize = 188;
const size_t kRtpHeader = 12;

size_t tsPacketsIn(size_t datagramLength) {
  // Counts whole packets behind the RTP header: 1328 bytes give (1328 - 12) / 188 = 7. The
  // comparison keeps the unsigned subtraction from wrapping on shorter datagrams.
  return datagramLength > kRtpHeader ? (datagramLength - kRtpHeader) / kPacketSize : 0;
}
}  // namespace

TsCapture::TsCapture()
    : mUdp([this](const UdpCapture::Datagram& d) { received(d); }), mSeam(SendSeam::kForward) {
  mSeam.setObserver([this](const SendSeam::Call& call) { sent(call); });
}

TsCapture::~TsCapture() {
  // A held call must end before the seam can go.
  resume();
}

android::String8 TsCapture::sinkIp() const { return android::String8("127.0.0.1"); }

uint16_t TsCapture::rtpPort() const { return mUdp.port(); }

uint16_t TsCapture::rtcpPort() const { return mRtcp.port(); }

void TsCapture::received(const UdpCapture::Datagram& datagram) {
  std::lock_guard<std::mutex> l(mLock);
  mReceivedDatagrams++;
  mReceivedPackets += tsPacketsIn(datagram.bytes.size());
  mChanged.notify_all();
}

void TsCapture::sent(const SendSeam::Call& call) {
  std::unique_lock<std::mutex> l(mLock);
  bool ours = false;
  size_t datagrams = 0;
  size_t packets = 0;
  for (size_t i = 0; i < call.lengths.size(); i++) {
    // The seam also reports sends to other ports; those must not enter the totals, as mUdp never
    // receives them.
    if (ntohs(call.destinations[i].sin_port) != mUdp.port()) continue;
    ours = true;
    // A batch may be sent only in part: with three lengths and a result of 2, the third is not
    // counted. A negative result counts none, yet the call still adds to mBatches because ours is
    // already set.
    if (int(i) >= call.result) continue;
    datagrams++;
    packets += tsPacketsIn(call.lengths[i]);
  }
  if (!ours) return;
  mSentDatagrams += datagrams;
  mSentPackets += packets;
  mBatches++;
  mChanged.notify_all();
  // Zero means no hold. The total can jump past the mark, so it is compared with >=: a hold at 10
  // with single datagrams of 7 packets stops at 14.
  if (mHoldAt != 0 && mSentPackets >= mHoldAt) {
    // Bounded, so a lost datagram fails the test instead of hanging it.
    mChanged.wait_for(l, std::chrono::seconds(10),
                      [&] { return mReceivedDatagrams >= mSentDatagrams || mHoldAt == 0; });
    // Set only after the wait above, so a test woken by waitHeld normally finds everything sent so
    // far already received.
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

std::vector<UdpCapture::Datagram> TsCapture::datagrams() const {
  // A timeout is not reported here; the caller then gets what has arrived.
  waitForSent();
  return mUdp.datagrams();
}

RtpReport TsCapture::rtpReport() const {
  std::vector<UdpCapture::Datagram> all = datagrams();
  std::vector<std::vector<uint8_t>> datagrams;
  datagrams.reserve(all.size());
  for (UdpCapture::Datagram& d : all) datagrams.push_back(std::move(d.bytes));
  return readRtpStream(datagrams);
}

std::vector<uint8_t> TsCapture::bytes() const { return rtpReport().ts; }

TsReport TsCapture::report() const {
  RtpReport rtp = rtpReport();
  TsReport report = readTransportStream(rtp.ts);
  for (const RtpFault& f : rtp.faults) {
    // Turns an RTP packet number into the index of its first TS packet, so both kinds of fault use
    // one scale. A number beyond the list is placed at 0.
    const size_t packet = f.packet < rtp.packets.size() ? rtp.packets[f.packet].firstTsPacket : 0;
    report.faults.push_back({packet, "RTP packet " + std::to_string(f.packet) + ": " + f.what});
  }
  if (mUdp.drops() != 0) {
    report.faults.push_back(
        {0, "the capture's socket dropped " + std::to_string(mUdp.drops()) + " datagrams"});
  }
  return report;
}

size_t TsCapture::packets() const {
  // Must come before the lock, because waitForSent takes the same non-recursive mutex.
  waitForSent();
  std::lock_guard<std::mutex> l(mLock);
  return mReceivedPackets;
}

size_t TsCapture::batches() const {
  std::lock_guard<std::mutex> l(mLock);
  return mBatches;
}

bool TsCapture::waitForPackets(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, timeout, [&] { return mReceivedPackets >= count; });
}

bool TsCapture::waitForSent(std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> l(mLock);
  return mChanged.wait_for(l, timeout, [&] { return mReceivedDatagrams >= mSentDatagrams; });
}

void TsCapture::clear() {
  waitForSent();
  std::lock_guard<std::mutex> l(mLock);
  mUdp.clear();
  // The packet counts restart, so a later holdAt counts from here. The datagram totals run on, as
  // they are only compared with each other.
  mReceivedPackets = 0;
  mSentPackets = 0;
  mBatches = 0;
}

bool TsCapture::writeFiles(const std::string& pcapPath, const std::string& tsPath) const {
  std::vector<uint8_t> ts = bytes();
  std::ofstream out(tsPath, std::ios::binary);
  out.write(reinterpret_cast<const char*>(ts.data()), std::streamsize(ts.size()));
  out.close();
  // The stream is tested after close, so a failed open, write or final flush also makes the result
  // false.
  return UdpCapture::writePcap(pcapPath, {&mUdp, &mRtcp}) && bool(out);
}

}  // namespace qast_test
