/*
 * Walks a datagram packet by packet, turning each into a record and each breach of the format into
 * a fault. The main loop checks the header, length and padding, then hands the body to the Walker
 * method for its type; the checks on the compound as a whole come after the loop. A bad header
 * ends the walk, as the next packet can't be located, while a fault inside a body ends just that
 * body. The report's own queries work on the finished lists.
 */
#include "support/streamcheck/RtcpReader.h"

#include <stdio.h>

namespace qast_test {

namespace {

const uint8_t kSR = 200;
const uint8_t kRR = 201;
const uint8_t kSDES = 202;
const uint8_t kBYE = 203;
const uint8_t kAPP = 204;
const uint8_t kCNAME = 1;

uint32_t be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

SsrcOctets octetsAt(const uint8_t* p) { return {p[0], p[1], p[2], p[3]}; }

std::string kindName(RtcpFaultKind kind) {
  switch (kind) {
    case RtcpFaultKind::kHeaderLength: return "header length";
    case RtcpFaultKind::kVersion: return "version";
    case RtcpFaultKind::kPadding: return "padding";
    case RtcpFaultKind::kLengthOverrun: return "length overrun";
    case RtcpFaultKind::kCountOverrun: return "count overrun";
    case RtcpFaultKind::kItemOverrun: return "item overrun";
    case RtcpFaultKind::kUnterminatedChunk: return "unterminated SDES chunk";
    case RtcpFaultKind::kMissingCname: return "missing CNAME";
    case RtcpFaultKind::kFirstNotReport: return "first packet not SR or RR";
  }
  return "?";
}

// Decodes bodies into the record it is given and adds faults to the shared report, which must
// outlive it. The sizes its methods take exclude the header and any valid padding.
class Walker {
 public:
  explicit Walker(RtcpDatagramReport* report) : mReport(report) {}

  void fault(RtcpFaultKind kind, const std::string& detail) {
    // The packet being read is pushed after its body is decoded, so the current list size is its
    // index.
    mReport->faults.push_back(
        {mReport->packets.size(), kind, kindName(kind) + (detail.empty() ? "" : ": " + detail)});
  }

  // Report blocks from at to the end of the body (the SR's and the RR's).
  void reportBlocks(RtcpPacketRecord& p, const uint8_t* body, size_t size, size_t at) {
    for (uint8_t i = 0; i < p.count; i++) {
      // The subtraction can't wrap: the caller has checked that the fixed part fits, and at moves
      // on by 24 only when 24 octets were there. With a count of 2 and a 28-octet body, the first
      // block takes at from 4 to 28, nothing is left, and the fault says there was room for 1.
      // Blocks already read stay in the record.
      if (size - at < 24) {
        fault(RtcpFaultKind::kCountOverrun, std::to_string(p.count) + " report blocks, room for " +
                                                std::to_string(i));
        return;
      }
      const uint8_t* b = body + at;
      RtcpReportBlockRecord r;
      r.ssrcOctets = octetsAt(b);
      r.ssrc = be32(b);
      r.fractionLost = b[4];
      r.cumulativeLost = be32(b + 4) & 0xFFFFFF;
      r.extendedHighestSequence = be32(b + 8);
      r.jitter = be32(b + 12);
      r.lastSr = be32(b + 16);
      r.delaySinceLastSr = be32(b + 20);
      p.reports.push_back(r);
      at += 24;
    }
  }

  void senderOrReceiver(RtcpPacketRecord& p, const uint8_t* body, size_t size) {
    // An SR has 20 octets of sender info after the 4-octet SSRC; an RR goes straight to its
    // blocks.
    const size_t fixed = p.type == kSR ? 24 : 4;
    if (size < fixed) {
      fault(RtcpFaultKind::kCountOverrun, "no room for the sender's fields");
      return;
    }
    p.ssrcOctets = octetsAt(body);
    p.ssrc = be32(body);
    if (p.type == kSR) {
      p.ntpSeconds = be32(body + 4);
      p.ntpFraction = be32(body + 8);
      p.rtpTimestamp = be32(body + 12);
      p.packetCount = be32(body + 16);
      p.octetCount = be32(body + 20);
    }
    reportBlocks(p, body, size, fixed);
  }

