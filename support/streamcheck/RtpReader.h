#ifndef QAST_SUPPORT_STREAMCHECK_RTPREADER_H
#define QAST_SUPPORT_STREAMCHECK_RTPREADER_H

// A reader of RTP packets that carry an MPEG-2 transport stream, written
// from RFC 3550 (the fixed header) and RFCs 2250 and 3551 (payload type 33,
// a whole number of 188-byte TS packets, a 90 kHz clock), with the sender's
// own limit of seven TS packets per RTP packet. It shares no code with the
// sender under test and never asserts: it returns what it found and a list
// of what breaks the format or the stream's continuity. RtpStreamReader
// takes one datagram at a time, as they arrive.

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

struct RtpHeaderFields {
  uint8_t version = 0;
  bool padding = false;
  bool extension = false;
  uint8_t csrcCount = 0;
  bool marker = false;
  uint8_t payloadType = 0;
  uint16_t sequence = 0;
  uint32_t timestamp = 0;
  // The four bytes in the order they arrived; only their constancy matters.
  uint32_t ssrc = 0;
};

class RtpStreamReader {
 public:
  // Faults beyond keptFaults are counted but not kept, so a long stream
  // is read in bounded memory.
  explicit RtpStreamReader(size_t keptFaults = 100) : mKeptFaults(keptFaults) {}

  // Reads one datagram. True when its payload is one to seven whole TS
  // packets, which then start at *payload and span *payloadSize bytes.
  bool read(const uint8_t* data, size_t size, const uint8_t** payload, size_t* payloadSize);

  size_t packets() const { return mPackets; }
  uint64_t bytes() const { return mBytes; }
  // Packets missing between consecutive sequence numbers.
  uint64_t sequenceGaps() const { return mSequenceGaps; }
  size_t faultCount() const { return mFaultCount; }
  const std::vector<RtpFault>& faults() const { return mFaults; }
  // The faults whose text contains the word.
  size_t faultsWith(const std::string& word) const;
  const RtpHeaderFields& last() const { return mLast; }

 private:
  void fault(const std::string& what);

  const size_t mKeptFaults;
  size_t mPackets = 0;
  uint64_t mBytes = 0;
  uint64_t mSequenceGaps = 0;
  size_t mFaultCount = 0;
  std::vector<RtpFault> mFaults;
  bool mHaveLast = false;
  RtpHeaderFields mLast;
};

// Reads every datagram with one RtpStreamReader, keeping each fault.
RtpReport readRtpStream(const std::vector<std::vector<uint8_t>>& datagrams);

}  // namespace qast_test

#endif
