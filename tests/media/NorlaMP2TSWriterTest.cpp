// The writer with its source loopers and mux thread, fed by scripted sources
// and read back from the stream it sends.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <looper/AMessage.h>
#include <mediafw/MediaDefs.h>
#include <mediafw/MediaErrors.h>
#include <utils/FourCC.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/Properties.h>
#include <utils/testing/Time.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "tests/support/MediaTestPeers.h"
#include "support/host/ProcessState.h"
#include "support/streamcheck/RtpReader.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/TsCapture.h"
#include "support/streamcheck/TsReader.h"

namespace norla {
namespace qast {
namespace {

using android::ANDROID_LOG_ERROR;
using android::ANDROID_LOG_INFO;
using android::sp;
using android::testing::LogCapture;
using qast_test::eventually;
using qast_test::patternBytes;
using qast_test::ScriptedSource;
using qast_test::threadsNamed;
using qast_test::TsReport;
using Peer = NorlaMP2TSWriterTestPeer;

// The tag the log checks below match on, so a changed tag in the writer makes each of those counts
// come out as 0.
const char kTag[] = "NorlaMP2TSWriter";
// Every unit is told apart by these two PIDs, so the tests fail if the writer assigns different
// ones.
const uint16_t kAudioPid = 0x1100;
const uint16_t kVideoPid = 0x1011;
const NorlaMP2TSWriter::StreamType kAudio = NorlaMP2TSWriter::StreamAudio;
const NorlaMP2TSWriter::StreamType kVideo = NorlaMP2TSWriter::StreamVideo;

// The stream in packet order: "PAT", "PMT<version>:<streams>", "PCR", and
// one "A" or "V" per PES packet.
std::string outline(const TsReport& report) {
  // Each item carries the index of its packet, so sorting the pairs puts tables, PCRs and units in
  // stream order. A unit counts at its first packet: an audio unit that lies inside a long video
  // unit shows as "V A". Items on the same packet fall back to the order of their text.
  std::vector<std::pair<size_t, std::string>> items;
  for (const qast_test::TsPat& pat : report.pats) items.push_back({pat.packet, "PAT"});
  for (const qast_test::TsPmt& pmt : report.pmts) {
    std::string text = "PMT" + std::to_string(pmt.version) + ":";
    // Any PID other than the audio one is shown as "V", and the streams keep the order of the PMT.
    // Version 1 with audio and then video gives "PMT1:AV".
    for (const qast_test::TsPmtStream& s : pmt.streams) text += s.pid == kAudioPid ? "A" : "V";
    items.push_back({pmt.packet, text});
  }
  for (const qast_test::TsPcr& pcr : report.pcrs) items.push_back({pcr.packet, "PCR"});
  for (const qast_test::TsPes& pes : report.pes) {
    items.push_back({pes.firstPacket, pes.pid == kAudioPid ? "A" : "V"});
  }
  std::sort(items.begin(), items.end());
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : " ") + item.second;
  return out;
}

// True once the writer's paced send queue, if any, has sent and reclaimed
// every packet handed to it.
bool queueDrained(const sp<NorlaMP2TSWriter>& writer) {
  // Without a queue there is nothing to wait for here; the packets are sent straight from the mux
  // thread, as the media interface test checks.
  sp<DeferredQueue> queue = PacketSenderTestPeer::queue(Peer::packetSender(writer));
  if (queue == nullptr) return true;
  // An empty queue is not enough. A packet that has been taken off but not yet reclaimed leaves
  // the length at 0 while the out count still trails the in count.
  return DeferredQueueTestPeer::queLen(queue) == 0 &&
         DeferredQueueTestPeer::packetsOut(queue) == DeferredQueueTestPeer::packetsIn(queue);
}

sp<ScriptedSource> sourceOf(const ScriptedSource::Format& format) {
  return new ScriptedSource(format);
}

// Fixture shared by all tests. Members are destroyed in reverse order, so the writer goes first,
// while the clock, the log, the capture and the two default sources still exist. Tests that need
// more than one writer or fresh sources build their own and reuse the capture.
class NorlaMP2TSWriterTest : public ::testing::Test {
 protected:
  // The session clock stands still unless a test moves it.
  void SetUp() override { android::testing::freezeMonotonicTime(1000000000000LL); }

  // Gives the writer a new session clock, so PCRs start from 0 again. The new writer is built
  // before the old reference is dropped, which is why tests that loop clear the writer first;
  // otherwise the threads of two writers would overlap.
  void makeWriter(bool markUnitEnd = false, const sp<QastMediaInterface>& link = nullptr) {
    clock = new SyncedClock;
    writer = new NorlaMP2TSWriter(clock, markUnitEnd, link);
  }

  // An ASSERT that fails here only returns from this helper, so the calling test runs on. The
  // helper has to return void for ASSERT to compile.
  void start() {
    ASSERT_EQ(writer->start(capture.sinkIp(), capture.rtpPort(), 0, 0), 0);
  }

  // A fresh writer with these sources, started.
  void startWith(std::initializer_list<sp<ScriptedSource>> sources) {
    makeWriter();
    for (const sp<ScriptedSource>& source : sources) ASSERT_EQ(writer->addSource(source), 0);
    start();
  }

  // Waits for the stream to hold count PES packets and returns it.
  TsReport waitForPes(size_t count) {
    TsReport report;
    eventually([&] {
      report = capture.report();
      return report.pes.size() >= count;
    });
    return report;
  }

