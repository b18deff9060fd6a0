/*
 * Cuts a byte stream into 188-byte packets and checks each against the transport stream rules,
 * collecting records and faults in one report. Bytes enter through feed, which hands whole packets
 * to a shared state object; there the packet header, adaptation field and continuity counter are
 * read before the payload goes to section or PES assembly. Tables steer that choice: PID 0 yields
 * the PAT, the PAT names the PMT PIDs, and the PMTs name the PES PIDs, so a PID's payload is not
 * assembled until its table has been read. A PES packet ends when the next one starts on its PID
 * or when finish is called, so the last ones need finish.
 */
#include "support/streamcheck/TsReader.h"

#include <stdio.h>

#include <algorithm>
#include <set>

namespace qast_test {

namespace {

const size_t kPacketSize = 188;
const uint16_t kNullPid = 0x1FFF;
// A PCR counts 300 ticks of 27 MHz per step of its 33-bit base, so it wraps after 2^33 * 300 =
// 2576980377600 ticks.
const uint64_t kPcrWrap27MHz = (uint64_t(1) << 33) * 300;
const uint64_t kPtsWrap = uint64_t(1) << 33;
// The longest PES header: the fixed part, three flag bytes and 255 more.
const size_t kPesHeaderBytes = 6 + 3 + 255;

// Arguments the format does not name are ignored, so one signature serves messages with zero to
// three numbers. All are passed as unsigned, which is why callers cast wider or signed values
// first.
std::string format(const char* fmt, unsigned a = 0, unsigned b = 0, unsigned c = 0) {
  char text[160];
  snprintf(text, sizeof(text), fmt, a, b, c);
  return text;
}

// Stream ids whose PES packets have no optional header (2.4.3.7).
bool hasOptionalHeader(uint8_t streamId) {
  switch (streamId) {
    case 0xBC:  // program_stream_map
    case 0xBE:  // padding_stream
    case 0xBF:  // private_stream_2
    case 0xF0:  // ECM
    case 0xF1:  // EMM
    case 0xF2:  // DSMCC
    case 0xF8:  // H.222.1 type E
    case 0xFF:  // program_stream_directory
      return false;
    default:
      return true;
  }
}

// A 33-bit time stamp of 5 bytes: prefix, bits 32..30, marker, 29..15,
// marker, 14..0, marker. False when a marker or the prefix is wrong.
bool readTimeStamp(const uint8_t* p, uint8_t prefix, uint64_t* value) {
  *value = (uint64_t(p[0] >> 1) & 0x7) << 30 | uint64_t(p[1]) << 22 | uint64_t(p[2] >> 1) << 15 |
           uint64_t(p[3]) << 7 | uint64_t(p[4] >> 1);
  // The value is stored even when this is false, so the caller can report a bad marker and still
  // use the time. With prefix 2 a valid first byte is 0x21: 0x21 >> 4 is 2 and its lowest bit is
  // set.
  return (p[0] >> 4) == prefix && (p[0] & 1) && (p[2] & 1) && (p[4] & 1);
}

// Splits a loop of tag, length and data entries. On an overrun *ok becomes false and the
// descriptors before it are still returned; an empty loop is valid and gives none.
std::vector<TsDescriptor> readDescriptors(const uint8_t* p, size_t size, bool* ok) {
  std::vector<TsDescriptor> out;
  size_t i = 0;
  *ok = true;
  while (i < size) {
    // The first test must come first, since it proves that the length byte p[i + 1] may be read.
    // With 5 bytes left and a length of 4, 2 + 4 = 6 does not fit.
    if (i + 2 > size || i + 2 + p[i + 1] > size) {
      *ok = false;
      break;
    }
    TsDescriptor d;
    d.tag = p[i];
    d.data.assign(p + i + 2, p + i + 2 + p[i + 1]);
    out.push_back(d);
    i += 2 + p[i + 1];
  }
  return out;
}

}  // namespace

// Everything remembered between packets: the report, the assembly state per PID, and the PID sets
// learned from the tables. Packets must arrive in stream order, because continuity, table routing
// and PCR distances all depend on what came before.
class TsReaderState {
 public:
  explicit TsReaderState(const TsReaderOptions& options) : mOptions(options) {}
  void readPacket(const uint8_t* p, int64_t tag) {
    mTag = tag;
    // The index is the count before the increment, so the first packet is 0. The count also rises
    // for packets that are then rejected.
    readPacket(p, mReport.packetCount++);
  }
  const TsReport& report() const { return mReport; }
  TsReport finish(size_t trailingBytes);

