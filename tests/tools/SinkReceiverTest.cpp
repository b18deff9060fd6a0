/*
 * Checks the verdicts and counts of a SinkReceiver against transport streams whose bytes are
 * known. StreamBuilder makes RTP datagrams, a test may damage, drop or split them, and feed()
 * hands them to onRtp() with invented arrival times, so timeouts and rates are tested without
 * waiting. The note calls tell the receiver when PLAY, PAUSE, the writer's start and the end
 * happened, and the tests issue them in time order with the packets. Results come back through
 * counts() and violations(), the latter searched for a phrase. The loopback test instead sends
 * through real sockets to a started receiver.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/host/ProcessState.h"
#include "support/streamcheck/RtcpBuilder.h"
#include "support/streamcheck/RtcpReader.h"
#include "support/host/Sysroot.h"
#include "support/streamcheck/TsReader.h"
#include "tools/qast_demo/SinkReceiver.h"

namespace qast_demo {
namespace {

typedef std::vector<uint8_t> Bytes;

// The PAT announces this PID for program 1, and the PMT travels on it.
const uint16_t kPmtPid = 0x0100;
const size_t kTs = 188;
// Nanoseconds in a millisecond; the receiver's times are in nanoseconds.
const int64_t kMs = 1000000;

// A hand-made transport stream in RTP, byte by byte from the standards:
// each datagram holds a PAT, a PMT, a video PES packet of three TS packets
// (the first with a PCR), an audio PES packet of one and a null packet.
class StreamBuilder {
 public:
  // PCR_PID of the PMT; the video PID carries the PCR unless it is another
  // PID, which then carries it in adaptation-only packets.
  static const uint16_t kFirstSequence = 0xFFFA;  // wraps within the stream

  // A second builder given kFirstSequence plus the number of datagrams already sent continues the
  // RTP numbering and timestamps, while its PCR and continuity counters start afresh. The restart
  // tests rely on this mix.
  explicit StreamBuilder(uint16_t pcrPid = SinkReceiver::kVideoPid,
                         uint16_t firstSequence = kFirstSequence)
      : mPcrPid(pcrPid), mSequence(firstSequence) {}

  // Sequence numbers and continuity counters go on from call to call, but the index that sets the
  // PCR restarts at 0. A second call on one builder would step the PCR back to 90000, so a test
  // takes its whole stream in one call.
  std::vector<Bytes> datagrams(size_t count) {
    std::vector<Bytes> out;
    for (size_t i = 0; i < count; ++i) out.push_back(datagram(i));
    return out;
  }

  // Skips the 12-byte RTP header. Index 0 is the PAT, 1 the PMT, 2 to 4 video, 5 audio and 6 the
  // null or PCR-only packet; packet 3 starts at 12 + 3 * 188 = 576.
  static size_t tsOffset(size_t index) { return 12 + index * kTs; }

  // PTS minus PCR of every unit, in 90 kHz units; 100 ms by default.
  StreamBuilder& withPtsLead(int64_t lead) {
    mPtsLead = lead;
    return *this;
  }

 private:
  Bytes datagram(size_t n) {
    // Version 2 without padding, extension or CSRCs, then payload type 33 (MPEG-2 transport
    // stream) with the marker clear. The last four bytes are the SSRC 0x78563412, which a matching
    // sender report must repeat.
    Bytes d = {0x80, 33, uint8_t(mSequence >> 8), uint8_t(mSequence), 0, 0, 0, 0,
               0x78, 0x56, 0x34, 0x12};
    ++mSequence;
    // 90 kHz time, 33 ms a packet, counted from the stream's first number.
    uint32_t timestamp = uint32_t(uint16_t(mSequence - 1 - kFirstSequence)) * 3000;
    // Counting in 16 bits keeps the timestamp rising across the sequence wrap: the seventh
    // datagram has sequence 0, and 0 - 0xFFFA is 6 modulo 65536, giving 18000.
    for (int i = 0; i < 4; ++i) d[4 + i] = uint8_t(timestamp >> (24 - 8 * i));
    // The length byte 0x0D counts what follows it, including the CRC that section() appends: 5
    // header bytes, 4 for the one program and 4 of CRC. Another entry would need a new length.
    append(&d, section(0, {0x00, 0x00, 0xB0, 0x0D, 0x00, 0x01, 0xC1, 0x00, 0x00, 0x00, 0x01,
                           uint8_t(0xE0 | kPmtPid >> 8), uint8_t(kPmtPid)}));
    // Here 0x17 is 23: 9 header bytes, two 5-byte stream entries and the CRC. The entries hold
    // PIDs 0x1011 and 0x1100 as literals, whereas the packets below take theirs from SinkReceiver,
    // so the two must agree.
    append(&d, section(kPmtPid,
                       {0x00, 0x02, 0xB0, 0x17, 0x00, 0x01, 0xC1, 0x00, 0x00,
                        uint8_t(0xE0 | mPcrPid >> 8), uint8_t(mPcrPid), 0xF0,
                        0x00, 0x1B, 0xF0, 0x11, 0xF0, 0x00, 0x83, 0xF1, 0x00, 0xF0, 0x00}));
    // 3600 units are 40 ms at 90 kHz.
    uint64_t pcr = 90000 + n * 3600;
    bool ownPcrPid = mPcrPid != SinkReceiver::kVideoPid;
    // Length 0 leaves the video PES packet unbounded, which MPEG-2 allows for video in a transport
    // stream; its end shows only when the next one starts.
    append(&d, pesStart(SinkReceiver::kVideoPid, 0xE0, 0, pcr, !ownPcrPid));
    append(&d, continuation(SinkReceiver::kVideoPid));
    append(&d, continuation(SinkReceiver::kVideoPid));
    // 184 payload bytes less the 6 up to and including the length field leave 178, so the audio
    // unit fills exactly one TS packet.
    append(&d, pesStart(SinkReceiver::kAudioPid, 0xBD, 184 - 6, pcr, false));
    if (ownPcrPid) {
      append(&d, pcrOnly(pcr));
    } else {
      // A null packet, PID 0x1FFF, keeps the datagram at seven packets when no separate PCR packet
      // is sent.
      Bytes null(kTs, 0xFF);
      null[0] = 0x47;
      null[1] = 0x1F;
      null[2] = 0xFF;
      null[3] = 0x10;
      append(&d, null);
    }
    return d;
  }

  static void append(Bytes* d, const Bytes& packet) { d->insert(d->end(), packet.begin(), packet.end()); }

  // Returns the PID's counter and then steps it, so packets must be built in the order they are
  // sent. The stored byte wraps at 256, a multiple of 16, so the low four bits run on without a
  // jump.
  uint8_t nextCc(uint16_t pid) { return mCc[pid]++ & 0xF; }

  // A packet of one section: pointer field, then the section and its CRC.
  Bytes section(uint16_t pid, Bytes body) {
    // The CRC starts at the table_id, so the pointer field at index 0 is skipped.
    uint32_t crc = qast_test::sectionCrc32(body.data() + 1, body.size() - 1);
    for (int i = 0; i < 4; ++i) body.push_back(uint8_t(crc >> (24 - 8 * i)));
    Bytes p(kTs, 0xFF);
    p[0] = 0x47;
    p[1] = uint8_t(0x40 | pid >> 8);
    p[2] = uint8_t(pid);
    p[3] = uint8_t(0x10 | nextCc(pid));
    std::copy(body.begin(), body.end(), p.begin() + 4);
    return p;
  }

  // With a PCR, an adaptation field moves the PES header from byte 4 to byte 12. The resize at the
  // end fills whatever is left, so both forms are 188 bytes long.
  Bytes pesStart(uint16_t pid, uint8_t streamId, uint16_t length, uint64_t pcr, bool withPcr) {
    Bytes p = {0x47, uint8_t(0x40 | pid >> 8), uint8_t(pid), 0};
    if (withPcr) {
      p[3] = uint8_t(0x30 | nextCc(pid));
      // Adaptation field length: one flag byte and six PCR bytes, not counting this byte itself.
      p.push_back(7);
      putPcr(&p, pcr);
    } else {
      p[3] = uint8_t(0x10 | nextCc(pid));
    }
    // Added as signed numbers because the lead may be negative: 90000 - 4500 gives 85500, a PTS 50
    // ms before the PCR.
    uint64_t pts = uint64_t(int64_t(pcr) + mPtsLead);
    // The 33-bit PTS is split into 3, 15 and 15 bits, each group closed by a marker bit of 1. The
    // second 0x80 says that a PTS but no DTS follows, in the 5 bytes counted next.
    p.insert(p.end(), {0x00, 0x00, 0x01, streamId, uint8_t(length >> 8), uint8_t(length), 0x80,
                       0x80, 0x05, uint8_t(0x21 | ((pts >> 29) & 0x0E)), uint8_t(pts >> 22),
                       uint8_t(0x01 | ((pts >> 14) & 0xFE)), uint8_t(pts >> 7),
                       uint8_t(0x01 | ((pts << 1) & 0xFE))});
    p.resize(kTs, 0x5A);
    return p;
  }

  static void putPcr(Bytes* p, uint64_t pcr) {
    // The flag byte 0x10 announces a PCR. The upper 32 bits of its 33-bit base take four bytes and
    // the lowest bit the top of the fifth; 0x7E sets the reserved bits, and the 27 MHz extension
    // is 0.
    p->insert(p->end(), {0x10, uint8_t(pcr >> 25), uint8_t(pcr >> 17), uint8_t(pcr >> 9),
                         uint8_t(pcr >> 1), uint8_t((pcr & 1) << 7 | 0x7E), 0x00});
  }

  // An adaptation field alone: its counter does not step (no payload).
  Bytes pcrOnly(uint64_t pcr) {
    // 0x20 means an adaptation field without payload. Its length 183 is the packet less the 4-byte
    // header and the length byte.
    Bytes p = {0x47, uint8_t(mPcrPid >> 8), uint8_t(mPcrPid), uint8_t(0x20 | (mCc[mPcrPid] & 0xF)),
               183};
    putPcr(&p, pcr);
    p.resize(kTs, 0xFF);
    return p;
  }

  Bytes continuation(uint16_t pid) {
    Bytes p = {0x47, uint8_t(pid >> 8), uint8_t(pid), uint8_t(0x10 | nextCc(pid))};
    p.resize(kTs, 0x3C);
    return p;
  }

  const uint16_t mPcrPid;
  uint16_t mSequence;
  int64_t mPtsLead = 9000;
  // The next continuity counter by PID; a PID used for the first time starts at 0.
  std::map<uint16_t, uint8_t> mCc;
};

// Datagram i arrives at startNs + i * stepNs. The default step of 10 ms is shorter than the
// stream's own 40 ms, so tests of rate or lateness pass their own.
void feed(SinkReceiver* receiver, const std::vector<Bytes>& datagrams, int64_t startNs = 0,
          int64_t stepNs = 10 * kMs) {
  for (size_t i = 0; i < datagrams.size(); ++i) {
    receiver->onRtp(datagrams[i].data(), datagrams[i].size(), startNs + int64_t(i) * stepNs);
  }
}

std::string joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += t + "\n";
  return out;
}

TEST(SinkReceiverTest, ACleanStreamPassesWithItsCounts) {
  SinkReceiver receiver;
  feed(&receiver, StreamBuilder().datagrams(10));
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  ReceiverCounts c = receiver.counts();
  EXPECT_EQ(c.rtpPackets, 10u);
  // 10 * (12 + 7 * 188) = 13280, so RTP headers count but UDP and IP headers do not.
  EXPECT_EQ(c.rtpBytes, 10u * (12 + 7 * kTs));
  EXPECT_EQ(c.sequenceGaps, 0u);
  EXPECT_EQ(c.tsPackets, 70u);
  EXPECT_EQ(c.ccErrors, 0u);
  EXPECT_EQ(c.pat, 10u);
  EXPECT_EQ(c.pmt, 10u);
  EXPECT_EQ(c.pcr, 10u);
  EXPECT_DOUBLE_EQ(c.maxPcrGapMs, 40.0);
  EXPECT_EQ(c.videoPes, 10u);
  EXPECT_EQ(c.audioPes, 10u);
}

TEST(SinkReceiverTest, APcrThatStepsBackIsASmallGap) {
  std::vector<Bytes> stream = StreamBuilder().datagrams(3);
  // The third PCR 10 ms before the second: 90000 + 3600 - 900 in 90 kHz units.
  const uint64_t pcr = 90000 + 3600 - 900;
  Bytes& d = stream[2];
  // Packet 2 carries the PCR, behind 4 header bytes, the adaptation field length and the flags.
  size_t field = StreamBuilder::tsOffset(2) + 6;
  d[field] = uint8_t(pcr >> 25);
  d[field + 1] = uint8_t(pcr >> 17);
  d[field + 2] = uint8_t(pcr >> 9);
  d[field + 3] = uint8_t(pcr >> 1);
  d[field + 4] = uint8_t((pcr & 1) << 7 | 0x7E);
  SinkReceiver receiver;
  feed(&receiver, stream);
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  // The PCRs run 90000, 93600, 92700. The step of -10 ms must neither replace the 40 ms before it
  // nor turn into a huge gap through unsigned subtraction.
  EXPECT_DOUBLE_EQ(receiver.counts().maxPcrGapMs, 40.0);
}

TEST(SinkReceiverTest, LatenessIsTheUnitsLastPacketOnThePcrClockAgainstItsPts) {
  struct Case {
    const char* name;
    uint16_t pcrPid;
    int64_t ptsLead;  // 90 kHz
    int64_t stepNs;   // between datagrams
    uint64_t timed;
    uint64_t late;
    double maxLateMs;
  };
  // Each datagram's PCR steps 40 ms. On the video PID the PCR comes in the
  // unit's own first packet, so the unit arrives at that PCR: early by the
  // PTS lead, or late when the PTS lies before the PCR. On a PCR PID of its
  // own the PCR follows the units, so each unit is placed from the PCR of
  // the datagram before, 40 ms back, carried forward by the arrival step.
  // Nine of ten datagrams' units are complete; on the PCR PID of its own
  // the first datagram's have no PCR before them.
  const Case kCases[] = {
      {"early", SinkReceiver::kVideoPid, 9000, 10 * kMs, 18, 0, 0},
      {"50 ms late", SinkReceiver::kVideoPid, -4500, 10 * kMs, 18, 18, 50},
      {"arrival slower than the clock", 0x1000, 0, 100 * kMs, 16, 16, 60},
      {"arrival as fast as the clock", 0x1000, 0, 40 * kMs, 16, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SinkReceiver receiver;
    // With a PCR PID of its own and 100 ms steps, the PCR before plus 100 ms lies 60 ms past the
    // unit's own PCR. A lead of 0 makes that the PTS too, hence 60 ms late; with 40 ms steps the
    // two coincide.
    feed(&receiver, StreamBuilder(c.pcrPid).withPtsLead(c.ptsLead).datagrams(10), 0, c.stepNs);
    EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
    ReceiverCounts counts = receiver.counts();
    // Each datagram has one video and one audio unit, so nine complete datagrams time 18 units and
    // eight time 16.
    EXPECT_EQ(counts.timedUnits, c.timed);
    EXPECT_EQ(counts.lateUnits, c.late);
    EXPECT_DOUBLE_EQ(counts.maxLateMs, c.maxLateMs);
  }
}

TEST(SinkReceiverTest, TheFrameRateCountsVideoUnitsAfterEachPlaysFirstSecond) {
  // One video unit every 40 ms: 25 a second.
  std::vector<Bytes> stream = StreamBuilder().datagrams(100);
  SinkReceiver receiver;
  receiver.notePlay(0);
  // These arrive from 0 to 1960 ms, so the window that opens at 1000 ms begins with unit 25.
  feed(&receiver, {stream.begin(), stream.begin() + 50}, 0, 40 * kMs);
  receiver.notePause(2000 * kMs);
  ReceiverCounts c = receiver.counts();
  // 1000 to 2000 ms: units 25 to 49, the last not yet ended by the next.
  EXPECT_DOUBLE_EQ(c.fpsWindowS, 1.0);
  EXPECT_EQ(c.fpsFrames, 24u);
  // Paused, nothing counts; the second PLAY has a first second of its own.
  std::vector<Bytes> second =
      StreamBuilder(SinkReceiver::kVideoPid, uint16_t(StreamBuilder::kFirstSequence + 50))
          .datagrams(50);
  receiver.notePlay(3000 * kMs);
  feed(&receiver, second, 3000 * kMs, 40 * kMs);
  receiver.noteEnding(5000 * kMs);
  c = receiver.counts();
  // The second window runs from 4000 to 5000 ms and adds one second and another 24 ended units.
  EXPECT_DOUBLE_EQ(c.fpsWindowS, 2.0);
  EXPECT_EQ(c.fpsFrames, 48u);
  // Nothing after the end counts.
  receiver.notePlay(6000 * kMs);
  // A PLAY after noteEnding() opens no new window.
  EXPECT_DOUBLE_EQ(receiver.counts().fpsWindowS, 2.0);
}

TEST(SinkReceiverTest, APcrPidOfItsOwnIsAnnouncedByThePmt) {
  SinkReceiver receiver;
  // PID 0x1000 is named only in the PMT's PCR_PID field. Its packet takes the place of the null
  // packet, so the total stays at seven a datagram.
  feed(&receiver, StreamBuilder(0x1000).datagrams(10));
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  ReceiverCounts c = receiver.counts();
  EXPECT_EQ(c.pcr, 10u);
  EXPECT_EQ(c.tsPackets, 70u);
}

struct Corruption {
  const char* name;
  // Edits the stream in place before it is fed: it may change bytes, resize a datagram or remove
  // one.
  std::function<void(std::vector<Bytes>*)> apply;
  const char* reported;  // a word of the violation it must cause
};

TEST(SinkReceiverTest, EveryCorruptionIsReported) {
  // This datagram has intact ones on both sides, and its sequence number 0xFFFF is the last before
  // the wrap. The lambdas use kAt without capturing it, which compiles only while it is a constant
  // read by value.
  const size_t kAt = 5;
  const Corruption kCases[] = {
      {"sequence gap", [](std::vector<Bytes>* d) { d->erase(d->begin() + kAt); }, "sequence gap"},
      {"SSRC change", [](std::vector<Bytes>* d) { (*d)[kAt][8] ^= 0x01; }, "SSRC changed"},
      {"payload type", [](std::vector<Bytes>* d) { (*d)[kAt][1] = 96; }, "payload type 96"},
      {"version", [](std::vector<Bytes>* d) { (*d)[kAt][0] = 0x40; }, "version 1"},
      {"payload size", [](std::vector<Bytes>* d) { (*d)[kAt].resize(12 + 3 * kTs + 100); },
       "payload of"},
      {"eight TS packets",
       [](std::vector<Bytes>* d) {
         Bytes& g = (*d)[kAt];
         g.insert(g.end(), g.end() - kTs, g.end());
       },
       "payload of"},
      {"marker", [](std::vector<Bytes>* d) { (*d)[kAt][1] |= 0x80; }, "marker"},
      {"timestamp back", [](std::vector<Bytes>* d) { (*d)[kAt][4] = 0xF0; }, "timestamp"},
      {"lost sync byte",
       [](std::vector<Bytes>* d) { (*d)[kAt][StreamBuilder::tsOffset(3)] = 0x00; }, "sync byte"},
      {"continuity jump",
       [](std::vector<Bytes>* d) {
         // The low four bits of byte 3 are the counter; the high four tell whether payload follows
         // and must stay. Fifteen video packets went before this datagram, so packet 3 has 16
         // modulo 16 = 0 and becomes 2.
         uint8_t& b = (*d)[kAt][StreamBuilder::tsOffset(3) + 3];
         b = uint8_t((b & 0xF0) | ((b + 2) & 0x0F));
       },
       "continuity_counter"},
      {"flipped PAT CRC bit",
       [](std::vector<Bytes>* d) { (*d)[kAt][StreamBuilder::tsOffset(0) + 5 + 12 + 3] ^= 0x01; },
       "CRC_32"},
      {"unknown PID",
       [](std::vector<Bytes>* d) {
         (*d)[kAt][StreamBuilder::tsOffset(6) + 1] = 0x07;
         (*d)[kAt][StreamBuilder::tsOffset(6) + 2] = 0x77;
       },
       "unknown PID 0x0777"},
      {"foreign stream type",
       [](std::vector<Bytes>* d) {
         // The PMT's audio entry becomes MPEG-1 video, its CRC made right again.
         Bytes& g = (*d)[kAt];
         // The section starts behind 4 header bytes and the pointer field. Its 12 fixed bytes and
         // the 5-byte video entry put the audio stream type at 17, and the CRC follows the 22
         // bytes it covers.
         size_t section = StreamBuilder::tsOffset(1) + 5;
         g[section + 17] = 0x01;
         uint32_t crc = qast_test::sectionCrc32(&g[section], 23 - 1);
         for (int i = 0; i < 4; ++i) g[section + 22 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
       },
       "stream type"},
  };
  for (const Corruption& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<Bytes> stream = StreamBuilder().datagrams(10);
    c.apply(&stream);
    SinkReceiver receiver;
    feed(&receiver, stream);
    std::string all = joined(receiver.violations());
    // One corruption may cause several violations, so the expected phrase is looked for among all
    // of them.
    EXPECT_NE(all.find(c.reported), std::string::npos) << all;
  }
}

TEST(SinkReceiverTest, SequenceGapsAreCountedBySize) {
  std::vector<Bytes> stream = StreamBuilder().datagrams(10);
  // Numbers 0xFFFD to 0xFFFF go missing, so 0 follows 0xFFFC. The difference has to be taken
  // modulo 65536: 4 ahead, 3 missing.
  stream.erase(stream.begin() + 3, stream.begin() + 6);
  SinkReceiver receiver;
  feed(&receiver, stream);
  EXPECT_EQ(receiver.counts().sequenceGaps, 3u);
}

TEST(SinkReceiverTest, PacketsLongAfterPauseAreAViolationUntilPlay) {
  std::vector<Bytes> stream = StreamBuilder().datagrams(9);
  SinkReceiver receiver;
  receiver.notePlay(0);
  feed(&receiver, {stream.begin(), stream.begin() + 3}, 0);
  receiver.notePause(100 * kMs);
  // Still in flight when the pause came: allowed.
  feed(&receiver, {stream.begin() + 3, stream.begin() + 5}, 500 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  receiver.notePlay(800 * kMs);
  feed(&receiver, {stream.begin() + 5, stream.begin() + 7}, 900 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  receiver.notePause(1000 * kMs);
  // These come 600 and 610 ms after the PAUSE. The earlier pair, at 400 and 410 ms, was accepted,
  // so the tolerance lies between.
  feed(&receiver, {stream.begin() + 7, stream.end()}, 1600 * kMs);
  EXPECT_NE(joined(receiver.violations()).find("packets after PAUSE (2)"), std::string::npos)
      << joined(receiver.violations());
}

TEST(SinkReceiverTest, APlayAfterPauseStartsANewTransportStream) {
  // The writer starts again with fresh counters and PCR after the pause.
  std::vector<Bytes> first = StreamBuilder().datagrams(4);
  // RTP numbering goes on.
  std::vector<Bytes> second =
      StreamBuilder(SinkReceiver::kVideoPid, StreamBuilder::kFirstSequence + 4).datagrams(4);
  SinkReceiver receiver;
  receiver.notePlay(0);
  feed(&receiver, first, 0);
  receiver.notePause(100 * kMs);
  receiver.notePlay(1000 * kMs);
  feed(&receiver, second, 1100 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
  ReceiverCounts c = receiver.counts();
  EXPECT_EQ(c.pat, 8u);
  EXPECT_EQ(c.videoPes, 8u);
  EXPECT_EQ(c.tsPackets, 56u);

  // Without the pause, the same restart breaks the stream.
  SinkReceiver playing;
  playing.notePlay(0);
  feed(&playing, first, 0);
  playing.notePlay(1000 * kMs);
  // The first video packets used counters 0 to 11, so the new writer's 0 comes where 12 is
  // expected. The PAUSE above is what made the receiver accept the same restart.
  feed(&playing, second, 1100 * kMs);
  EXPECT_NE(joined(playing.violations()).find("continuity_counter"), std::string::npos);
}

TEST(SinkReceiverTest, AStallCountsOnlyOnceTheWriterRunsWhilePlaying) {
  SinkReceiver quiet;
  quiet.notePlay(0);
  quiet.checkStall(10000 * kMs);
  EXPECT_TRUE(quiet.violations().empty()) << "no writer, no traffic expected";

  SinkReceiver paused;
  paused.notePlay(0);
  paused.noteWriterStarted(0);
  paused.notePause(100 * kMs);
  paused.checkStall(10000 * kMs);
  EXPECT_TRUE(paused.violations().empty());

  SinkReceiver ending;
  ending.notePlay(0);
  ending.noteWriterStarted(0);
  ending.noteEnding(100 * kMs);
  ending.checkStall(10000 * kMs);
  EXPECT_TRUE(ending.violations().empty());

  SinkReceiver stalled;
  stalled.notePlay(0);
  stalled.noteWriterStarted(0);
  std::vector<Bytes> stream = StreamBuilder().datagrams(1);
  feed(&stalled, stream, 500 * kMs);
  // Silence is measured from the packet at 500 ms, not from PLAY or the writer's start.
  stalled.checkStall(2400 * kMs);
  EXPECT_TRUE(stalled.violations().empty()) << "1.9 s is no stall";
  stalled.checkStall(2600 * kMs);
  EXPECT_NE(joined(stalled.violations()).find("stalled"), std::string::npos);
}

TEST(SinkReceiverTest, NoVideoPesTwoSecondsIntoPlayIsAViolation) {
  SinkReceiver withVideo;
  withVideo.notePlay(0);
  withVideo.noteWriterStarted(0);
  feed(&withVideo, StreamBuilder().datagrams(1), 100 * kMs);
  withVideo.checkStall(2100 * kMs);
  // Just the flag is checked, because the silence since 100 ms is itself close to the stall limit.
  EXPECT_FALSE(withVideo.counts().noVideoInTime);

  // Traffic keeps coming, so nothing stalls, but none of it is video. The
  // summary's "no video" verdict reads the flag.
  SinkReceiver audioOnly;
  audioOnly.notePlay(0);
  audioOnly.noteWriterStarted(500 * kMs);
  // The wait runs from the writer's start at 500 ms. Now PLAY is 2.4 s past but the writer only
  // 1.9 s, so the flag stays clear until the check at 2.1 s.
  audioOnly.checkStall(2400 * kMs);
  EXPECT_FALSE(audioOnly.counts().noVideoInTime);
  audioOnly.checkStall(2600 * kMs);
  EXPECT_TRUE(audioOnly.counts().noVideoInTime);
  EXPECT_EQ(joined(audioOnly.violations()).find("no video"), std::string::npos)
      << "one reason, from the summary's verdict";
}

// A sender report as the system sends it: its SSRC in the octets of the
// RTP headers, then its CNAME.
Bytes senderReport(uint32_t packets, uint32_t octets, uint32_t ssrc = 0x78563412) {
  // The NTP time is fixed so that its middle 32 bits, 0x7E801234, can be recognised as the last SR
  // value in the sink's answer. Item type 1 is the CNAME.
  return qast_test::rtcp_build::compound(
      {qast_test::rtcp_build::senderReport(ssrc, 0x83AA7E8012345678ULL, 9000, packets, octets),
       qast_test::rtcp_build::sourceDescription({{ssrc, {{1, "Qast@h"}}}})});
}

TEST(SinkReceiverTest, SenderReportsAreDecodedAndTheirFaultsReported) {
  struct Case {
    const char* label;
    std::vector<Bytes> rtcp;
    const char* violation;  // null: none
  };
  const Bytes sr = senderReport(2, 100);
  // A sender report takes at least 28 bytes (header 4, SSRC 4, sender information 20), so this one
  // ends inside its counts.
  Bytes cut(sr.begin(), sr.begin() + 20);
  const Case cases[] = {
      {"clean", {senderReport(1, 50), sr}, nullptr},
      {"cut", {cut}, "malformed RTCP (1 datagrams)"},
      {"no cname", {qast_test::rtcp_build::senderReport(0x78563412, 1, 2, 1, 1)},
       "RTCP without a CNAME"},
      {"other ssrc", {senderReport(1, 1, 0x12345678)}, "RTCP SSRC differs from the RTP headers'"},
      {"counts down", {sr, senderReport(1, 100)}, "RTCP sender counts went down"},
      {"more than came", {senderReport(6, 1)}, "RTCP sender counts exceed the RTP received"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    SinkReceiver receiver;
    StreamBuilder stream;
    // The RTP gives the receiver an SSRC to compare with and a packet count of 5, which the report
    // claiming 6 exceeds.
    for (const Bytes& d : stream.datagrams(5)) receiver.onRtp(d.data(), d.size(), 0);
    for (const Bytes& d : c.rtcp) receiver.onRtcp(d.data(), d.size());
    const std::string violations = joined(receiver.violations());
    if (c.violation == nullptr) {
      EXPECT_TRUE(violations.empty()) << violations;
      EXPECT_EQ(receiver.counts().rtcpSenderReports, 2u);
    } else {
      EXPECT_NE(violations.find(c.violation), std::string::npos) << violations;
    }
    // Without a local RTCP port the sink answers nothing.
    EXPECT_EQ(receiver.counts().rtcpReceiverReports, 0u);
  }
}

TEST(SinkReceiverTest, TwoIntervalsOfPlayingWithoutASenderReportAreAViolation) {
  const int64_t kMs = 1000000;
  SinkReceiver receiver;
  std::string error;
  // Port 0 lets the system pick free ports. start() is not called, so reports come only through
  // the direct onRtcp() calls, at times the test chooses.
  ASSERT_TRUE(receiver.bind("127.0.0.1", 0, 0, true, &error)) << error;
  receiver.setRtcpPeer("127.0.0.1", 40000, 1000);
  receiver.notePlay(500 * kMs);
  receiver.checkReports(5000 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << "the writer has not started";
  receiver.noteWriterStarted(1000 * kMs);
  // The counts are 0 because no RTP is fed here; a higher claim would be a violation of its own.
  const Bytes first = senderReport(0, 0);
  receiver.onRtcp(first.data(), first.size(), 2000 * kMs);
  receiver.checkReports(3900 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << "1.9 intervals after a report";
  // A pause holds the reports; the PLAY after it starts the wait again.
  receiver.notePause(4000 * kMs);
  // Seven intervals have passed since the last report, yet none is due while paused. The two
  // intervals then run from the PLAY at 9000 ms.
  receiver.checkReports(9000 * kMs);
  receiver.notePlay(9000 * kMs);
  receiver.checkReports(10900 * kMs);
  EXPECT_TRUE(receiver.violations().empty()) << "1.9 intervals after PLAY";
  receiver.checkReports(11100 * kMs);
  EXPECT_NE(joined(receiver.violations()).find("no RTCP sender report"), std::string::npos);

  // One report in time is enough; without a local RTCP port none is due.
  SinkReceiver reported;
  ASSERT_TRUE(reported.bind("127.0.0.1", 0, 0, true, &error)) << error;
  reported.setRtcpPeer("127.0.0.1", 40000, 1000);
  reported.notePlay(1000 * kMs);
  reported.noteWriterStarted(1000 * kMs);
  for (int64_t t = 2000; t <= 9000; t += 1000) {
    const Bytes sr = senderReport(0, 0);
    reported.onRtcp(sr.data(), sr.size(), t * kMs);
    reported.checkReports(t * kMs + 500 * kMs);
  }
  SinkReceiver silent;
  ASSERT_TRUE(silent.bind("127.0.0.1", 0, 0, true, &error)) << error;
  // The peer port of 0 is what turns the expectation off; the sink's own RTCP socket is bound as
  // before. Eight intervals then pass without a violation.
  silent.setRtcpPeer("127.0.0.1", 0, 1000);
  silent.notePlay(1000 * kMs);
  silent.noteWriterStarted(1000 * kMs);
  silent.checkReports(9000 * kMs);
  for (const SinkReceiver* r : {&reported, &silent}) {
    EXPECT_EQ(joined(r->violations()).find("no RTCP sender report"), std::string::npos);
  }
}

TEST(SinkReceiverTest, CaptureHoldsTheTsPacketsOfEveryPayload) {
  qast_test::TempDir dir;
  std::string path = dir.path() + "/out.ts";
  std::vector<Bytes> stream = StreamBuilder().datagrams(4);
  {
    // The block destroys the receiver before the file is read, so the comparison does not depend
    // on output still buffered during its life.
    SinkReceiver receiver;
    std::string error;
    ASSERT_TRUE(receiver.openCapture(path, &error)) << error;
    feed(&receiver, stream);
  }
  std::string file = dir.readFile("out.ts");
  // 4 * 7 * 188 = 5264 bytes: RTP headers are left out and null packets are kept.
  ASSERT_EQ(file.size(), 4 * 7 * kTs);
  for (size_t i = 0; i < stream.size(); ++i) {
    EXPECT_EQ(file.compare(i * 7 * kTs, 7 * kTs,
                           std::string(stream[i].begin() + 12, stream[i].end())),
              0);
  }
}

TEST(SinkReceiverTest, ReceivesOverLoopbackOnFreePortsWithRtcpBesideRtp) {
  SinkReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.bind("127.0.0.1", 0, 0, true, &error)) << error;
  ASSERT_NE(receiver.rtpPort(), 0);
  EXPECT_EQ(receiver.rtcpPort(), receiver.rtpPort() + 1);
  receiver.start();
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_GE(fd, 0);
  auto sendTo = [fd](uint16_t port, const Bytes& d) {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
  };
  // The system's RTCP socket, where the sink's answers go.
  int local = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The address has port 0, so the kernel chooses one; getsockname() then yields the port to give
  // the receiver as its peer.
  ASSERT_EQ(bind(local, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  socklen_t length = sizeof(address);
  getsockname(local, reinterpret_cast<sockaddr*>(&address), &length);
  receiver.setRtcpPeer("127.0.0.1", ntohs(address.sin_port), 1000);
  for (const Bytes& d : StreamBuilder().datagrams(5)) sendTo(receiver.rtpPort(), d);
  // RTP and RTCP use different sockets, so their order of handling is not fixed. Waiting for all
  // five packets keeps the report's claim of 5 from exceeding what has been counted.
  EXPECT_TRUE(qast_test::eventually([&] { return receiver.counts().rtpPackets == 5; }));
  sendTo(receiver.rtcpPort(), senderReport(5, 100));
  EXPECT_TRUE(qast_test::eventually([&] {
    ReceiverCounts c = receiver.counts();
    return c.rtcpSenderReports == 1 && c.rtcpReceiverReports == 1;
  }));
  Bytes answer(1500);
  sockaddr_in from = {};
  // recvfrom() takes the size of the address buffer from length and overwrites it, so it is set
  // again.
  length = sizeof(from);
  ssize_t n = recvfrom(local, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from),
                       &length);
  ASSERT_GT(n, 0);
  answer.resize(size_t(n));
  EXPECT_EQ(ntohs(from.sin_port), receiver.rtcpPort());
  qast_test::RtcpDatagramReport read = qast_test::readRtcpDatagram(answer);
  EXPECT_TRUE(read.faults.empty()) << read.faultText();
  ASSERT_EQ(read.packets.size(), 2u);
  // The answer is a compound of a receiver report, type 201, and a source description with the
  // CNAME.
  EXPECT_EQ(read.packets[0].type, 201);
  ASSERT_EQ(read.packets[0].reports.size(), 1u);
  EXPECT_EQ(read.packets[0].reports[0].ssrc, 0x78563412u);
  EXPECT_EQ(read.packets[0].reports[0].lastSr, 0x7E801234u);
  EXPECT_EQ(read.cname(), "qast-demo-sink");
  receiver.stop();
  close(fd);
  close(local);
  EXPECT_TRUE(receiver.violations().empty()) << joined(receiver.violations());
}

TEST(SinkReceiverTest, NoRtcpSocketWithoutAPortOrTheRule) {
  SinkReceiver receiver;
  std::string error;
  ASSERT_TRUE(receiver.bind("127.0.0.1", 0, 0, false, &error)) << error;
  // The tests above pass the same port 0 with true and get a socket; false leaves the port at 0.
  EXPECT_EQ(receiver.rtcpPort(), 0);
}

TEST(SectionCrcTest, CheckValueOfTheMpeg2Crc) {
  const char text[] = "123456789";
  // The length 9 leaves out the terminating zero. This is the well-known check value of
  // CRC-32/MPEG-2, which ties the helper behind the builder's sections to the standard and not
  // merely to the receiver.
  EXPECT_EQ(qast_test::sectionCrc32(reinterpret_cast<const uint8_t*>(text), 9), 0x0376E6E7u);
}

}  // namespace
}  // namespace qast_demo