  // Declared before the writer, which releases their buffers.
  sp<ScriptedSource> video = sourceOf(ScriptedSource::avc());
  sp<ScriptedSource> audio = sourceOf(ScriptedSource::aac());
  qast_test::TsCapture capture;
  LogCapture log;
  sp<SyncedClock> clock;
  sp<NorlaMP2TSWriter> writer;
};

TEST_F(NorlaMP2TSWriterTest, SourcesGoToTheStreamOfTheirMimeType) {
  struct Case {
    ScriptedSource::Format format;
    NorlaMP2TSWriter::StreamType stream;
    uint16_t pid;
    const char* looper;
  };
  // Upper and mixed case spellings must reach the same stream as the usual ones, so the type has
  // to be matched without regard to case.
  ScriptedSource::Format upper = ScriptedSource::avc();
  upper.mime = "VIDEO/AVC";
  ScriptedSource::Format mixed = ScriptedSource::aac();
  mixed.mime = "Audio/MP4A-LATM";
  const Case cases[] = {
      {ScriptedSource::lpcm(48000), kAudio, kAudioPid, "qast_audio_lpcm"},
      {ScriptedSource::aac(), kAudio, kAudioPid, "qast_audio_aac"},
      {ScriptedSource::avc(), kVideo, kVideoPid, "qast_video_mux"},
      {upper, kVideo, kVideoPid, "qast_video_mux"},
      {mixed, kAudio, kAudioPid, "qast_audio_aac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format.mime);
    makeWriter();
    sp<ScriptedSource> source = sourceOf(c.format);
    ASSERT_EQ(writer->addSource(source), 0);
    EXPECT_EQ(Peer::source(writer, c.stream), source);
    // Subtracting from 1 gives the other stream, which relies on the two stream types being 0 and
    // 1.
    EXPECT_EQ(Peer::source(writer, NorlaMP2TSWriter::StreamType(1 - c.stream)), nullptr);
    NorlaMP2TSWriter::Stream stream = Peer::stream(writer, c.stream);
    EXPECT_TRUE(stream.active);
    EXPECT_EQ(stream.pid, c.pid);
    EXPECT_EQ(stream.pmtStreamType, c.format.pmtStreamType);
    EXPECT_EQ(stream.pesStreamId, c.format.pesStreamId);
    EXPECT_EQ(stream.sampleRate, uint32_t(c.format.sampleRate));
    start();
    // The count has to be exactly 1, so a thread left over from the previous case must be gone
    // first. Polling gives it the time.
    EXPECT_TRUE(eventually([&] { return threadsNamed(c.looper) == 1; }));
    EXPECT_TRUE(eventually([&] { return threadsNamed("qast_mux") == 1; }));
    EXPECT_TRUE(eventually([&] { return source->reads() > 0; }));
    writer->stop();
    // Several cases share a looper name, such as the two AVC ones. Waiting for the thread to go
    // keeps it out of the next case's count.
    EXPECT_TRUE(eventually([&] { return threadsNamed(c.looper) == 0; }));
    writer.clear();
  }
}

TEST_F(NorlaMP2TSWriterTest, UnsupportedMimeTypeChangesNothing) {
  makeWriter();
  ASSERT_EQ(writer->addSource(audio), 0);
  // The format keeps all the other keys of an AVC source, so the MIME type is the one thing that
  // can be refused.
  ScriptedSource::Format raw = ScriptedSource::avc();
  raw.mime = android::MEDIA_MIMETYPE_VIDEO_RAW;
  EXPECT_EQ(writer->addSource(sourceOf(raw)), android::ERROR_UNSUPPORTED);
  EXPECT_EQ(Peer::source(writer, kAudio), audio);
  EXPECT_EQ(Peer::source(writer, kVideo), nullptr);
  // 2 is the first value past the two stream types.
  EXPECT_EQ(writer->removeSource(NorlaMP2TSWriter::StreamType(2)), android::BAD_VALUE);
}

TEST_F(NorlaMP2TSWriterTest, FormatWithoutItsKeysIsFatal) {
  // One writer serves all cases: EXPECT_DEATH runs its statement in a child process, so the failed
  // addSource leaves the writer in this process as it was.
  makeWriter();
  struct Case {
    ScriptedSource::Format format;
    const char* expression;
  };
  ScriptedSource::Format noMime = ScriptedSource::avc();
  noMime.mime = nullptr;
  ScriptedSource::Format noType = ScriptedSource::avc();
  noType.withPmtStreamType = false;
  ScriptedSource::Format noId = ScriptedSource::aac();
  noId.withPesStreamId = false;
  // The expected text is a regular expression, hence the escaped parentheses. A rate of 0 makes
  // the LPCM source leave out its sample rate key, so the lookup fails rather than finding a 0.
  const Case cases[] = {
      {noMime, "CHECK\\(meta->findCString\\(kKeyMIMEType, &mime\\)\\) failed"},
      {noType, "CHECK\\(meta->findInt32\\(kKeyPMT_stream_type, &pmt_stream_type\\)\\) failed"},
      {noId, "CHECK\\(meta->findInt32\\(kKeyPES_stream_id, &pes_stream_id\\)\\) failed"},
      {ScriptedSource::lpcm(0), "CHECK\\(meta->findInt32\\(kKeySampleRate, &sample_rate\\)\\) failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    sp<ScriptedSource> source = sourceOf(c.format);
    EXPECT_DEATH(writer->addSource(source), c.expression);
  }
}

TEST_F(NorlaMP2TSWriterTest, FirstPassWritesPsiAndPcrBeforeTheFirstUnit) {
  startWith({audio, video});
  // Nothing to send: nothing is sent, not even PSI.
  EXPECT_TRUE(eventually([&] { return video->reads() > 3 && audio->reads() > 3; }));
  // Both sources have been read several times by now. The pause gives the mux thread a chance to
  // send something it should not, since the absence of packets cannot be waited for.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(capture.packets(), 0u);

  // 500 bytes and a PES header need three TS packets of at most 184 payload bytes, 552 in all.
  // With one packet each for PAT, PMT and PCR that makes the 3 + 3 waited for below.
  std::vector<uint8_t> unit = patternBytes(500, 1);
  video->pushUnit(unit, 0);
  // A batch that is not full goes out at once when nothing else is queued.
  ASSERT_TRUE(capture.waitForPackets(3 + 3));
  TsReport report = capture.report();
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  // Both sources were added before start: one version step.
  EXPECT_EQ(outline(report), "PAT PMT1:AV PCR V");
  EXPECT_EQ(report.pats[0].version, 1);
  EXPECT_EQ(report.pcrs[0].base, 0u);
  ASSERT_EQ(report.pes.size(), 1u);
  EXPECT_EQ(report.pes[0].payload, unit);
  // The unit has time 0 and the PTS is 50 ms later: 50 ms at 90 kHz is 4500.
  EXPECT_EQ(report.pes[0].pts, 4500u);
  EXPECT_TRUE(eventually([&] { return video->held() == 0; }));
}

TEST_F(NorlaMP2TSWriterTest, PsiComesAgainAtTheFirstPassFiftyMillisecondsLater) {
  startWith({video});
  video->pushUnit(patternBytes(50, 1), 0);
  waitForPes(1);
  // One microsecond short of 50 ms, so the second unit must go out without new tables. The first
  // unit has to be through before the clock moves, or it would be written at the later time.
  clock->adjust(49999);
  video->pushUnit(patternBytes(50, 2), 49999);
  waitForPes(2);
  // The clock now stands at exactly 50000 us, which tests that the limit itself already brings the
  // tables again.
  clock->adjust(1);
  video->pushUnit(patternBytes(50, 3), 50000);
  TsReport report = waitForPes(3);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  // Each 50 byte unit fits one packet, so the items here are also the packet indexes: the second
  // PAT is packet 5 and the second PMT packet 6.
  EXPECT_EQ(outline(report), "PAT PMT1:V PCR V V PAT PMT1:V PCR V");
  ASSERT_EQ(report.pcrs.size(), 2u);
  // 50000 us at 90 kHz is 4500 ticks. The gap checked below is the same time in 27 MHz ticks,
  // 50000 * 27 = 1350000.
  EXPECT_EQ(report.pcrs[1].base - report.pcrs[0].base, 4500u);
  ASSERT_EQ(report.pcrGaps.size(), 1u);
  EXPECT_EQ(report.pcrGaps[0], 50000 * 27);
  // PAT and PMT share one counter that steps once per pair.
  EXPECT_EQ(report.packets[5].continuityCounter, 1);
  EXPECT_EQ(report.packets[6].continuityCounter, 1);
  // The margin of each unit over the PCR before it, in 90 kHz units.
  const int64_t margins[] = {4500, 9000, 4500};
  // The second unit is measured against the first PCR, at 0: its 49999 us come to 4500 ticks after
  // rounding, plus the 4500 of the 50 ms offset, so 9000. The third has a new PCR of its own at
  // 4500 and a PTS of 9000, which leaves 4500.
  ASSERT_EQ(report.pes.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    ASSERT_TRUE(report.pes[i].hasMargin);
    EXPECT_EQ(report.pes[i].ptsMinusPcr, margins[i]) << i;
  }
}

TEST_F(NorlaMP2TSWriterTest, ChangesBetweenTwoPassesStepTheVersionOnce) {
  startWith({video});
  video->pushUnit(patternBytes(50, 1), 0);
  waitForPes(1);
  // A stream that comes and goes, then comes back, between two units.
  sp<ScriptedSource> second = sourceOf(ScriptedSource::aac());
  ASSERT_EQ(writer->addSource(audio), 0);
  // The session clock does not move in this test, so the second set of tables can only come from
  // the changed streams. Three changes must still take the version from 1 to 2, not to 4.
  ASSERT_EQ(writer->removeSource(kAudio), 0);
  ASSERT_EQ(writer->addSource(second), 0);
  EXPECT_TRUE(eventually([&] { return second->reads() > 0; }));
  video->pushUnit(patternBytes(50, 2), 1000);
  TsReport report = waitForPes(2);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  EXPECT_EQ(outline(report), "PAT PMT1:V PCR V PAT PMT2:AV PCR V");
  writer->stop();
}

TEST_F(NorlaMP2TSWriterTest, AudioPreemptsVideoAndVideoNeverInterruptsAudio) {
  startWith({audio, video});
  // The mux thread stops inside the first video unit; audio and more video
  // come in meanwhile.
  capture.holdAt(1);
  // At 184 payload bytes a packet this unit takes over 540 packets, which leaves plenty of it to
  // be interrupted once the thread goes on.
  std::vector<uint8_t> big = patternBytes(100000, 1);
  video->pushUnit(big, 0);
  ASSERT_TRUE(capture.waitHeld());
  std::vector<uint8_t> sound = patternBytes(60000, 2);
  audio->pushUnit(sound, 0);
  // Both units must be seen waiting in their queues before the thread is let go; otherwise they
  // could arrive too late to test the order.
  ASSERT_TRUE(eventually([&] { return Peer::queued(writer, 0) == 1; }));
  video->pushUnit(patternBytes(1000, 3), 1000);
  ASSERT_TRUE(eventually([&] { return Peer::queued(writer, 1) == 1; }));
  // Packets are numbered from 0, so the count taken while the thread is held is also the index of
  // the next packet, where the audio must begin.
  size_t held = capture.packets();
  capture.resume();
  TsReport report = waitForPes(3);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  std::vector<const qast_test::TsPes*> v = report.pesOf(kVideoPid);
  std::vector<const qast_test::TsPes*> a = report.pesOf(kAudioPid);
  ASSERT_EQ(v.size(), 2u);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(v[0]->payload, big);
  EXPECT_EQ(a[0]->payload, sound);
  // The audio unit lies inside the first video unit, in one piece.
  EXPECT_GT(a[0]->firstPacket, v[0]->firstPacket);
  EXPECT_LT(a[0]->lastPacket, v[0]->lastPacket);
  // If first and last packet span exactly the unit's own packet count, no packet of another PID
  // lies between them.
  EXPECT_EQ(a[0]->lastPacket - a[0]->firstPacket + 1, a[0]->packetCount);
  // Right after the TS packet in progress when it came.
  EXPECT_EQ(a[0]->firstPacket, held);
  // The second video unit was queued while audio was waiting too, but it may not begin before the
  // first one is complete.
  EXPECT_GT(v[1]->firstPacket, v[0]->lastPacket);
}

TEST_F(NorlaMP2TSWriterTest, ZeroLengthBufferIsReleasedAndNotQueued) {
  startWith({video});
  video->pushUnit({}, 0);
  // This unit marks the point where the empty one has been passed, as nothing in the stream can
  // show that.
  video->pushUnit(patternBytes(10, 1), 1000);
  TsReport report = waitForPes(1);
  EXPECT_TRUE(eventually([&] { return video->held() == 0 && video->delivered() == 2; }));
  // Read again now that both buffers are back, so a PES packet written late for the empty unit
  // would be counted.
  report = capture.report();
  ASSERT_EQ(report.pes.size(), 1u);
  EXPECT_EQ(report.pes[0].payload, patternBytes(10, 1));
}

TEST_F(NorlaMP2TSWriterTest, MediaInterfaceHearsOfEveryUnitWhileEnabled) {
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    // The property is set before the link and the writer of this round are made, so both see the
    // value under test.
    android::testing::setProperty("qast.abr.enable", enabled ? "true" : "false");
    sp<QastMediaInterface> link = new QastMediaInterface(nullptr);
    link->start();
    makeWriter(false, link);
    sp<ScriptedSource> v = sourceOf(ScriptedSource::avc());
    sp<ScriptedSource> a = sourceOf(ScriptedSource::aac());
    ASSERT_EQ(writer->addSource(a), 0);
    ASSERT_EQ(writer->addSource(v), 0);
    capture.clear();
    // Marks where this round's send calls begin, so the thread check at the end leaves out those
    // of the round before.
    const size_t firstCall = capture.seam().callCount();
    start();
    const size_t sizes[] = {300, 1200, 77};
    size_t units = 0;
    for (size_t size : sizes) {
      for (sp<ScriptedSource> source : {v, a}) {
        // While enabled the packets go through the paced send queue, which
        // reports what it sent: everything before this unit is taken away.
        ASSERT_TRUE(eventually([&] { return queueDrained(writer) && capture.waitForSent(); }));
        // Consuming here empties the link of reports from earlier packets, so what is read after
        // the unit belongs to this unit alone.
        int credits = 0, suggested = 0;
        link->safeConsume(credits, suggested);
        // Only datagrams from this index on are added up below.
        const size_t before = capture.udp().count();
        // The send queue's report, which the next unit's decision consumes.
        int initial = 0;
        link->safeReclaim(1000, 0, -1, initial);
        source->pushUnit(patternBytes(size, 1), 0);
        ++units;
        ASSERT_TRUE(eventually([&] { return capture.report().pes.size() >= units; }));
        ASSERT_TRUE(eventually([&] { return queueDrained(writer) && capture.waitForSent(); }));
        // What is left is the queue's own report of the packets sent since,
        // their RTP header and 4 more octets apart.
        int reclaimed = 0;
        const std::vector<qast_test::UdpCapture::Datagram> datagrams = capture.udp().datagrams();
        // A datagram of 952 octets, a 12 octet RTP header and five TS packets, counts as 936. If
        // the unit had brought no decision, the 1000 reported above would still be in the link and
        // the sum would be that much too high. While disabled the sum stays 0, and the 1000 must
        // not turn up either.
        for (size_t i = before; enabled && i < datagrams.size(); i++) {
          reclaimed += int(datagrams[i].bytes.size()) - 16;
        }
        EXPECT_EQ(link->safeConsume(credits, suggested), reclaimed) << "no decision after a unit";
      }
    }
    EXPECT_TRUE(capture.report().faults.empty()) << capture.report().faultText();
    EXPECT_GT(capture.packets(), 0u);
    const std::vector<qast_test::SendSeam::Call> calls = capture.seam().calls();
    for (size_t i = firstCall; i < calls.size(); i++) {
      // With the paced queue the packets leave on the queue's own thread; without it the mux
      // thread sends them itself.
      EXPECT_EQ(calls[i].thread, enabled ? "DqLooper" : "qast_mux");
    }
    // Six units went out, three from each source, yet the link counts three: one stream's units
    // alone are added, while the check after each push covers both. The two sources use the same
    // sizes, so these totals do not tell which stream it is.
    EXPECT_EQ(link->addedFrames(), enabled ? 3 : 0);
    EXPECT_EQ(link->addedBytes(), enabled ? 300 + 1200 + 77 : 0);
    writer->stop();
    writer.clear();
  }
}

TEST_F(NorlaMP2TSWriterTest, FormatChangeDrainsRestartsAndStepsThePmtOnce) {
  startWith({video});
  video->pushUnit(patternBytes(400, 1), 0);
  video->pushUnit(patternBytes(400, 2), 1000);
  video->pushStatus(android::INFO_FORMAT_CHANGED);
  video->pushUnit(patternBytes(400, 3), 2000);
  TsReport report = waitForPes(3);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  // The set of streams is the same before and after, and the clock stands still, so the new tables
  // come from the restart alone. The two units ahead of the change must still fall under version
  // 1.
  EXPECT_EQ(outline(report), "PAT PMT1:V PCR V V PAT PMT2:V PCR V");
  EXPECT_EQ(video->starts(), 2);
  EXPECT_EQ(video->stops(), 1);
  // No buffer may be out when the source is stopped, so the writer has to wait for the queued
  // units before it stops and restarts the source.
  EXPECT_EQ(video->mostHeldAtStop(), 0u);
}

TEST_F(NorlaMP2TSWriterTest, StreamThatEndsLeavesThePmtAndTheOtherGoesOn) {
  struct Case {
    android::status_t status;
    int level;
    const char* line;
  };
  const Case cases[] = {
      {android::ERROR_END_OF_STREAM, ANDROID_LOG_INFO, "End of stream"},
      {-5, ANDROID_LOG_ERROR, "Ending stream due to error -5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Both rounds share the capture and the log, and the counts below start from 0 each time.
    capture.clear();
    log.clear();
    sp<ScriptedSource> a = sourceOf(ScriptedSource::aac());
    sp<ScriptedSource> v = sourceOf(ScriptedSource::avc());
    startWith({a, v});
    a->pushUnit(patternBytes(100, 1), 0);
    // Waiting for the audio unit before pushing video fixes their order in the outline, as the two
    // sources are read on different threads.
    waitForPes(1);
    v->pushUnit(patternBytes(100, 2), 0);
    waitForPes(2);
    a->pushStatus(c.status);
    EXPECT_TRUE(eventually([&] { return a->stops() == 1; }));
    // Checked without waiting once the stop is seen, so the writer has to log the reason before it
    // stops the source.
    EXPECT_EQ(log.count(c.level, kTag, c.line), 1u);
    v->pushUnit(patternBytes(100, 3), 1000);
    TsReport report = waitForPes(3);
    EXPECT_TRUE(report.faults.empty()) << report.faultText();
    // Removing the audio stream brings new tables with the next unit, though no time has passed,
    // and the PMT lists video alone.
    EXPECT_EQ(outline(report), "PAT PMT1:AV PCR A V PAT PMT2:V PCR V");
    EXPECT_EQ(a->mostHeldAtStop(), 0u);
    writer->stop();
    writer.clear();
  }
}

TEST_F(NorlaMP2TSWriterTest, ReplacedSourceHasEveryQueuedUnitWrittenFirst) {
  startWith({video});
  for (int i = 0; i < 30; i++) video->pushUnit(patternBytes(3000, uint8_t(i)), i * 1000);
  // Five of the 30 units are enough to have the source running with more to come, so the
  // replacement falls in the middle of its units.
  EXPECT_TRUE(eventually([&] { return video->delivered() >= 5; }));
  sp<ScriptedSource> next = sourceOf(ScriptedSource::avc());
  next->pushUnit(patternBytes(3000, 0xEE), 1000000);
  // The call returns only after the old source has been drained and stopped; the checks that
  // follow rely on this and do not wait.
  ASSERT_EQ(writer->addSource(next), 0);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Restarting video source."), 1u);
  EXPECT_EQ(video->stops(), 1);
  EXPECT_EQ(video->mostHeldAtStop(), 0u);
  // The old source is stopped, so this count is final. It depends on timing, and every unit
  // delivered up to here must appear ahead of the new source's first.
  size_t old = video->delivered();
  TsReport report = waitForPes(old + 1);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  std::vector<const qast_test::TsPes*> pes = report.pesOf(kVideoPid);
  ASSERT_EQ(pes.size(), old + 1);
  for (size_t i = 0; i < old; i++) {
    ASSERT_EQ(pes[i]->payload, patternBytes(3000, uint8_t(i))) << i;
  }
  // The pattern seed 0xEE lies outside the 0 to 29 used for the old source, so the two cannot be
  // mistaken for each other.
  EXPECT_EQ(pes[old]->payload, patternBytes(3000, 0xEE));
}

TEST_F(NorlaMP2TSWriterTest, SourceStartFailureLeavesTheRecordIdle) {
  makeWriter();
  // The results are scripted before the writer starts and are used up by the source's start calls.
  // An error other than missing data ends the attempt: one start and no read.
  video->pushStartResult(-5);
  ASSERT_EQ(writer->addSource(video), 0);
  // A start without data yet is retried.
  audio->pushStartResult(android::NOT_ENOUGH_DATA);
  ASSERT_EQ(writer->addSource(audio), 0);
  start();
  EXPECT_TRUE(log.waitFor(ANDROID_LOG_ERROR, kTag, "Failed to start source: -5",
                          android::seconds_to_nanoseconds(10)));
  EXPECT_TRUE(eventually([&] { return audio->starts() == 2 && audio->reads() > 0; }));
  // The retry stops the source before it starts it again, which makes one stop for two starts.
  EXPECT_EQ(audio->stops(), 1);
  audio->pushUnit(patternBytes(10, 1), 0);
  waitForPes(1);
  EXPECT_EQ(video->starts(), 1);
  EXPECT_EQ(video->reads(), 0);
}

TEST_F(NorlaMP2TSWriterTest, QuirksRestartCountersAndVersionWhenTheStreamsChange) {
  makeWriter();
  writer->enableQuirks();
  ASSERT_EQ(writer->addSource(video), 0);
  start();
  for (int i = 0; i < 3; i++) video->pushUnit(patternBytes(400, uint8_t(i)), i * 1000);
  TsReport report = waitForPes(3);
  // With quirks the first PMT has version 0, not 1 as in the other tests, and it is 0 again after
  // the streams change.
  EXPECT_EQ(outline(report), "PAT PMT0:V PCR V V V");
  // The streams change while a long unit is being written, and audio comes
  // in before the rest of it.
  capture.holdAt(capture.packets() + 1);
  std::vector<uint8_t> big = patternBytes(100000, 9);
  video->pushUnit(big, 10000);
  ASSERT_TRUE(capture.waitHeld());
  // The call must return although the mux thread is held, so adding a stream cannot wait for the
  // unit in progress.
  ASSERT_EQ(writer->addSource(audio), 0);
  audio->pushUnit(patternBytes(100, 1), 20000);
  ASSERT_TRUE(eventually([&] { return Peer::queued(writer, 0) == 1; }));
  capture.resume();
  report = waitForPes(5);
  // The video unit in progress is finished before the tables restart. The
  // new PAT repeats the first to the byte, counter included, so the reader
  // takes it for a duplicate packet.
  EXPECT_EQ(outline(report), "PAT PMT0:V PCR V V V V PMT0:AV PCR A");
  std::vector<const qast_test::TsPes*> v = report.pesOf(kVideoPid);
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[3]->payload, big);
  EXPECT_EQ(v[3]->lastPacket - v[3]->firstPacket + 1, v[3]->packetCount);
  // Counters restart at 0.
  ASSERT_EQ(report.pmts.size(), 2u);
  EXPECT_EQ(report.packets[report.pmts[1].packet].continuityCounter, 0);
  // The reader leaves the repeated PAT out of its list of tables, but the packet is still in the
  // packet list, so it is found as the one before the second PMT.
  EXPECT_EQ(report.packets[report.pmts[1].packet - 1].pid, 0);
  EXPECT_EQ(report.packets[report.pmts[1].packet - 1].continuityCounter, 0);
  // Points into the current report, so it has to be used before the report is assigned again
  // below.
  const qast_test::TsPes* sound = report.pesOf(kAudioPid)[0];
  EXPECT_EQ(report.packets[sound->firstPacket].continuityCounter, 0);
  video->pushUnit(patternBytes(100, 2), 30000);
  report = waitForPes(6);
  // Index 4 is the fifth video unit, after three short ones and the long one. It is the first
  // since the restart, so the video counter must begin at 0 as well.
  EXPECT_EQ(report.packets[report.pesOf(kVideoPid)[4]->firstPacket].continuityCounter, 0);
}

TEST_F(NorlaMP2TSWriterTest, StopReleasesEveryBufferAndJoinsTheThreads) {
  startWith({audio, video});
  // A stop that comes before a source's start message has run leaves that
  // source alone, which this test is not about.
  ASSERT_TRUE(eventually([&] { return audio->started() && video->started(); }));
  // The mux thread stays inside the release of the first unit, so the
  // others wait in the queue.
  video->holdReleases();
  // The first unit is stuck in its release, which leaves exactly two in the queue when the stop
  // comes.
  for (int i = 0; i < 3; i++) video->pushUnit(patternBytes(100, uint8_t(i)), i * 1000);
  ASSERT_TRUE(eventually([&] { return video->releaseHeld() && Peer::queued(writer, 1) == 2; }));
  // The stop joins the mux thread, which is blocked until the releases are opened, so it must run
  // on a thread of its own or the test would lock up.
  std::thread stopper([&] { EXPECT_EQ(writer->stop(), 0); });
  // Gives the stop time to get under way while the release is still held.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  video->openReleases();
  stopper.join();
  EXPECT_EQ(video->held(), 0u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Stopping mux thread"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Stopping src 0"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Stopping src 1"), 1u);
  EXPECT_EQ(audio->stops(), 1);
  EXPECT_EQ(video->stops(), 1);
  EXPECT_EQ(video->mostHeldAtStop(), 0u);
  // A joined thread may take a moment to leave the process's list.
  EXPECT_TRUE(eventually([] {
    return threadsNamed("qast_mux") + threadsNamed("qast_video_mux") +
               threadsNamed("qast_audio_aac") ==
           0;
  }));

  // A second stop succeeds and changes nothing, whereas resuming a stopped writer is fatal.
  EXPECT_EQ(writer->stop(), 0);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Muxer already stopped, returning"), 1u);
  EXPECT_EQ(writer->waitForDrain(1), android::ERROR_END_OF_STREAM);
  EXPECT_DEATH(writer->resume(), "CHECK\\(mStarted\\) failed");

  // The records stay: a new start restarts both sources.
  capture.clear();
  start();
  EXPECT_TRUE(eventually([&] { return audio->starts() == 2 && video->starts() == 2; }));
  EXPECT_DEATH(start(), "CHECK\\(!mStarted\\) failed");
  EXPECT_EQ(writer->resume(), 0);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Resuming src 0"), 1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Resuming src 1"), 1u);
  video->pushUnit(patternBytes(100, 7), 5000);
  TsReport report = waitForPes(1);
  ASSERT_EQ(report.pes.size(), 1u);
  // Units that were waiting when the writer stopped were released and do not come out after the
  // restart; otherwise one of them would be first here.
  EXPECT_EQ(report.pes[0].payload, patternBytes(100, 7));
}

TEST_F(NorlaMP2TSWriterTest, RtpNumbersStartAtZeroAndRunOnAcrossFlushesAndRestarts) {
  startWith({audio, video});
  const uint32_t ssrc = Peer::rtpPacketInfo(writer).ssrc;
  for (int run = 0; run < 2; run++) {
    for (int i = 0; i < 4; i++) {
      video->pushUnit(patternBytes(3000, uint8_t(i)), i * 1000);
      audio->pushUnit(patternBytes(500, uint8_t(i)), i * 1000);
      // The capture is not cleared between the runs, so the count goes on: 2 after the first pair,
      // 8 at the end of the first run and 16 at the end of the second. Waiting after each pair
      // forces many small flushes.
      waitForPes(size_t(run * 8 + 2 * i + 2));
    }
    writer->stop();
    if (run == 0) start();
  }
  qast_test::RtpReport rtp = capture.rtpReport();
  // Continuity, a constant SSRC and whole TS packets, run to run.
  EXPECT_TRUE(rtp.faults.empty()) << rtp.faultText();
  ASSERT_FALSE(rtp.packets.empty());
  EXPECT_EQ(rtp.packets[0].sequence, 0);
  // The number for the next packet equals the count sent so far, cut to the 16 bits of the RTP
  // field.
  EXPECT_EQ(Peer::rtpPacketInfo(writer).seqNum, uint16_t(rtp.packets.size()));
  for (const qast_test::RtpPacketRecord& p : rtp.packets) {
    // The writer keeps the SSRC as it lies in the packet, and the reader takes those bytes in
    // network order, so the two differ by a byte swap.
    EXPECT_EQ(p.ssrc, __builtin_bswap32(ssrc));
    // The session clock stands still: 10^12 ns at 90 kHz.
    EXPECT_EQ(p.timestamp, 90000000u);
  }
  // The restart begins the continuity counters anew; the units are all there.
  EXPECT_EQ(qast_test::readTransportStream(rtp.ts).pes.size(), 16u);
}

TEST_F(NorlaMP2TSWriterTest, SinkAddressThatIsNotDottedIpv4StartsAndSendsNothing) {
  makeWriter();
  ASSERT_EQ(writer->addSource(video), 0);
  ASSERT_EQ(writer->start(android::String8("256.1.1.1"), capture.rtpPort(), 0, 0), 0);
  video->pushUnit(patternBytes(3000, 1), 0);
  // The units are still taken and released, so a bad address does not leave a source waiting for
  // its buffers.
  EXPECT_TRUE(eventually([&] { return video->delivered() == 1 && video->held() == 0; }));
  EXPECT_EQ(writer->stop(), 0);
  // Not even an attempt to send is made.
  EXPECT_EQ(capture.seam().callCount(), 0u);
  EXPECT_EQ(capture.packets(), 0u);
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                      "Sink IP address 256.1.1.1 is not a valid IPv4 address, nothing will be sent"),
            1u);
}

