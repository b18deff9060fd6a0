#ifndef QAST_TESTS_SUPPORT_RTPSTREAMREADER_H
#define QAST_TESTS_SUPPORT_RTPSTREAMREADER_H

// A reader of RTP packets that carry an MPEG-2 transport stream, fed one
// datagram at a time as they arrive, written from RFC 3550 (the fixed
// header) and RFCs 2250 and 3551 (payload type 33, a whole number of
// 188-byte TS packets, a 90 kHz clock), with the sender's own limit of seven
// TS packets per RTP packet. It shares no code with the sender and never asserts:
// it counts what it found and lists what breaks the format or the stream's
// continuity.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

struct RtpStreamFault {
  size_t packet;  // index of the datagram where it was found
  std::string what;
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
  // Faults beyond this many are counted but not kept.
  static const size_t kKeptFaults = 100;

  // Reads one datagram. True when its payload is one to seven whole TS
  // packets, which then start at *payload and span *payloadSize bytes.
  bool read(const uint8_t* data, size_t size, const uint8_t** payload, size_t* payloadSize);

  size_t packets() const { return mPackets; }
  uint64_t bytes() const { return mBytes; }
  // Packets missing between consecutive sequence numbers.
  uint64_t sequenceGaps() const { return mSequenceGaps; }
  size_t faultCount() const { return mFaultCount; }
  const std::vector<RtpStreamFault>& faults() const { return mFaults; }
  // The faults whose text contains the word.
  size_t faultsWith(const std::string& word) const;
  const RtpHeaderFields& last() const { return mLast; }

 private:
  void fault(const std::string& what);

  size_t mPackets = 0;
  uint64_t mBytes = 0;
  uint64_t mSequenceGaps = 0;
  size_t mFaultCount = 0;
  std::vector<RtpStreamFault> mFaults;
  bool mHaveLast = false;
  RtpHeaderFields mLast;
};

}  // namespace qast_test

#endif