 private:
  // Created on the first lookup in mPids. References into that map stay valid while other PIDs are
  // added, so readPacket can hold one through a whole packet.
  struct PidState {
    bool seen = false;
    // Means nothing until seen is true.
    uint8_t lastCc = 0;
    std::vector<uint8_t> lastPacket;
    // Section assembly.
    bool inSection = false;
    std::vector<uint8_t> section;
    // PES assembly.
    bool inPes = false;
    TsPes pes;
    // Bytes of the PES packet so far; without payloads only its header's
    // bytes are kept.
    size_t pesSize = 0;
    bool havePcr = false;
    uint64_t lastPcr = 0;
    // The last PCR base of the stream before the PES packet began.
    uint64_t pcrAtStart = 0;
  };

  // Counts the fault and calls the callback in either mode; just the stored list is limited. The
  // callback runs before the move, while the text is still there.
  void fault(size_t packet, const std::string& what) {
    TsFault f = {packet, what};
    ++mReport.faultCount;
    if (mOptions.onFault) mOptions.onFault(f);
    if (mOptions.keepRecords || mReport.faults.size() < mOptions.keptFaults) {
      mReport.faults.push_back(std::move(f));
    }
  }
  // Whether a table goes into the report: always, or in the light mode
  // when it differs from the last one of its PID.
  bool keepTable(size_t kept, bool changed) const {
    // The limit counts the tables kept of one kind across PIDs, which bounds memory even if a
    // table changes constantly.
    return mOptions.keepRecords || (changed && kept < TsReaderOptions::kKeptTables);
  }
  void readPacket(const uint8_t* p, size_t index);
  void keep(const TsPacketInfo& info) {
    if (mOptions.keepPackets) mReport.packets.push_back(info);
  }
  // Returns false when the adaptation field is unusable.
  bool readAdaptationField(const uint8_t* p, size_t index, TsPacketInfo* info,
                           bool* discontinuity);
  void sectionBytes(PidState& state, uint16_t pid, const uint8_t* p, size_t size, bool unitStart,
                    size_t index);
  void takeSection(uint16_t pid, const std::vector<uint8_t>& section, size_t index);
  void readPat(const std::vector<uint8_t>& s, size_t index, bool crcValid);
  void readPmt(uint16_t pid, const std::vector<uint8_t>& s, size_t index, bool crcValid);
  void pesBytes(PidState& state, uint16_t pid, const uint8_t* p, size_t size, bool unitStart,
                size_t index);
  void finishPes(PidState& state);