TEST_F(NorlaMP2TSWriterTest, LargestBatchesReachTheCaptureWithoutLoss) {
  android::testing::setProperty("qast.mux.batch_size", "300");
  startWith({video});
  // Each unit fills more than 300 RTP packets, so each brings at least one
  // full batch however the writer's flushes fall.
  const size_t kUnits = 4;
  // 400000 bytes take at least 2174 TS packets, and at seven to an RTP packet that is 311 RTP
  // packets, just over one full batch of 300.
  const size_t kSize = 400000;
  for (size_t i = 0; i < kUnits; i++) {
    video->pushUnit(patternBytes(kSize, uint8_t(i)), int64_t(i) * 16683);
  }
  ASSERT_EQ(waitForPes(kUnits).pes.size(), kUnits);
  // The reader may have seen the last unit before all of it came; once the
  // writer has stopped, all of it has.
  writer->stop();
  TsReport report = capture.report();
  // Drops on the capture's socket are among the faults.
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  ASSERT_EQ(report.pes.size(), kUnits);
  for (size_t i = 0; i < kUnits; i++) EXPECT_EQ(report.pes[i].payload, patternBytes(kSize, uint8_t(i)));
  size_t full = 0;
  for (const qast_test::SendSeam::Call& call : capture.seam().calls()) {
    if (call.lengths.size() == 300) {
      full++;
      // The result is the number of packets taken, so 300 means that the whole batch went in one
      // call.
      EXPECT_EQ(call.result, 300);
    }
  }
  // 300 packets of 1328 octets, a 12 octet header and seven TS packets each, make 398400 octets in
  // a call.
  EXPECT_GE(full, kUnits) << "398 KB calls";
  EXPECT_EQ(capture.udp().drops(), 0u);
  RecordProperty("receive_buffer_bytes", capture.udp().receiveBufferBytes());
}

