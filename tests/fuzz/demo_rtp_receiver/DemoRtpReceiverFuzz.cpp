// The demo's receiver fed record by record, as its thread feeds it: RTP and
// RTCP datagrams and the sink's PLAY and PAUSE, then its figures and
// violations read as the closing line reads them.
//
// Input: records of one kind byte (low two bits: 0 RTP, 1 RTCP, 2 PLAY,
// 3 PAUSE; the rest, times 10 ms, the time since the previous record), and
// for RTP and RTCP a two-byte big-endian length and that many bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/qast_demo/SinkReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qast_demo::SinkReceiver receiver;
  int64_t now = 0;
  size_t at = 0;
  while (at < size) {
    const uint8_t kind = data[at] & 3;
    now += int64_t(data[at] >> 2) * 10000000;
    ++at;
    if (kind == 2) {
      receiver.notePlay(now);
      continue;
    }
    if (kind == 3) {
      receiver.notePause(now);
      continue;
    }
    if (at + 2 > size) break;
    size_t length = size_t(data[at]) << 8 | data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    // A copy of its own, so a read past the datagram is caught.
    std::vector<uint8_t> datagram(data + at, data + at + length);
    at += length;
    if (kind == 0) {
      receiver.onRtp(datagram.data(), datagram.size(), now);
    } else {
      receiver.onRtcp(datagram.data(), datagram.size(), now);
    }
    receiver.checkStall(now);
    receiver.checkReports(now);
  }
  receiver.noteEnding(now);
  qast_demo::ReceiverCounts c = receiver.counts();
  std::vector<std::string> violations = receiver.violations();
  if (c.lateUnits > c.timedUnits || c.maxLateMs < 0 || c.maxPcrGapMs < 0 || c.fpsWindowS < 0) {
    __builtin_trap();
  }
  if (c.tsPackets * 188 > c.rtpBytes) __builtin_trap();
  return 0;
}
