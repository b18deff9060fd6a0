#include "tests/support/RtpReader.h"

namespace qast_test {

namespace {

const size_t kFixedHeader = 12;
const size_t kTsPacket = 188;
const size_t kMaxTsPackets = 7;
const uint8_t kMp2tPayloadType = 33;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::string RtpReport::faultText() const {
  std::string text;
  for (const RtpFault& f : faults) {
    text += "RTP packet " + std::to_string(f.packet) + ": " + f.what + "\n";
  }
  return text;
}

RtpReport readRtpStream(const std::vector<std::vector<uint8_t>>& datagrams) {
  RtpReport report;
  bool havePrevious = false;
  RtpPacketRecord previous = {};
  size_t tsIndex = 0;
  for (size_t i = 0; i < datagrams.size(); i++) {
    const std::vector<uint8_t>& d = datagrams[i];
    auto fault = [&](const std::string& what) { report.faults.push_back({i, what}); };
    if (d.size() < kFixedHeader) {
      fault("shorter than the fixed header: " + std::to_string(d.size()) + " bytes");
      continue;
    }
    RtpPacketRecord r;
    r.index = i;
    r.size = d.size();
    r.version = d[0] >> 6;
    r.padding = (d[0] & 0x20) != 0;
    r.extension = (d[0] & 0x10) != 0;
    r.csrcCount = d[0] & 0x0F;
    r.marker = (d[1] & 0x80) != 0;
    r.payloadType = d[1] & 0x7F;
    r.sequence = uint16_t(d[2] << 8 | d[3]);
    r.timestamp = be32(&d[4]);
    r.ssrc = be32(&d[8]);
    r.firstTsPacket = tsIndex;
    r.tsPackets = 0;

    if (r.version != 2) fault("version " + std::to_string(r.version));
    if (r.padding) fault("padding bit set");
    if (r.extension) fault("extension bit set");
    if (r.csrcCount != 0) fault("CSRC count " + std::to_string(r.csrcCount));
    if (r.marker) fault("marker bit set");
    if (r.payloadType != kMp2tPayloadType) fault("payload type " + std::to_string(r.payloadType));

    const size_t payload = d.size() - kFixedHeader;
    if (payload == 0 || payload % kTsPacket != 0 || payload / kTsPacket > kMaxTsPackets) {
      fault("payload of " + std::to_string(payload) + " bytes");
    } else {
      r.tsPackets = payload / kTsPacket;
      report.ts.insert(report.ts.end(), d.begin() + kFixedHeader, d.end());
      tsIndex += r.tsPackets;
      if (r.tsPackets < kMaxTsPackets) report.shortPackets.push_back(i);
    }

    if (havePrevious) {
      const uint16_t expected = uint16_t(previous.sequence + 1);
      if (r.sequence != expected) {
        fault("sequence " + std::to_string(r.sequence) + " after " +
              std::to_string(previous.sequence));
      }
      if (r.ssrc != previous.ssrc) fault("SSRC changed");
      // Non-decreasing modulo 2^32: a step back reads as a huge step forward.
      if (int32_t(r.timestamp - previous.timestamp) < 0) {
        fault("timestamp " + std::to_string(r.timestamp) + " after " +
              std::to_string(previous.timestamp));
      }
    }
    report.packets.push_back(r);
    previous = r;
    havePrevious = true;
  }
  return report;
}

}  // namespace qast_test
