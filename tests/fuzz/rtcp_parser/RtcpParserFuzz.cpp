// Any host can send to the local RTCP port: any bytes at all must parse
// without a read past the datagram, and what a datagram yields must fit in it.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include <looper/ABuffer.h>
#include <utils/List.h>
#include <utils/Log.h>
#include <utils/String8.h>
#include <utils/testing/LogLevel.h>

#include "media/Rtcp.h"

using android::ABuffer;
using android::List;
using android::sp;
using norla::qast::Rtcp;
using norla::qast::RtcpBye;
using norla::qast::RtcpPacket;
using norla::qast::RtcpRR;
using norla::qast::RtcpSdes;

namespace {

Rtcp* instance() {
  // Constructed once and never started: nothing is opened.
  static sp<Rtcp> rtcp = [] {
    android::testing::setLogThreshold(android::ANDROID_LOG_ERROR + 1);
    return sp<Rtcp>(new Rtcp(android::wp<Rtcp::IRtcpListener>(), android::String8("127.0.0.1"),
                             0, 0));
  }();
  return rtcp.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Exactly the datagram's size on the heap, so any over-read is seen.
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
  if (size > 0) memcpy(bytes.get(), data, size);
  sp<ABuffer> buffer = new ABuffer(bytes.get(), size);
  List<sp<RtcpPacket>> packets;
  const android::status_t err = instance()->parse(buffer, packets);
  if (err != android::OK) {
    if (!packets.empty()) __builtin_trap();
    return 0;
  }
  size_t text = 0;
  for (const sp<RtcpPacket>& p : packets) {
    switch (p->type) {
      case 201:
        if (static_cast<RtcpRR*>(p.get())->reports.size() > 31) __builtin_trap();
        break;
      case 202:
        for (const auto& chunk : static_cast<RtcpSdes*>(p.get())->chunks) {
          for (const auto& item : chunk.items) text += item.text.length();
        }
        break;
      case 203:
        text += static_cast<RtcpBye*>(p.get())->reason.length();
        break;
      default:
        __builtin_trap();
    }
  }
  if (text > 0 && text >= size) __builtin_trap();
  return 0;
}