TEST_F(NorlaMP2TSWriterTest, UnknownMessageIsFatal) {
  makeWriter();
  ASSERT_EQ(writer->addSource(video), 0);
  // The start is part of the statement so that the looper threads run in the child process, where
  // the message must be handled. The pause keeps the child alive until then; if it gets to the
  // end, the test fails.
  EXPECT_DEATH(
      {
        start();
        sp<android::AHandler> record = Peer::stream(writer, kVideo).source;
        sp<android::AMessage> msg = new android::AMessage(FOURCC('w', 'h', 'a', 't'), record);
        msg->post();
        std::this_thread::sleep_for(std::chrono::seconds(5));
      },
      "Should not be here\\.");
}

TEST_F(NorlaMP2TSWriterTest, DrainWaitOutlastsForeignWakeUps) {
  startWith({video});
  // The mux thread stays inside the release of the unit, before the marker.
  video->holdReleases();
  video->pushUnit(patternBytes(100, 1), 0);
  ASSERT_TRUE(eventually([&] { return video->releaseHeld(); }));
  std::atomic<bool> returned{false};
  android::status_t result = -1;
  std::thread waiter([&] {
    result = writer->waitForDrain(1);
    returned = true;
  });
  // The marker waits behind the held unit, which shows that the waiter has queued it before the
  // wake-ups begin.
  ASSERT_TRUE(eventually([&] { return Peer::queued(writer, 1) == 1; }));
  for (int i = 0; i < 5; i++) {
    // Wakes the waiter although its marker has not been reached, so it has to check for that again
    // and go back to waiting.
    Peer::broadcastDrainCondition(writer, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(returned);
  video->openReleases();
  waiter.join();
  // The plain variable is read only after the join, when the waiter has finished writing it.
  EXPECT_EQ(result, 0);
  EXPECT_EQ(video->held(), 0u);
}

TEST_F(NorlaMP2TSWriterTest, ReplaceAndFormatChangeCyclesHoldNoBufferAtAnyStop) {
  makeWriter();
  audio->generate(1500, std::chrono::microseconds(300), 7);
  ASSERT_EQ(writer->addSource(audio), 0);
  // Holds on to all replaced sources, so their buffers can be checked once more after the writer
  // has stopped.
  std::vector<sp<ScriptedSource>> sources;
  start();
  for (int cycle = 0; cycle < 200; cycle++) {
    sp<ScriptedSource> source = sourceOf(ScriptedSource::avc());
    source->generate(2500, std::chrono::microseconds(100), 3);
    ASSERT_EQ(writer->addSource(source), 0);
    if (!sources.empty()) {
      // Refers to an element of the vector, so it must not be used after the push_back below,
      // which may move the elements.
      const sp<ScriptedSource>& old = sources.back();
      ASSERT_EQ(old->mostHeldAtStop(), 0u) << cycle;
      ASSERT_EQ(old->held(), 0u) << cycle;
      ASSERT_FALSE(old->started()) << cycle;
    }
    sources.push_back(source);
    // A second start means the source has also been through a restart of its own, so each cycle
    // covers a replacement and a format change.
    ASSERT_TRUE(eventually([&] { return source->starts() >= 2 && source->delivered() >= 2; }))
        << cycle;
    // Keeps the capture from growing over all 200 cycles.
    if (cycle % 20 == 0) capture.clear();
  }
  ASSERT_EQ(writer->stop(), 0);
  for (const sp<ScriptedSource>& source : sources) {
    EXPECT_EQ(source->mostHeldAtStop(), 0u);
    EXPECT_EQ(source->held(), 0u);
  }
  EXPECT_EQ(audio->mostHeldAtStop(), 0u);
  EXPECT_EQ(audio->held(), 0u);
  // At least one restart while running, besides the final stop.
  EXPECT_GE(audio->stops(), 2);
}

TEST_F(NorlaMP2TSWriterTest, WriterReleasedWhileStartedEndsItsThreadsAndSources) {
  startWith({audio, video});
  video->pushUnit(patternBytes(100, 1), 0);
  waitForPes(1);
  // Each source is started on its own looper; the audio one may not be yet.
  ASSERT_TRUE(eventually([&] { return audio->started(); }));
  // Nothing of the writer's own holds it.
  EXPECT_EQ(writer->getStrongCount(), 1);
  android::wp<NorlaMP2TSWriter> weak = writer;
  // Drops the last reference, so the destructor runs here, on the test's thread. No stop was
  // called, so it has to end the threads and stop the sources itself.
  writer.clear();
  EXPECT_EQ(weak.promote(), nullptr);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag,
                      "virtual norla::qast::NorlaMP2TSWriter::~NorlaMP2TSWriter() entry"),
            1u);
  EXPECT_EQ(log.count(ANDROID_LOG_INFO, kTag, "Stopping mux thread"), 1u);
  EXPECT_TRUE(eventually([] {
    return threadsNamed("qast_mux") + threadsNamed("qast_video_mux") +
               threadsNamed("qast_audio_aac") ==
           0;
  }));
  EXPECT_EQ(audio->stops(), 1);
  EXPECT_EQ(video->stops(), 1);
  EXPECT_FALSE(video->started());
  EXPECT_EQ(video->held(), 0u);
}