  void sourceDescription(RtcpPacketRecord& p, const uint8_t* body, size_t size) {
    size_t at = 0;
    for (uint8_t i = 0; i < p.count; i++) {
      if (size - at < 4) {
        fault(RtcpFaultKind::kCountOverrun,
              std::to_string(p.count) + " chunks, room for " + std::to_string(i));
        return;
      }
      RtcpSdesChunkRecord chunk;
      chunk.ssrcOctets = octetsAt(body + at);
      chunk.ssrc = be32(body + at);
      at += 4;
      bool ended = false;
      while (at < size) {
        const uint8_t type = body[at];
        if (type == 0) {
          ended = true;
          at++;
          break;
        }
        // The order matters: the first test makes sure the length octet exists before the second
        // reads it, and keeps the second subtraction from wrapping. An item claiming 20 octets at
        // offset 4 of an 8-octet body has 2 left for its text, so it is a fault.
        if (size - at < 2 || size - at - 2 < body[at + 1]) {
          // Stores the partial chunk so that items read before the bad one are kept.
          p.chunks.push_back(chunk);
          fault(RtcpFaultKind::kItemOverrun, "an item of type " + std::to_string(type));
          return;
        }
        RtcpSdesItemRecord item;
        item.type = type;
        item.text.assign(reinterpret_cast<const char*>(body + at + 2), body[at + 1]);
        chunk.items.push_back(item);
        at += 2 + size_t(body[at + 1]);
      }
      p.chunks.push_back(chunk);
      // Also reached when the body stops right after the SSRC, with no item at all.
      if (!ended) {
        fault(RtcpFaultKind::kUnterminatedChunk, "chunk " + std::to_string(i));
        return;
      }
      // Null octets up to the next 32-bit boundary end the chunk.
      while (at % 4 != 0 && at < size) at++;
    }
  }

  void goodbye(RtcpPacketRecord& p, const uint8_t* body, size_t size) {
    size_t at = 0;
    for (uint8_t i = 0; i < p.count; i++) {
      if (size - at < 4) {
        fault(RtcpFaultKind::kCountOverrun,
              std::to_string(p.count) + " SSRCs, room for " + std::to_string(i));
        return;
      }
      p.byeSsrcs.push_back(be32(body + at));
      // The first SSRC listed also stands as the packet's own; with a count of 0 both fields stay
      // zero.
      if (i == 0) {
        p.ssrcOctets = octetsAt(body + at);
        p.ssrc = be32(body + at);
      }
      at += 4;
    }
    // Octets left after the SSRCs mean there is a reason, even one of length 0. The length octet
    // is stepped over before the check, so a length of 10 at offset 4 of an 8-octet body is
    // compared with the 3 octets behind it.
    if (at < size) {
      const size_t length = body[at++];
      if (size - at < length) {
        fault(RtcpFaultKind::kItemOverrun, "a reason of " + std::to_string(length) + " octets");
        return;
      }
      p.hasReason = true;
      p.reason.assign(reinterpret_cast<const char*>(body + at), length);
    }
  }

  void application(RtcpPacketRecord& p, const uint8_t* body, size_t size) {
    if (size < 8) {
      fault(RtcpFaultKind::kCountOverrun, "no room for the SSRC and the name");
      return;
    }
    p.ssrcOctets = octetsAt(body);
    p.ssrc = be32(body);
    p.appName.assign(reinterpret_cast<const char*>(body + 4), 4);
    p.appData.assign(body + 8, body + size);
  }

