// Datagrams per second through Rtcp::parse, the cost a flood from the sink's
// address could force, beside GStreamer's RTCP buffer reader over the same
// datagrams; and sender reports built per second.
#include <benchmark/benchmark.h>

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <looper/ABuffer.h>
#include <utils/List.h>
#include <utils/String8.h>

#include "bench/RatioReporter.h"
#include "media/Rtcp.h"
#include "support/streamcheck/RtcpBuilder.h"

#ifdef QAST_HAVE_GST_RTP
#include <gst/gst.h>
#include <gst/rtp/gstrtcpbuffer.h>
#endif

namespace {

using android::sp;
using norla::qast::Rtcp;
using norla::qast::RtcpPacket;
using qast_test::Bytes;
namespace build = qast_test::rtcp_build;

// One object without a listener serves all benchmarks. It is made on the first call, which happens
// while main builds its table of cases, so its construction is never timed.
sp<Rtcp> rtcpObject() {
  static sp<Rtcp> rtcp = new Rtcp(android::wp<Rtcp::IRtcpListener>(),
                                   android::String8("127.0.0.1"), 0, 0);
  return rtcp;
}

// (a) what a sink usually sends.
Bytes sinkDatagram() {
  qast_test::RtcpBlock block;
  block.ssrc = 0x11223344;
  block.cumulativeLost = 3;
  // The upper 16 bits count sequence number cycles: one wrap, then sequence number 0x2345.
  block.extendedHighestSequence = 0x00012345;
  block.jitter = 40;
  block.lastSr = 0x7E801234;
  // The unit is 1/65536 s, so 0x8000 is half a second.
  block.delaySinceLastSr = 0x00008000;
  // The report comes first because RTCP requires a compound packet to begin with a sender or
  // receiver report. Item type 1 is the CNAME.
  return build::compound({build::receiverReport(0xAABBCCDD, {block}),
                          build::sourceDescription({{0xAABBCCDD, {{1, "sink@192.168.49.100"}}}})});
}

// (b) the system's own report.
Bytes ownDatagram() {
  // The upper half of the NTP time, 0x83AA7E80, is the Unix epoch counted in NTP seconds, and the
  // lower half adds 0.5 s. The last argument takes 1316 payload octets, seven TS packets, for each
  // of 1234 packets.
  sp<android::ABuffer> b = rtcpObject()->createSenderReport(0x11223344, 0x83AA7E8080000000ULL,
                                                            90000, 1234, 1234 * 1316);
  return Bytes(b->data(), b->data() + b->size());
}

// (c) about 1,500 octets of everything the parser reads.
Bytes worstDatagram() {
  // 31 is the most that the five-bit count of a report can hold. The report takes 8 + 31 * 24 =
  // 752 octets.
  std::vector<qast_test::RtcpBlock> blocks(31);
  for (size_t i = 0; i < blocks.size(); i++) {
    blocks[i].ssrc = uint32_t(0x1000 + i);
    blocks[i].extendedHighestSequence = uint32_t(i * 7);
  }
  std::vector<qast_test::RtcpChunk> chunks;
  for (uint32_t c = 0; c < 3; c++) {
    qast_test::RtcpChunk chunk{0x2000 + c, {}};
    // Types 1 to 5 are CNAME, NAME, EMAIL, PHONE and LOC. A chunk has 4 octets of SSRC and 5 * (2
    // + 36) of items, 194 in all, padded to 196; three chunks and the header make 592.
    for (uint8_t type = 1; type <= 5; type++) chunk.items.push_back({type, std::string(36, 'a' + c)});
    chunks.push_back(chunk);
  }
  std::vector<uint32_t> ssrcs;
  for (uint32_t i = 0; i < 20; i++) ssrcs.push_back(0x3000 + i);
  // The goodbye has 4 + 20 * 4 octets and a reason of 1 + 35, so 120. The whole datagram is 752 +
  // 592 + 120 = 1464 octets.
  return build::compound({build::receiverReport(0xAABBCCDD, blocks), build::sourceDescription(chunks),
                          build::goodbye(ssrcs, true, "the sink is leaving the session now")});
}

// The buffer is built once, outside the timing, and parsed again in each iteration. The list is
// new each time, so packets do not pile up, and freeing them is part of the measured cost.
void parse(benchmark::State& state, Bytes bytes) {
  sp<Rtcp> rtcp = rtcpObject();
  sp<android::ABuffer> buffer = new android::ABuffer(bytes.data(), bytes.size());
  for (auto _ : state) {
    android::List<sp<RtcpPacket>> packets;
    // Any result but 0 ends the run with an error, so a rejected datagram cannot pass for a fast
    // one.
    if (rtcp->parse(buffer, packets) != 0) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(packets.size());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

#ifdef QAST_HAVE_GST_RTP
// Visits the packets of the datagram and adds up the fields it reads, so that the compiler cannot
// drop the reads. The validation is inside the loop and is timed with them.
void gstRead(benchmark::State& state, Bytes bytes) {
  for (auto _ : state) {
    if (!gst_rtcp_buffer_validate_data(bytes.data(), guint(bytes.size()))) {
      state.SkipWithError("not valid for GStreamer");
      break;
    }
    // Wraps the vector's memory without copying. No free function is given, so bytes stays the
    // owner and has to outlive the buffer, which is released at the end of each iteration.
    GstBuffer* buffer = gst_buffer_new_wrapped_full(GST_MEMORY_FLAG_READONLY, bytes.data(),
                                                    bytes.size(), 0, bytes.size(), nullptr, nullptr);
    GstRTCPBuffer rtcp = GST_RTCP_BUFFER_INIT;
    gst_rtcp_buffer_map(buffer, GST_MAP_READ, &rtcp);
    GstRTCPPacket packet;
    uint64_t sum = 0;
    for (gboolean more = gst_rtcp_buffer_get_first_packet(&rtcp, &packet); more;
         more = gst_rtcp_packet_move_to_next(&packet)) {
      switch (gst_rtcp_packet_get_type(&packet)) {
        case GST_RTCP_TYPE_SR: {
          guint32 ssrc, rtpTime, packets, octets;
          guint64 ntp;
          gst_rtcp_packet_sr_get_sender_info(&packet, &ssrc, &ntp, &rtpTime, &packets, &octets);
          sum += ssrc + ntp + rtpTime + packets + octets;
          break;
        }
        case GST_RTCP_TYPE_RR: {
          sum += gst_rtcp_packet_rr_get_ssrc(&packet);
          const guint count = gst_rtcp_packet_get_rb_count(&packet);
          for (guint i = 0; i < count; i++) {
            guint32 ssrc, highest, jitter, lsr, dlsr;
            guint8 fraction;
            gint32 lost;
            gst_rtcp_packet_get_rb(&packet, i, &ssrc, &fraction, &lost, &highest, &jitter, &lsr,
                                   &dlsr);
            sum += ssrc + fraction + guint32(lost) + highest + jitter + lsr + dlsr;
          }
          break;
        }
        case GST_RTCP_TYPE_SDES:
          for (gboolean item = gst_rtcp_packet_sdes_first_item(&packet); item;
               item = gst_rtcp_packet_sdes_next_item(&packet)) {
            sum += gst_rtcp_packet_sdes_get_ssrc(&packet);
            for (gboolean entry = gst_rtcp_packet_sdes_first_entry(&packet); entry;
                 entry = gst_rtcp_packet_sdes_next_entry(&packet)) {
              GstRTCPSDESType type;
              guint8 length;
              guint8* data;
              gst_rtcp_packet_sdes_get_entry(&packet, &type, &length, &data);
              // The length of an SDES item is a single octet, so at most 255 octets are copied.
              // The text gets no terminator and is not used as a C string.
              char text[256];
              memcpy(text, data, length);
              sum += guint(type) + length + uint8_t(text[0]);
            }
          }
          break;
        case GST_RTCP_TYPE_BYE: {
          const guint count = gst_rtcp_packet_bye_get_ssrc_count(&packet);
          for (guint i = 0; i < count; i++) sum += gst_rtcp_packet_bye_get_nth_ssrc(&packet, i);
          // The reason is a newly allocated string, or null when the packet has none; g_free
          // accepts both.
          gchar* reason = gst_rtcp_packet_bye_get_reason(&packet);
          if (reason != nullptr) sum += strlen(reason);
          g_free(reason);
          break;
        }
        default:
          break;
      }
    }
    // The mapping refers to the buffer, so it is undone before the reference is dropped.
    gst_rtcp_buffer_unmap(&rtcp);
    gst_buffer_unref(buffer);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
#endif

// n changes the times and counts, so no two neighbouring reports are alike. The products are
// 32-bit and wrap: n * 1316 first passes 2^32 at n = 3,263,653 and gives 52. Allocating and
// freeing each report is timed too.
void createSenderReport(benchmark::State& state) {
  sp<Rtcp> rtcp = rtcpObject();
  uint32_t n = 0;
  for (auto _ : state) {
    sp<android::ABuffer> report =
        rtcp->createSenderReport(0x11223344, Rtcp::getNtpTime(n), n * 9, n, n * 1316);
    benchmark::DoNotOptimize(report->data());
    n++;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef QAST_HAVE_GST_RTP
  // Runs before any GStreamer call and takes its own options out of argv before the benchmark
  // flags are parsed.
  gst_init(&argc, &argv);
#endif
  qastbench::RatioReporter reporter;
  const struct {
    const char* name;
    Bytes bytes;
    double target;
  } cases[] = {
      {"sink_rr_sdes", sinkDatagram(), 0.5},
      {"own_sr_sdes", ownDatagram(), 0},
      {"worst_1500", worstDatagram(), 0},
  };
  for (const auto& c : cases) {
    const std::string name = c.name;
    // Registered at run time because each benchmark needs its own datagram. The library keeps
    // copies of the name and of the octets, so neither the temporary string nor the table has to
    // last.
    benchmark::RegisterBenchmark(("parse/" + name).c_str(), parse, c.bytes);
#ifdef QAST_HAVE_GST_RTP
    benchmark::RegisterBenchmark(("gst/" + name).c_str(), gstRead, c.bytes);
    // Both names must equal the registered ones, or the reporter has no runs to pair.
    reporter.addPair("parse/" + name, "gst/" + name, c.target);
#endif
  }
  benchmark::RegisterBenchmark("createSenderReport", createSenderReport);
  return qastbench::runBenchmarks(argc, argv, reporter);
}
