#ifndef QAST_SUPPORT_STREAMCHECK_TSREADER_H
#define QAST_SUPPORT_STREAMCHECK_TSREADER_H

// A reader of MPEG-2 transport streams written from ISO/IEC 13818-1 alone,
// sharing no code with the writer under test. It never asserts: it returns
// what it found and a list of what breaks the standard.

#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace qast_test {

struct TsFault {
  size_t packet;  // index of the TS packet where it was found
  std::string what;
};

struct TsPacketInfo {
  size_t index;
  uint16_t pid;
  bool unitStart;
  bool priority;
  uint8_t adaptationFieldControl;  // 1 payload, 2 adaptation field, 3 both
  uint8_t continuityCounter;
  int adaptationFieldLength;  // -1 without an adaptation field
  bool hasFlagsByte;
  uint8_t adaptationFlags;    // 0 without a flags byte
  int stuffingBytes;          // 0xFF bytes at the end of the adaptation field
  size_t payloadSize;
};

struct TsDescriptor {
  uint8_t tag;
  std::vector<uint8_t> data;
};

struct TsPat {
  size_t packet;
  uint16_t sectionLength;
  uint16_t transportStreamId;
  uint8_t version;
  bool currentNext;
  std::map<uint16_t, uint16_t> programs;  // program_number -> PID
  bool crcValid;
};

struct TsPmtStream {
  uint8_t streamType;
  uint16_t pid;
  std::vector<uint8_t> esInfo;  // the raw descriptor loop
  std::vector<TsDescriptor> descriptors;
};

struct TsPmt {
  size_t packet;
  uint16_t pid;
  uint16_t sectionLength;
  uint16_t programNumber;
  uint8_t version;
  bool currentNext;
  uint16_t pcrPid;
  std::vector<TsDescriptor> programInfo;
  std::vector<TsPmtStream> streams;
  bool crcValid;
};

struct TsPcr {
  size_t packet;
  uint16_t pid;
  uint64_t base;       // 90 kHz, 33 bits
  uint16_t extension;  // 27 MHz remainder, below 300
  int64_t tag;         // the caller's tag of the feed that completed the packet
  uint64_t value27MHz() const { return base * 300 + extension; }
};

struct TsPes {
  uint16_t pid;
  size_t firstPacket;
  size_t lastPacket;
  size_t packetCount;
  uint8_t streamId;
  uint16_t packetLength;  // PES_packet_length as written
  uint8_t flags1;         // the byte after PES_packet_length
  uint8_t flags2;         // the PTS_DTS_flags byte
  uint8_t headerDataLength;
  bool hasPts;
  uint64_t pts;
  bool hasDts;
  uint64_t dts;
  std::vector<uint8_t> payload;
  // PTS minus the base of the last PCR before the first packet, in 90 kHz
  // units; only with a PTS and a PCR before it.
  bool hasMargin;
  int64_t ptsMinusPcr;
  // The caller's tags of the feeds that completed its first and last packet.
  int64_t firstTag;
  int64_t lastTag;
};

struct TsReport {
  std::vector<TsPacketInfo> packets;  // every packet but the null packets
  size_t nullPackets = 0;
  size_t packetCount = 0;  // every whole packet read, null packets included
  std::map<uint16_t, size_t> packetsPerPid;  // null packets included
  // PES packets begun (payload_unit_start with a start code prefix), per PID.
  std::map<uint16_t, size_t> pesStarts;
  std::vector<TsPat> pats;
  std::vector<TsPmt> pmts;
  std::vector<TsPcr> pcrs;
  std::vector<TsPes> pes;  // in the order in which they ended
  std::vector<TsFault> faults;
  // Every table and fault read, kept or not.
  size_t patCount = 0;
  size_t pmtCount = 0;
  size_t faultCount = 0;
  // Between two PCRs of one PID, in 27 MHz units, in stream order.
  std::vector<int64_t> pcrGaps;

  // The PES packets of one PID in stream order.
  std::vector<const TsPes*> pesOf(uint16_t pid) const;
  // The faults whose text contains the word, with their packets.
  size_t faultsWith(const std::string& word) const;
  std::string faultText() const;
};

TsReport readTransportStream(const uint8_t* data, size_t size);
TsReport readTransportStream(const std::vector<uint8_t>& bytes);

struct TsReaderOptions {
  // Off, the report keeps no TsPacketInfo and no PES payload, so a long
  // stream can be read in bounded memory.
  bool keepPackets = true;
  bool keepPayloads = true;
  // Off, the report keeps no PES, PCR or PCR gap records, a PAT or PMT only
  // when it differs from the last one kept on its PID (at most kKeptTables
  // of each), and at most keptFaults faults: a stream of any length is read
  // in bounded memory, and the callbacks see every record as it is read.
  bool keepRecords = true;
  size_t keptFaults = 100;
  static const size_t kKeptTables = 64;
  // Called from feed or finish, when a PES packet ends, a PCR is read and a
  // fault is found, whatever is kept.
  std::function<void(const TsPes&)> onPes;
  std::function<void(const TsPcr&)> onPcr;
  std::function<void(const TsFault&)> onFault;
};

class TsReaderState;

// Reads a stream as it arrives; readTransportStream is one feed and finish.
class TsStreamReader {
 public:
  explicit TsStreamReader(const TsReaderOptions& options = TsReaderOptions());
  ~TsStreamReader();
  TsStreamReader(const TsStreamReader&) = delete;
  TsStreamReader& operator=(const TsStreamReader&) = delete;

  // Any number of bytes; a packet cut by the end of one feed is completed by
  // the next. The tag (an arrival time, say) goes into the records of the
  // packets this feed completes.
  void feed(const uint8_t* data, size_t size, int64_t tag = 0);
  // What was read so far, PES packets still open left out.
  const TsReport& report() const;
  // Ends the stream: closes the open PES packets and notes trailing bytes.
  TsReport finish();

 private:
  TsReaderState* const mState;
  std::vector<uint8_t> mPartial;
};

// The CRC_32 of the sections, shifted through the generator polynomial one
// bit at a time (Annex A); over a section with its CRC field it gives 0.
uint32_t sectionCrc32(const uint8_t* data, size_t size);

}  // namespace qast_test

#endif