TEST_F(NorlaMP2TSWriterTest, AudioUnitTooLongForItsPesLengthIsDropped) {
  startWith({audio});
  // The 16 bit PES length counts 10 octets besides the payload: 65525 + 10 = 65535 just fits, and
  // one byte more would need 65536.
  audio->pushUnit(patternBytes(65525, 1), 0);
  audio->pushUnit(patternBytes(65526, 2), 1000);
  audio->pushUnit(patternBytes(300, 3), 2000);
  // The dropped unit must be released like the others, so nothing may be held after three
  // deliveries.
  EXPECT_TRUE(eventually([&] { return audio->delivered() == 3 && audio->held() == 0; }));
  TsReport report = waitForPes(2);
  EXPECT_TRUE(report.faults.empty()) << report.faultText();
  std::vector<const qast_test::TsPes*> pes = report.pesOf(kAudioPid);
  ASSERT_EQ(pes.size(), 2u);
  EXPECT_EQ(pes[0]->packetLength, 65535);
  EXPECT_EQ(pes[0]->payload, patternBytes(65525, 1));
  // 300 + 10. The unit after the dropped one goes out as usual, and the report shows no fault
  // where the drop happened.
  EXPECT_EQ(pes[1]->packetLength, 310);
  EXPECT_EQ(pes[1]->payload, patternBytes(300, 3));
  EXPECT_EQ(log.count(ANDROID_LOG_ERROR, kTag,
                      "Audio access unit of 65526 bytes too large for a PES packet, dropped"),
            1u);
}

}  // namespace
}  // namespace qast
}  // namespace norla
