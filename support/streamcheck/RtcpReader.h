#ifndef QAST_SUPPORT_STREAMCHECK_RTCPREADER_H
#define QAST_SUPPORT_STREAMCHECK_RTCPREADER_H

// A reader of compound RTCP datagrams, written from RFC 3550 (sections 6.1
// and 6.4 to 6.7). It shares no code with the system under test and never
// asserts: it returns plain records of every packet it could read and a list
// of what breaks the format. Multi-octet fields are read big-endian, as the
// RFC has them; the SSRC fields are also kept as the octets that stand in
// the datagram, so a test can compare them with the RTP headers whatever
// their order.

#include <stddef.h>
#include <stdint.h>

#include <array>
#include <string>
#include <vector>

namespace qast_test {

enum class RtcpFaultKind {
  kHeaderLength,       // fewer than 4 octets left for a common header
  kVersion,            // a version other than 2
  kPadding,            // padding on a packet other than the last, or a bad count
  kLengthOverrun,      // a length field past the end of the datagram
  kCountOverrun,       // report blocks, chunks or SSRCs past the packet
  kItemOverrun,        // an SDES item or a BYE reason past the packet
  kUnterminatedChunk,  // an SDES chunk without its end octet
  kMissingCname,       // no SDES CNAME item in the compound
  kFirstNotReport,     // a compound that does not start with an SR or an RR
};

struct RtcpReaderFault {
  size_t packet;  // index of the packet where it was found
  RtcpFaultKind kind;
  std::string what;
};

typedef std::array<uint8_t, 4> SsrcOctets;

struct RtcpReportBlockRecord {
  SsrcOctets ssrcOctets{};
  uint32_t ssrc = 0;
  uint8_t fractionLost = 0;
  uint32_t cumulativeLost = 0;  // the 24-bit field as it stands
  uint32_t extendedHighestSequence = 0;
  uint32_t jitter = 0;
  uint32_t lastSr = 0;
  uint32_t delaySinceLastSr = 0;
};

struct RtcpSdesItemRecord {
  uint8_t type = 0;
  std::string text;
};

struct RtcpSdesChunkRecord {
  SsrcOctets ssrcOctets{};
  uint32_t ssrc = 0;
  std::vector<RtcpSdesItemRecord> items;
};

struct RtcpPacketRecord {
  size_t offset = 0;  // in the datagram
  size_t size = 0;    // (length + 1) * 4 octets
  uint8_t version = 0;
  bool padding = false;
  uint8_t paddingCount = 0;
  uint8_t count = 0;  // the 5-bit field
  uint8_t type = 0;
  uint16_t length = 0;  // the length field, 32-bit words less one

  // SR and RR: the sender's SSRC; SR only: the sender info.
  SsrcOctets ssrcOctets{};
  uint32_t ssrc = 0;
  uint32_t ntpSeconds = 0;
  uint32_t ntpFraction = 0;
  uint32_t rtpTimestamp = 0;
  uint32_t packetCount = 0;
  uint32_t octetCount = 0;
  std::vector<RtcpReportBlockRecord> reports;
  // SDES.
  std::vector<RtcpSdesChunkRecord> chunks;
  // BYE.
  std::vector<uint32_t> byeSsrcs;
  bool hasReason = false;
  std::string reason;
  // APP: the SSRC above, the name, and the application data.
  std::string appName;
  std::vector<uint8_t> appData;
};

struct RtcpDatagramReport {
  std::vector<RtcpPacketRecord> packets;
  std::vector<RtcpReaderFault> faults;

  // True when a fault of the format (every kind but the two compound rules,
  // a missing CNAME and a first packet other than a report) was found.
  bool malformed() const;
  bool has(RtcpFaultKind kind) const;
  std::string faultText() const;
  // The first packet of the type, or null.
  const RtcpPacketRecord* first(uint8_t type) const;
  // The text of the first CNAME item, empty when none.
  std::string cname() const;
};

// Reads one datagram; records of the packets before a fault that ends the
// walk are kept.
RtcpDatagramReport readRtcpDatagram(const uint8_t* data, size_t size);
inline RtcpDatagramReport readRtcpDatagram(const std::vector<uint8_t>& bytes) {
  return readRtcpDatagram(bytes.data(), bytes.size());
}

// The microseconds of a 64-bit NTP timestamp since the NTP era began,
// rounded to the nearest microsecond.
uint64_t ntpToMicroseconds(uint32_t seconds, uint32_t fraction);

}  // namespace qast_test

#endif
