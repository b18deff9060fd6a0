/*
 * Checks a stream of RTP datagrams that should carry MPEG-TS and pulls out their payloads. The
 * stream reader takes one datagram at a time and compares its header with the previous one, so
 * datagrams must be passed in order of arrival. The function for a whole capture runs them through
 * one reader, joins the usable payloads and records where each packet's TS data starts.
 */
#include "support/streamcheck/RtpReader.h"

#include <stdint.h>

#include <algorithm>

namespace qast_test {

namespace {

const size_t kFixedHeader = 12;
const size_t kTsPacket = 188;
const uint8_t kMp2tPayloadType = 33;
// The sender fills a packet with at most seven TS packets.
const size_t kMaxTsPackets = 7;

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

void RtpStreamReader::fault(const std::string& what) {
  ++mFaultCount;
  // The count goes on after the kept list is full. mPackets rises at the end of a read, so here it
  // is the index of the datagram being read.
  if (mFaults.size() < mKeptFaults) mFaults.push_back({mPackets, what});
}

size_t RtpStreamReader::faultsWith(const std::string& word) const {
  // Searches the kept faults only, so the result can be lower than the number that occurred.
  return size_t(std::count_if(mFaults.begin(), mFaults.end(), [&](const RtpFault& f) {
    return f.what.find(word) != std::string::npos;
  }));
}

bool RtpStreamReader::read(const uint8_t* d, size_t size, const uint8_t** payload,
                           size_t* payloadSize) {
  bool ok = false;
  mBytes += size;
  // A datagram this short leaves mLast alone, so the next one is compared with the last full
  // header.
  if (size < kFixedHeader) {
    fault("shorter than the fixed header: " + std::to_string(size) + " bytes");
    ++mPackets;
    return false;
  }
  RtpHeaderFields h;
  h.version = d[0] >> 6;
  h.padding = (d[0] & 0x20) != 0;
  h.extension = (d[0] & 0x10) != 0;
  h.csrcCount = d[0] & 0x0F;
  h.marker = (d[1] & 0x80) != 0;
  h.payloadType = d[1] & 0x7F;
  h.sequence = uint16_t(d[2] << 8 | d[3]);
  h.timestamp = be32(&d[4]);
  h.ssrc = be32(&d[8]);

  if (h.version != 2) fault("version " + std::to_string(h.version));
  if (h.payloadType != kMp2tPayloadType) fault("payload type " + std::to_string(h.payloadType));
  // The sender never pads, extends or mixes, so any of them is a fault and
  // the payload's start is not trusted.
  if (h.padding) fault("padding bit set");
  if (h.extension) fault("extension bit set");
  if (h.csrcCount != 0) fault("CSRC count " + std::to_string(h.csrcCount));
  // The stream has no frame boundaries to mark.
  if (h.marker) fault("marker bit set");
  if (mHaveLast) {
    if (h.ssrc != mLast.ssrc) fault("SSRC changed");
    // Non-decreasing modulo 2^32: a step back reads as a huge step forward.
    if (int32_t(h.timestamp - mLast.timestamp) < 0) {
      fault("timestamp " + std::to_string(h.timestamp) + " after " +
            std::to_string(mLast.timestamp));
    }
    uint16_t expected = uint16_t(mLast.sequence + 1);
    // The 16-bit casts make the arithmetic wrap, so 0 after 65535 is a step of 0. After 10, a 14
    // gives 14 - 11 = 3 missing packets, while a repeated 10 gives 65535 and counts as a step
    // back.
    uint16_t step = uint16_t(h.sequence - expected);
    if (step != 0) {
      // A step of more than half the space is a packet from the past.
      if (step < 0x8000) {
        mSequenceGaps += step;
        fault("sequence gap: " + std::to_string(h.sequence) + " after " +
              std::to_string(mLast.sequence));
      } else {
        fault("sequence back: " + std::to_string(h.sequence) + " after " +
              std::to_string(mLast.sequence));
      }
    }
  }
  size_t bytes = size - kFixedHeader;
  // Accepts 1 to 7 whole TS packets, so at most 1316 bytes. The output pointers are set only when
  // read returns true, and they point into the caller's datagram.
  if (bytes == 0 || bytes % kTsPacket != 0 || bytes / kTsPacket > kMaxTsPackets) {
    fault("payload of " + std::to_string(bytes) + " bytes");
  } else if (!h.padding && !h.extension && h.csrcCount == 0) {
    *payload = d + kFixedHeader;
    *payloadSize = bytes;
    ok = true;
  }
  // The reference moves on for faulty packets too, late ones included: after 10 and then 8, the
  // next expected number is 9.
  mLast = h;
  mHaveLast = true;
  ++mPackets;
  return ok;
}

RtpReport readRtpStream(const std::vector<std::vector<uint8_t>>& datagrams) {
  RtpReport report;
  // The limit of SIZE_MAX keeps all the faults for the report.
  RtpStreamReader reader(SIZE_MAX);
  size_t tsIndex = 0;
  for (size_t i = 0; i < datagrams.size(); i++) {
    const std::vector<uint8_t>& d = datagrams[i];
    const uint8_t* payload = nullptr;
    size_t payloadSize = 0;
    bool whole = reader.read(d.data(), d.size(), &payload, &payloadSize);
    // The reader has no header for such a datagram, and last() would still give the earlier one.
    // The index i goes on counting, so r.index can differ from the record's place in the list.
    if (d.size() < kFixedHeader) continue;
    const RtpHeaderFields& h = reader.last();
    RtpPacketRecord r;
    r.index = i;
    r.size = d.size();
    r.version = h.version;
    r.padding = h.padding;
    r.extension = h.extension;
    r.csrcCount = h.csrcCount;
    r.marker = h.marker;
    r.payloadType = h.payloadType;
    r.sequence = h.sequence;
    r.timestamp = h.timestamp;
    r.ssrc = h.ssrc;
    // Position in the joined TS data, counted in TS packets. Payloads of 7 and 3 start at 0 and 7,
    // and the next starts at 10; an unusable payload adds nothing and doesn't move it.
    r.firstTsPacket = tsIndex;
    r.tsPackets = whole ? payloadSize / kTsPacket : 0;
    if (whole) {
      report.ts.insert(report.ts.end(), payload, payload + payloadSize);
      tsIndex += r.tsPackets;
      if (r.tsPackets < kMaxTsPackets) report.shortPackets.push_back(i);
    }
    report.packets.push_back(r);
  }
  report.faults = reader.faults();
  return report;
}

}  // namespace qast_test