  const TsReaderOptions mOptions;
  TsReport mReport;
  std::map<uint16_t, PidState> mPids;
  // Both PID sets only grow: a PID that a later table drops is still read in the role it once had.
  std::set<uint16_t> mPmtPids;
  std::set<uint16_t> mPesPids;
  // Last section content (without CRC) and version per table, to catch a
  // change that kept its version.
  std::map<int, std::pair<uint8_t, std::vector<uint8_t>>> mTables;
  // The latest PCR of any PID, unlike PidState::lastPcr, which serves the gaps within one PID.
  bool mHaveLastPcr = false;
  uint64_t mLastPcrBase = 0;
  int64_t mTag = 0;
};

// Closes the open PES packets in ascending PID order and returns a copy of the report. After a
// feed of 200 bytes, 12 are trailing and their fault gets index 1, one past the last whole packet.
TsReport TsReaderState::finish(size_t trailingBytes) {
  if (trailingBytes != 0) fault(mReport.packetCount, "trailing bytes after the last whole packet");
  for (auto& entry : mPids) {
    if (entry.second.inPes) finishPes(entry.second);
  }
  return mReport;
}

void TsReaderState::readPacket(const uint8_t* p, size_t index) {
  // Without the sync byte no other field is believed: the packet is not counted under a PID and
  // leaves the continuity state as it was. Reading goes on at the next 188-byte step, without a
  // search for a new sync byte.
  if (p[0] != 0x47) {
    fault(index, format("sync byte 0x%02x", p[0]));
    return;
  }
  TsPacketInfo info = {};
  info.index = index;
  bool errorIndicator = p[1] & 0x80;
  info.unitStart = p[1] & 0x40;
  info.priority = p[1] & 0x20;
  // The 13-bit PID spans two bytes: 0x41 0x00 gives PID 0x0100 with unitStart set.
  info.pid = uint16_t((p[1] & 0x1F) << 8 | p[2]);
  uint8_t scrambling = p[3] >> 6;
  info.adaptationFieldControl = (p[3] >> 4) & 3;
  info.continuityCounter = p[3] & 0xF;
  info.adaptationFieldLength = -1;
  mReport.packetsPerPid[info.pid]++;
  // These two faults do not stop the packet; it is still read as if its fields were good.
  if (errorIndicator) fault(index, "transport_error_indicator set");
  if (scrambling != 0) fault(index, format("transport_scrambling_control %u", scrambling));
  // Null packets leave before the continuity check, so their counters are not compared, and they
  // are not kept in the packet list.
  if (info.pid == kNullPid) {
    mReport.nullPackets++;
    return;
  }
  if (info.adaptationFieldControl == 0) {
    fault(index, "adaptation_field_control 00 (reserved)");
    return;
  }

  bool discontinuity = false;
  size_t payloadStart = 4;
  if (info.adaptationFieldControl & 2) {
    // With an unusable length the payload's start is unknown. The packet is recorded with
    // payloadSize 0, and the PID's continuity state stays unchanged.
    if (!readAdaptationField(p, index, &info, &discontinuity)) {
      keep(info);
      return;
    }
    // Four header bytes, the length byte and the field itself: a length of 7 puts the payload at
    // 12 and leaves 176 bytes. The length limits checked before guarantee at least one payload
    // byte when there is a payload, so the assemblers may read p[0].
    payloadStart = 5 + size_t(info.adaptationFieldLength);
  }
  bool hasPayload = info.adaptationFieldControl & 1;
  info.payloadSize = hasPayload ? kPacketSize - payloadStart : 0;
  keep(info);

  PidState& state = mPids[info.pid];
  // Continuity (2.4.3.3): steps by one on packets with payload, stays on
  // packets without; one exact duplicate is allowed.
  bool duplicate = false;
  // After a signalled discontinuity, as on the first packet of a PID, any counter is accepted and
  // becomes the new base.
  if (state.seen && !discontinuity) {
    if (hasPayload) {
      // The counter has four bits, so 15 is followed by 0.
      uint8_t expected = uint8_t((state.lastCc + 1) & 0xF);
      // A repeated counter counts as a duplicate only if all 188 bytes match the last payload
      // packet; otherwise it is reported as a gap.
      if (info.continuityCounter == state.lastCc &&
          std::equal(p, p + kPacketSize, state.lastPacket.begin(), state.lastPacket.end())) {
        duplicate = true;
      } else if (info.continuityCounter != expected) {
        fault(index, format("continuity_counter gap on PID 0x%04x: %u after %u", info.pid,
                            info.continuityCounter, state.lastCc));
      }
    } else if (info.continuityCounter != state.lastCc) {
      fault(index, format("continuity_counter stepped on PID 0x%04x without payload: %u after %u",
                          info.pid, info.continuityCounter, state.lastCc));
    }
  }
  state.seen = true;
  state.lastCc = info.continuityCounter;
  if (hasPayload) state.lastPacket.assign(p, p + kPacketSize);
  // Passing a duplicate on would put its bytes into the section or PES packet twice. A packet
  // after a counter gap is still passed on.
  if (!hasPayload || duplicate) return;

  const uint8_t* payload = p + payloadStart;
  // A PID named as both a PMT and a stream PID is read as sections, because this test comes first.
  if (info.pid == 0 || mPmtPids.count(info.pid)) {
    sectionBytes(state, info.pid, payload, info.payloadSize, info.unitStart, index);
  } else if (mPesPids.count(info.pid)) {
    pesBytes(state, info.pid, payload, info.payloadSize, info.unitStart, index);
  }
}

bool TsReaderState::readAdaptationField(const uint8_t* p, size_t index, TsPacketInfo* info,
                                 bool* discontinuity) {
  int length = p[4];
  info->adaptationFieldLength = length;
  // 2.4.3.5: 0 to 182 with payload, exactly 183 without.
  if (info->adaptationFieldControl == 2 && length != 183) {
    fault(index, format("adaptation_field_length %u without payload", unsigned(length)));
    // A field shorter than 183 is reported but can still be parsed; above 183 it would run past
    // byte 188, as 5 + 183 = 188.
    if (length > 183) return false;
  }
  if (info->adaptationFieldControl == 3 && length > 182) {
    fault(index, format("adaptation_field_length %u with payload", unsigned(length)));
    return false;
  }
  // Length 0 is a lone length byte, with no flags byte to read.
  if (length == 0) return true;
  const uint8_t* af = p + 5;
  const uint8_t* end = af + length;
  uint8_t flags = af[0];
  info->hasFlagsByte = true;
  info->adaptationFlags = flags;
  *discontinuity = flags & 0x80;
  const uint8_t* q = af + 1;
  if (flags & 0x10) {  // PCR_flag
    if (q + 6 > end) {
      fault(index, "PCR does not fit in the adaptation field");
      // True, because the field's length is good and the payload can still be located; just the
      // rest of the field is skipped.
      return true;
    }
    TsPcr pcr;
    pcr.tag = mTag;
    pcr.packet = index;
    pcr.pid = info->pid;
    pcr.base = uint64_t(q[0]) << 25 | uint64_t(q[1]) << 17 | uint64_t(q[2]) << 9 |
               uint64_t(q[3]) << 1 | uint64_t(q[4] >> 7);
    uint8_t reserved = (q[4] >> 1) & 0x3F;
    // The extension has nine bits and can hold up to 511, hence the range check. A PCR that fails
    // it or the reserved-bit check is still used and recorded.
    pcr.extension = uint16_t((q[4] & 1) << 8 | q[5]);
    if (reserved != 0x3F) fault(index, format("PCR reserved bits 0x%02x", reserved));
    if (pcr.extension >= 300) fault(index, format("PCR extension %u", pcr.extension));
    PidState& state = mPids[info->pid];
    if (state.havePcr && mOptions.keepRecords) {
      uint64_t now = pcr.value27MHz();
      // Adding the wrap before subtracting keeps the distance right across it: from 100 ticks
      // before the wrap to 200 after it gives 300.
      mReport.pcrGaps.push_back(int64_t((now + kPcrWrap27MHz - state.lastPcr) % kPcrWrap27MHz));
    }
    state.havePcr = true;
    state.lastPcr = pcr.value27MHz();
    mHaveLastPcr = true;
    mLastPcrBase = pcr.base;
    if (mOptions.onPcr) mOptions.onPcr(pcr);
    if (mOptions.keepRecords) mReport.pcrs.push_back(pcr);
    q += 6;
  }
  // The optional fields are stepped over by size, in the order of the flags. The q < end tests
  // guard the reading of a length byte; a field that is too long is caught after the last step.
  if (flags & 0x08) q += 6;  // OPCR
  if (flags & 0x04) q += 1;  // splice_countdown
  if ((flags & 0x02) && q < end) q += 1 + q[0];  // transport_private_data
  if ((flags & 0x01) && q < end) q += 1 + q[0];  // adaptation_field_extension
  if (q > end) {
    fault(index, "adaptation field fields overrun its length");
    return true;
  }
  // One bad byte is enough for a fault, so a field full of garbage does not flood the list.
  for (const uint8_t* s = q; s < end; s++) {
    if (*s != 0xFF) {
      fault(index, format("adaptation field stuffing byte 0x%02x", *s));
      break;
    }
  }
  info->stuffingBytes = int(end - q);
  return true;
}

// Rebuilds sections from the payloads of one PID and hands each complete one to takeSection. A
// section may span packets, and one packet may hold several.
void TsReaderState::sectionBytes(PidState& state, uint16_t pid, const uint8_t* p, size_t size,
                          bool unitStart, size_t index) {
  size_t i = 0;
  if (unitStart) {
    size_t pointer = p[0];
    // The pointer counts the bytes between itself and the first new section, so the pointer byte
    // is added before the comparison.
    if (1 + pointer > size) {
      fault(index, "pointer_field beyond the packet");
      state.inSection = false;
      state.section.clear();
      return;
    }
    // The bytes before the pointer end the section of the earlier packets.
    if (state.inSection) {
      state.section.insert(state.section.end(), p + 1, p + 1 + pointer);
      // The 12-bit length counts the bytes after the first three: a length field of 13 means 16
      // bytes in all. With fewer than three bytes the total is 0, which cannot match the nonempty
      // section, so it is reported as cut off.
      size_t total = state.section.size() >= 3
                         ? 3 + (size_t(state.section[1] & 0x0F) << 8 | state.section[2])
                         : 0;
      if (state.section.size() == total) {
        takeSection(pid, state.section, index);
      } else {
        fault(index, "section cut off by the next one");
      }
    }
    state.section.clear();
    state.inSection = true;
    i = 1 + pointer;
  } else if (!state.inSection) {
    // Without a unit start there is no telling where a section begins, so these bytes are dropped.
    return;
  }
  while (i < size) {
    // 0xFF where a table_id would be: the rest of the packet is stuffing.
    if (state.section.empty() && p[i] == 0xFF) break;
    state.section.push_back(p[i++]);
    if (state.section.size() >= 3 &&
        state.section.size() == 3 + (size_t(state.section[1] & 0x0F) << 8 | state.section[2])) {
      takeSection(pid, state.section, index);
      // Emptied so that the next byte is taken as a new table_id, or as stuffing if it is 0xFF.
      state.section.clear();
    }
  }
  // Assembly goes on into the next packet only if a section was left partly read.
  state.inSection = !state.section.empty();
}

// Both callers pass at least three bytes, so the header can be read at once. The checks here apply
// to any table; then PATs on PID 0 and PMTs are parsed further and other tables are left.
void TsReaderState::takeSection(uint16_t pid, const std::vector<uint8_t>& s, size_t index) {
  uint8_t tableId = s[0];
  bool syntax = s[1] & 0x80;
  bool zero = s[1] & 0x40;
  uint16_t length = uint16_t((s[1] & 0x0F) << 8 | s[2]);
  if ((tableId == 0x00 || tableId == 0x02) && (!syntax || zero)) {
    fault(index, "section_syntax_indicator or the '0' bit wrong");
  }
  if (length > 1021) fault(index, format("section_length %u", length));
  // Eight header bytes and four of CRC are the least the parsers need; their offsets rely on this.
  if (s.size() < 12) {
    fault(index, "section too short");
    return;
  }
  bool crcValid = sectionCrc32(s.data(), s.size()) == 0;
  // A table with a wrong CRC is still parsed, with crcValid false in its record.
  if (!crcValid) fault(index, format("CRC_32 of table 0x%02x on PID 0x%04x wrong", tableId, pid));
  if (tableId == 0x00 && pid == 0) {
    readPat(s, index, crcValid);
  } else if (tableId == 0x02) {
    readPmt(pid, s, index, crcValid);
  }
}

void TsReaderState::readPat(const std::vector<uint8_t>& s, size_t index, bool crcValid) {
  TsPat pat;
  pat.packet = index;
  pat.sectionLength = uint16_t((s[1] & 0x0F) << 8 | s[2]);
  pat.transportStreamId = uint16_t(s[3] << 8 | s[4]);
  pat.version = (s[5] >> 1) & 0x1F;
  pat.currentNext = s[5] & 1;
  pat.crcValid = crcValid;
  // Excludes the CRC. The minimum of 12 bytes makes this at least 8, so end - 8 cannot underflow;
  // a 16-byte section gives 12 and thus one program entry.
  size_t end = s.size() - 4;
  if ((end - 8) % 4 != 0) fault(index, "PAT program loop not a whole number of entries");
  for (size_t i = 8; i + 4 <= end; i += 4) {
    uint16_t program = uint16_t(s[i] << 8 | s[i + 1]);
    uint16_t pid = uint16_t((s[i + 2] & 0x1F) << 8 | s[i + 3]);
    pat.programs[program] = pid;
    // Program 0 names the network PID, not a PMT, so it is listed but not read as one.
    if (program != 0) mPmtPids.insert(pid);
  }
  std::vector<uint8_t> content(s.begin(), s.end() - 4);
  // Must be asked before the operator[] below, which creates the entry. The key -1 cannot collide
  // with a PMT's, which is its PID.
  bool seenBefore = mTables.count(-1) != 0;
  auto& last = mTables[-1];
  // The content includes the version byte, so a proper version step also counts as a change; the
  // fault needs changed content under the same version.
  bool changed = !seenBefore || last.second != content;
  if (seenBefore && last.first == pat.version && changed) {
    fault(index, "PAT changed without a version step");
  }
  last = {pat.version, content};
  ++mReport.patCount;
  if (keepTable(mReport.pats.size(), changed)) mReport.pats.push_back(pat);
}

// Reads the program's descriptors, then its streams, and opens each stream's PID for PES assembly.
// A cut-off entry ends the loop, but the streams before it are kept and the table is still
// recorded.
void TsReaderState::readPmt(uint16_t pid, const std::vector<uint8_t>& s, size_t index, bool crcValid) {
  TsPmt pmt;
  pmt.packet = index;
  pmt.pid = pid;
  pmt.sectionLength = uint16_t((s[1] & 0x0F) << 8 | s[2]);
  pmt.programNumber = uint16_t(s[3] << 8 | s[4]);
  pmt.version = (s[5] >> 1) & 0x1F;
  pmt.currentNext = s[5] & 1;
  pmt.pcrPid = uint16_t((s[8] & 0x1F) << 8 | s[9]);
  pmt.crcValid = crcValid;
  size_t end = s.size() - 4;
  size_t infoLength = size_t(s[10] & 0x0F) << 8 | s[11];
  bool ok = true;
  size_t i = 12;
  // Also rejects sections under 16 bytes: with 12 bytes, end is 8 and i already 12, so the values
  // just read from the CRC bytes are not used. This return skips the count and the version memory.
  if (i + infoLength > end) {
    fault(index, "program_info_length beyond the section");
    return;
  }
  pmt.programInfo = readDescriptors(s.data() + i, infoLength, &ok);
  if (!ok) fault(index, "program descriptors overrun their loop");
  i += infoLength;
  while (i < end) {
    if (i + 5 > end) {
      fault(index, "PMT stream entry cut off");
      break;
    }
    TsPmtStream stream;
    stream.streamType = s[i];
    stream.pid = uint16_t((s[i + 1] & 0x1F) << 8 | s[i + 2]);
    size_t esLength = size_t(s[i + 3] & 0x0F) << 8 | s[i + 4];
    if (i + 5 + esLength > end) {
      fault(index, "ES_info_length beyond the section");
      break;
    }
    stream.esInfo.assign(s.begin() + long(i + 5), s.begin() + long(i + 5 + esLength));
    stream.descriptors = readDescriptors(stream.esInfo.data(), esLength, &ok);
    if (!ok) fault(index, "ES descriptors overrun their loop");
    // From the next packet on, payloads of this PID go to pesBytes; earlier ones were checked for
    // continuity but not assembled.
    mPesPids.insert(stream.pid);
    pmt.streams.push_back(stream);
    i += 5 + esLength;
  }
  std::vector<uint8_t> content(s.begin(), s.end() - 4);
  bool seenBefore = mTables.count(pid) != 0;
  auto& last = mTables[pid];
  bool changed = !seenBefore || last.second != content;
  if (seenBefore && last.first == pmt.version && changed) {
    fault(index, "PMT changed without a version step");
  }
  last = {pmt.version, content};
  ++mReport.pmtCount;
  if (keepTable(mReport.pmts.size(), changed)) mReport.pmts.push_back(pmt);
}

// Gathers the payloads of one PID into a PES packet. The end is not derived from PES_packet_length
// but from the next unit start, so finishPes can compare the written length with what arrived.
void TsReaderState::pesBytes(PidState& state, uint16_t pid, const uint8_t* p, size_t size,
                      bool unitStart, size_t index) {
  if (unitStart) {
    if (state.inPes) finishPes(state);
    if (size >= 3 && p[0] == 0 && p[1] == 0 && p[2] == 1) mReport.pesStarts[pid]++;
    state.inPes = true;
    // Value initialisation zeroes all fields, so flags and times that finishPes does not set read
    // as false and 0.
    state.pes = TsPes();
    state.pesSize = 0;
    state.pes.pid = pid;
    state.pes.firstPacket = index;
    state.pes.packetCount = 0;
    state.pes.firstTag = mTag;
    state.pes.hasMargin = mHaveLastPcr;
    // Taken now because later PCRs will overwrite it before the PES packet ends. A PCR in this
    // same packet has already been read and is the one used.
    state.pcrAtStart = mLastPcrBase;
  } else if (!state.inPes) {
    return;
  }
  state.pes.lastPacket = index;
  state.pes.lastTag = mTag;
  state.pes.packetCount++;
  state.pesSize += size;
  size_t keep = size;
  if (!mOptions.keepPayloads) {
    // Room left up to 264 header bytes: with payloads of 184 bytes the first is kept whole, the
    // second gives 80 and later ones none. pesSize still counts them all.
    keep = std::min(size, kPesHeaderBytes - std::min(kPesHeaderBytes, state.pes.payload.size()));
  }
  state.pes.payload.insert(state.pes.payload.end(), p, p + keep);
}

// Parses and checks a complete PES packet. Those returns that follow a fault drop it, so it
// reaches neither onPes nor the report; faults without a return leave it in.
void TsReaderState::finishPes(PidState& state) {
  state.inPes = false;
  TsPes pes = std::move(state.pes);
  state.pes = TsPes();
  const uint64_t pcrAtStart = state.pcrAtStart;
  // Length checks use this total, because in the light mode the kept bytes stop at the longest
  // header.
  const size_t total = state.pesSize;
  std::vector<uint8_t> bytes;
  bytes.swap(pes.payload);
  size_t at = pes.firstPacket;
  if (total < 6) {
    fault(at, "PES packet shorter than its header");
    return;
  }
  if (bytes[0] != 0 || bytes[1] != 0 || bytes[2] != 1) {
    fault(at, format("PES start code %02x %02x %02x", bytes[0], bytes[1], bytes[2]));
    return;
  }
  pes.streamId = bytes[3];
  pes.packetLength = uint16_t(bytes[4] << 8 | bytes[5]);
  if (pes.streamId < 0xBC) fault(at, format("PES stream_id 0x%02x", pes.streamId));
  // The length field counts what follows its own last byte, so a PES packet of 200 bytes must say
  // 194.
  if (pes.packetLength != 0 && pes.packetLength != total - 6) {
    fault(at, format("PES_packet_length %u for %u bytes", pes.packetLength,
                     unsigned(total - 6)));
  }
  // A length of 0 means unbounded, which is allowed for the video ids 0xE0 to 0xEF.
  if (pes.packetLength == 0 && (pes.streamId & 0xF0) != 0xE0) {
    fault(at, format("PES_packet_length 0 on the non-video stream_id 0x%02x", pes.streamId));
  }
  size_t payloadStart = 6;
  if (hasOptionalHeader(pes.streamId)) {
    if (bytes.size() < 9) {
      fault(at, "PES optional header cut off");
      return;
    }
    pes.flags1 = bytes[6];
    pes.flags2 = bytes[7];
    pes.headerDataLength = bytes[8];
    if ((pes.flags1 >> 6) != 2) fault(at, format("PES marker bits '%u' not '10'", pes.flags1 >> 6));
    // At most 9 + 255 = 264, the number of bytes kept without payloads, so a full header is
    // present in either mode.
    size_t headerEnd = 9 + size_t(pes.headerDataLength);
    if (headerEnd > bytes.size()) {
      fault(at, "PES_header_data_length beyond the packet");
      return;
    }
    size_t q = 9;
    unsigned ptsDts = pes.flags2 >> 6;
    if (ptsDts == 1) fault(at, "PTS_DTS_flags '01' (forbidden)");
    if (ptsDts >= 2) {
      if (q + 5 > headerEnd) {
        fault(at, "PTS beyond the PES header");
        return;
      }
      pes.hasPts = true;
      // The prefix tells whether a DTS follows: 3 with one, 2 for a PTS alone. A bad marker is
      // reported, yet hasPts stays true.
      if (!readTimeStamp(&bytes[q], ptsDts == 3 ? 3 : 2, &pes.pts)) {
        fault(at, "PTS prefix or marker bits wrong");
      }
      q += 5;
    }
    if (ptsDts == 3) {
      if (q + 5 > headerEnd) {
        fault(at, "DTS beyond the PES header");
        return;
      }
      pes.hasDts = true;
      if (!readTimeStamp(&bytes[q], 1, &pes.dts)) fault(at, "DTS prefix or marker bits wrong");
      q += 5;
    }
    if (pes.flags2 & 0x20) q += 6;  // ESCR
    if (pes.flags2 & 0x10) q += 3;  // ES_rate
    if (pes.flags2 & 0x08) q += 1;  // DSM_trick_mode
    if (pes.flags2 & 0x04) q += 1;  // additional_copy_info
    if (pes.flags2 & 0x02) q += 2;  // previous_PES_packet_CRC
    if (pes.flags2 & 0x01) {
      // The extension's own optional fields are not read; its bytes count as
      // header and are not checked as stuffing.
      q = headerEnd;
    }
    if (q > headerEnd) {
      fault(at, "PES header fields overrun PES_header_data_length");
      // Pulled back so that the stuffing loop stays empty after an overrun.
      q = headerEnd;
    }
    for (size_t s = q; s < headerEnd; s++) {
      if (bytes[s] != 0xFF) {
        fault(at, format("PES header stuffing byte 0x%02x", bytes[s]));
        break;
      }
    }
    payloadStart = headerEnd;
  }
  if (pes.hasPts && pes.hasMargin) {
    int64_t diff = int64_t((pes.pts + kPtsWrap - pcrAtStart) % kPtsWrap);
    // The upper half of the range stands for negative distances. PTS 1000 against PCR 1900 gives
    // 2^33 - 900, which becomes -900; PTS 100 against 2^33 - 900 gives 1000 across the wrap.
    if (diff >= int64_t(kPtsWrap / 2)) diff -= int64_t(kPtsWrap);
    pes.ptsMinusPcr = diff;
  } else {
    // Until here hasMargin meant just that a PCR had been seen; without a PTS there is nothing to
    // compare.
    pes.hasMargin = false;
    pes.ptsMinusPcr = 0;
  }
  if (mOptions.keepPayloads) pes.payload.assign(bytes.begin() + long(payloadStart), bytes.end());
  // The callback must see the record before the move below empties it.
  if (mOptions.onPes) mOptions.onPes(pes);
  if (mOptions.keepRecords) mReport.pes.push_back(std::move(pes));
}

uint32_t sectionCrc32(const uint8_t* data, size_t size) {
  // x^32 + x^26 + x^23 + x^22 + x^16 + x^12 + x^11 + x^10 + x^8 + x^7 + x^5
  // + x^4 + x^2 + x + 1, registers initialised to one.
  const uint32_t generator = (1u << 26) | (1u << 23) | (1u << 22) | (1u << 16) | (1u << 12) |
                             (1u << 11) | (1u << 10) | (1u << 8) | (1u << 7) | (1u << 5) |
                             (1u << 4) | (1u << 2) | (1u << 1) | 1u;
  // Starting from ones makes leading zero bytes count. Empty input returns this value unchanged.
  uint32_t reg = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; i++) {
    for (int bit = 7; bit >= 0; bit--) {
      uint32_t in = (data[i] >> bit) & 1;
      uint32_t top = reg >> 31;
      reg <<= 1;
      // The x^32 term is the bit shifted out, so the generator holds just the lower 32. Bits go in
      // highest first and the result is not inverted, which is why a section followed by its own
      // CRC ends at 0.
      if (top ^ in) reg ^= generator;
    }
  }
  return reg;
}