 private:
  RtcpDatagramReport* mReport;
};

}  // namespace

bool RtcpDatagramReport::malformed() const {
  for (const RtcpReaderFault& f : faults) {
    if (f.kind != RtcpFaultKind::kMissingCname && f.kind != RtcpFaultKind::kFirstNotReport) {
      return true;
    }
  }
  return false;
}

bool RtcpDatagramReport::has(RtcpFaultKind kind) const {
  for (const RtcpReaderFault& f : faults) {
    if (f.kind == kind) return true;
  }
  return false;
}

std::string RtcpDatagramReport::faultText() const {
  std::string out;
  for (const RtcpReaderFault& f : faults) {
    if (!out.empty()) out += "; ";
    out += "packet " + std::to_string(f.packet) + ": " + f.what;
  }
  return out;
}

// The pointer leads into the report's own packet list, so it holds only while the report lives and
// that list is unchanged.
const RtcpPacketRecord* RtcpDatagramReport::first(uint8_t type) const {
  for (const RtcpPacketRecord& p : packets) {
    if (p.type == type) return &p;
  }
  return nullptr;
}

std::string RtcpDatagramReport::cname() const {
  for (const RtcpPacketRecord& p : packets) {
    for (const RtcpSdesChunkRecord& c : p.chunks) {
      for (const RtcpSdesItemRecord& item : c.items) {
        if (item.type == kCNAME) return item.text;
      }
    }
  }
  return "";
}

RtcpDatagramReport readRtcpDatagram(const uint8_t* data, size_t size) {
  RtcpDatagramReport report;
  Walker walker(&report);
  size_t at = 0;
  bool cname = false;
  while (at < size) {
    if (size - at < 4) {
      walker.fault(RtcpFaultKind::kHeaderLength, std::to_string(size - at) + " octets left");
      break;
    }
    const uint8_t* h = data + at;
    RtcpPacketRecord p;
    p.offset = at;
    p.version = h[0] >> 6;
    p.padding = (h[0] & 0x20) != 0;
    p.count = h[0] & 0x1F;
    p.type = h[1];
    p.length = uint16_t(h[2] << 8 | h[3]);
    // At least 4, so the walk moves forward with each packet and the body size taken from it can't
    // wrap. A length field of 6 gives 28 octets.
    p.size = (size_t(p.length) + 1) * 4;
    if (p.version != 2) {
      walker.fault(RtcpFaultKind::kVersion, "version " + std::to_string(p.version));
      break;
    }
    if (p.size > size - at) {
      walker.fault(RtcpFaultKind::kLengthOverrun, std::to_string(p.size) + " octets, " +
                                                      std::to_string(size - at) + " left");
      break;
    }
    size_t bodySize = p.size - 4;
    if (p.padding) {
      // Only the last packet of a compound may be padded, and its last octet
      // counts the padding, itself included.
      p.paddingCount = h[p.size - 1];
      // A padding fault doesn't end the walk; the body is then decoded at its full size, padding
      // octets included.
      if (at + p.size != size) {
        walker.fault(RtcpFaultKind::kPadding, "on a packet that is not the last");
      } else if (p.paddingCount == 0 || p.paddingCount > bodySize) {
        walker.fault(RtcpFaultKind::kPadding, "count " + std::to_string(p.paddingCount) +
                                                  " in a body of " + std::to_string(bodySize));
      } else {
        // A BYE with one SSRC and 4 octets of padding has a body of 8, of which 4 remain to
        // decode.
        bodySize -= p.paddingCount;
      }
    }
    const uint8_t* body = h + 4;
    switch (p.type) {
      case kSR:
      case kRR: walker.senderOrReceiver(p, body, bodySize); break;
      case kSDES: walker.sourceDescription(p, body, bodySize); break;
      case kBYE: walker.goodbye(p, body, bodySize); break;
      case kAPP: walker.application(p, body, bodySize); break;
      // Other types are recorded with their header fields alone.
      default: break;
    }
    for (const RtcpSdesChunkRecord& c : p.chunks) {
      // Gathered over the whole datagram, since the CNAME may stand in any of its packets.
      for (const RtcpSdesItemRecord& item : c.items) cname = cname || item.type == kCNAME;
    }
    report.packets.push_back(p);
    // The length was checked against the datagram above, so the next packet can be found even when
    // this body had faults.
    at += p.size;
  }
  // Looks at recorded packets only. An empty datagram passes this test and gets the missing CNAME
  // fault alone.
  if (!report.packets.empty() && report.packets[0].type != kSR && report.packets[0].type != kRR) {
    report.faults.push_back({0, RtcpFaultKind::kFirstNotReport, kindName(RtcpFaultKind::kFirstNotReport)});
  }
  if (!cname) {
    report.faults.push_back(
        {0, RtcpFaultKind::kMissingCname, kindName(RtcpFaultKind::kMissingCname)});
  }
  return report;
}

uint64_t ntpToMicroseconds(uint32_t seconds, uint32_t fraction) {
  // Adding 2^31, half of the divisor 2^32, before the shift rounds to nearest. A fraction of
  // 0x80000000 gives 500000, and 0xFFFFFFFF rounds up to 1000000, a full second. The product stays
  // below 2^52, so 64 bits hold it.
  return uint64_t(seconds) * 1000000 + ((uint64_t(fraction) * 1000000 + (1ULL << 31)) >> 32);
}

}  // namespace qast_test
