#ifndef QAST_TESTS_SUPPORT_RTPREADER_H
#define QAST_TESTS_SUPPORT_RTPREADER_H

// A reader of RTP packets that carry an MPEG-2 transport stream, written
// from RFC 3550 (the fixed header) and RFCs 2250 and 3551 (payload type 33,
// a whole number of 188-byte TS packets, a 90 kHz clock). It shares no code
// with the sender under test and never asserts: it returns what it found and
// a list of what breaks the format or the stream's continuity.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

struct RtpFault {
  size_t packet;  // index of the RTP packet where it was found
  std::string what;
};

struct RtpPacketRecord {
  size_t index;
  size_t size;  // the whole datagram
  uint8_t version;
  bool padding;
  bool extension;
  uint8_t csrcCount;
  bool marker;
  uint8_t payloadType;
  uint16_t sequence;
  uint32_t timestamp;
  uint32_t ssrc;       // read big-endian, as the RFC has it
  size_t tsPackets;    // 188-byte packets of the payload
  size_t firstTsPacket;  // index of its first TS packet in the whole stream
};

struct RtpReport {
  std::vector<RtpPacketRecord> packets;
  std::vector<RtpFault> faults;
  // RTP packets with fewer than 7 TS packets, by index.
  std::vector<size_t> shortPackets;
  // The TS packets of every well-formed payload, in order.
  std::vector<uint8_t> ts;

  std::string faultText() const;
};

RtpReport readRtpStream(const std::vector<std::vector<uint8_t>>& datagrams);

}  // namespace qast_test

#endif