// The pointers refer to this report's own records and are valid only while it lives and its pes
// list is unchanged. Without keepRecords the list is empty.
std::vector<const TsPes*> TsReport::pesOf(uint16_t pid) const {
  std::vector<const TsPes*> out;
  for (const TsPes& p : pes) {
    if (p.pid == pid) out.push_back(&p);
  }
  std::sort(out.begin(), out.end(),
            [](const TsPes* a, const TsPes* b) { return a->firstPacket < b->firstPacket; });
  return out;
}

// Searches the kept faults, case-sensitively; with keepRecords off, faultCount can be higher than
// the list is long.
size_t TsReport::faultsWith(const std::string& word) const {
  return size_t(std::count_if(faults.begin(), faults.end(), [&](const TsFault& f) {
    return f.what.find(word) != std::string::npos;
  }));
}

// One line per kept fault, such as "packet 3: PTS beyond the PES header"; empty when there are
// none.
std::string TsReport::faultText() const {
  std::string out;
  for (const TsFault& f : faults) out += "packet " + std::to_string(f.packet) + ": " + f.what + "\n";
  return out;
}

TsStreamReader::TsStreamReader(const TsReaderOptions& options)
    : mState(new TsReaderState(options)) {}

// Does not end the stream: PES packets still open are dropped without a call to onPes unless
// finish came first.
TsStreamReader::~TsStreamReader() { delete mState; }

