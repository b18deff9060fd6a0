#ifndef QAST_SUPPORT_STREAMCHECK_RTCPBUILDER_H
#define QAST_SUPPORT_STREAMCHECK_RTCPBUILDER_H

// Builds RTCP packets and compound datagrams as RFC 3550 lays them out, every
// field big-endian, for feeding the parser under test; and the malformed
// datagrams a peer could send. It shares no code with the system under test.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

typedef std::vector<uint8_t> Bytes;

struct RtcpBlock {
  uint32_t ssrc = 0;
  uint8_t fractionLost = 0;
  uint32_t cumulativeLost = 0;  // the low 24 bits are written
  uint32_t extendedHighestSequence = 0;
  uint32_t jitter = 0;
  uint32_t lastSr = 0;
  uint32_t delaySinceLastSr = 0;
};

struct RtcpItem {
  uint8_t type = 0;
  std::string text;
};

struct RtcpChunk {
  uint32_t ssrc = 0;
  std::vector<RtcpItem> items;
};

namespace rtcp_build {

Bytes senderReport(uint32_t ssrc, uint64_t ntpTime, uint32_t rtpTime, uint32_t packetCount,
                   uint32_t octetCount, const std::vector<RtcpBlock>& blocks = {});
Bytes receiverReport(uint32_t ssrc, const std::vector<RtcpBlock>& blocks = {});
Bytes sourceDescription(const std::vector<RtcpChunk>& chunks);
// Without a reason when hasReason is false.
Bytes goodbye(const std::vector<uint32_t>& ssrcs, bool hasReason = false,
              const std::string& reason = "");
Bytes application(uint32_t ssrc, const char (&name)[5], uint8_t subtype, const Bytes& data);
// A packet of any type with a body of words 32-bit words of zeros.
Bytes ofType(uint8_t type, uint8_t count, size_t words);
// The packet with the P bit set and the padding octets appended, the last
// one holding their number; its length field grows to match.
Bytes padded(Bytes packet, uint8_t padding);
Bytes compound(const std::vector<Bytes>& packets);

}  // namespace rtcp_build

// One datagram of the parser's table of cases: a name that says what it is
// (usable as a file name) and its octets.
struct RtcpFixture {
  std::string name;
  Bytes bytes;
};

// Every datagram of the parse table: the valid ones, then each malformed
// case (short, bad version, bad padding, length overrun, count overrun, item
// overrun, unterminated chunk).
std::vector<RtcpFixture> rtcpParseFixtures();
// The one named, or an empty datagram for an unknown name.
Bytes rtcpFixture(const std::string& name);

}  // namespace qast_test

#endif