void TsStreamReader::feed(const uint8_t* data, size_t size, int64_t tag) {
  // Between calls mPartial holds fewer than 188 bytes. With 100 held, a feed of 300 first gives 88
  // to complete that packet, then one whole packet, and leaves 24.
  if (!mPartial.empty()) {
    size_t take = std::min(size, kPacketSize - mPartial.size());
    mPartial.insert(mPartial.end(), data, data + take);
    data += take;
    size -= take;
    // The feed is used up here. Going on would let the assign at the end replace the held bytes
    // with nothing.
    if (mPartial.size() < kPacketSize) return;
    mState->readPacket(mPartial.data(), tag);
    mPartial.clear();
  }
  for (; size >= kPacketSize; data += kPacketSize, size -= kPacketSize) mState->readPacket(data, tag);
  mPartial.assign(data, data + size);
}

// A reference to the live report, which further feeds change; finish returns a copy instead.
const TsReport& TsStreamReader::report() const { return mState->report(); }

TsReport TsStreamReader::finish() { return mState->finish(mPartial.size()); }

TsReport readTransportStream(const uint8_t* data, size_t size) {
  // Default options keep every record, so memory grows with the stream.
  TsStreamReader reader;
  reader.feed(data, size);
  return reader.finish();
}

TsReport readTransportStream(const std::vector<uint8_t>& bytes) {
  return readTransportStream(bytes.data(), bytes.size());
}

}  // namespace qast_test
