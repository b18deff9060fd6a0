// (a) RTP packets per second through the packet sender to a loopback socket
// that a second thread drains with recvmmsg, at batch sizes 1, 20 and 300,
// with the system calls per RTP packet counted through the send seam, and
// the anchor beside it: one sendto per 1328-byte datagram to the same socket.
// (b) The writer at the system's peak stream for 10 s of real time (H.264
// units of 33,333 bytes at 60 per second, LPCM units of 1,924 bytes every
// 10 ms): RTP packets per second, sendmmsg calls per RTP packet, CPU time of
// the mux thread per RTP packet, and the headroom, the packets per second of
// the same units unpaced over the paced rate.
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <utils/String8.h>
#include <utils/testing/Properties.h>

#include "media/NorlaMP2TSWriter.h"
#include "media/PacketSender.h"
#include "media/SendMmsg.h"
#include "media/SyncedClock.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/UdpCapture.h"

namespace {

using android::sp;
using norla::qast::NorlaMP2TSWriter;
using Sender = NorlaMP2TSWriter::PacketSender;

const size_t kRtpLength = 1328;

// Counts the sendmmsg calls and their messages, and keeps the CPU time of
// the calling thread, the mux thread, as of its latest call.
struct CallCounter {
  std::atomic<uint64_t> calls{0};
  std::atomic<uint64_t> messages{0};
  std::mutex lock;
  int64_t firstCpuNs = -1;  // guarded by lock
  int64_t lastCpuNs = 0;
  uint64_t messagesAtFirst = 0;
  uint64_t messagesAtLast = 0;

  void install(bool withCpu) {
    norla::qast::setSendMmsgFunction([this, withCpu](int fd, struct mmsghdr* m, unsigned n, int f) {
      int result = ::sendmmsg(fd, m, n, f);
      calls++;
      uint64_t total = messages += n;
      if (withCpu) {
        rusage usage;
        getrusage(RUSAGE_THREAD, &usage);
        int64_t ns = (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
                     (int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
        std::lock_guard<std::mutex> l(lock);
        if (firstCpuNs < 0) {
          firstCpuNs = ns;
          messagesAtFirst = total;
        }
        lastCpuNs = ns;
        messagesAtLast = total;
      }
      return result;
    });
  }
  ~CallCounter() { norla::qast::setSendMmsgFunction(nullptr); }
};

// A drained loopback sink that keeps nothing.
struct Sink {
  std::atomic<uint64_t> received{0};
  qast_test::UdpCapture udp{[this](const qast_test::UdpCapture::Datagram&) { received++; }, false};
};

// One RTP packet: seven TS packets written into their slots.
void writeRtpPacket(const sp<Sender>& sender, NorlaMP2TSWriter::RtpPacketInfo& info) {
  for (int i = 0; i < 7; i++) {
    uint8_t* slot = sender->startTsPacket(info);
    slot[0] = 0x47;
    slot[187] = uint8_t(i);
    sender->endTsPacket(info);
  }
}

void BM_Sender(benchmark::State& state) {
  const int batch = int(state.range(0));
  android::testing::setProperty("qast.mux.batch_size", std::to_string(batch));
  Sink sink;
  NorlaMP2TSWriter::RtpPacketInfo info;
  sp<Sender> sender = new Sender(android::String8("127.0.0.1"), sink.udp.port(), nullptr, nullptr,
                                 0, 0, info);
  for (auto _ : state) writeRtpPacket(sender, info);
  sender->flush(info);
  state.counters["RTP_packets_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  {
    // The calls of ten full batches, counted through the seam outside the
    // timed loop, whose speed the counting would touch.
    CallCounter counter;
    counter.install(false);
    for (int i = 0; i < 10 * batch; i++) writeRtpPacket(sender, info);
    state.counters["calls_per_RTP_packet"] = double(counter.calls) / double(10 * batch);
  }
  android::testing::clearProperties();
}

void BM_AnchorSendto(benchmark::State& state) {
  Sink sink;
  int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(sink.udp.port());
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  uint8_t datagram[kRtpLength] = {0x80, 0x21};
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        sendto(fd, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
  }
  close(fd);
  state.counters["RTP_packets_per_s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// RTP packets per second for one run of the writer with these sources.
struct WriterRun {
  double seconds;
  uint64_t rtpPackets;
  uint64_t calls;
  double cpuNsPerPacket;
};

WriterRun runWriter(bool paced, std::chrono::seconds duration) {
  Sink sink;
  CallCounter counter;
  counter.install(true);
  sp<qast_test::ScriptedSource> video = new qast_test::ScriptedSource(qast_test::ScriptedSource::avc());
  sp<qast_test::ScriptedSource> audio =
      new qast_test::ScriptedSource(qast_test::ScriptedSource::lpcm(48000));
  sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new norla::qast::SyncedClock, false, nullptr);
  writer->addSource(audio);
  writer->addSource(video);
  const std::vector<uint8_t> picture = qast_test::patternBytes(33333, 1);
  const std::vector<uint8_t> sound = qast_test::patternBytes(1924, 2);
  auto start = std::chrono::steady_clock::now();
  const auto end = start + duration;
  writer->start(android::String8("127.0.0.1"), sink.udp.port(), 0, 0);
  // Five audio units to three video units, as in the peak stream: on their
  // due times, or whenever few enough are still in the writer.
  uint64_t pictures = 0;
  uint64_t sounds = 0;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    const int64_t videoUs = int64_t(pictures) * 1000000 / 60;
    const int64_t audioUs = int64_t(sounds) * 10000;
    const int64_t nowUs =
        std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    const bool videoDue = paced ? videoUs <= nowUs
                                : pictures - (video->delivered() - video->held()) < 4;
    const bool audioDue = paced ? audioUs <= nowUs
                                : sounds * 3 < pictures * 5 &&
                                      sounds - (audio->delivered() - audio->held()) < 8;
    if (videoDue) {
      video->pushUnit(picture, videoUs);
      pictures++;
    }
    if (audioDue) {
      audio->pushUnit(sound, audioUs);
      sounds++;
    }
    if (!videoDue && !audioDue) {
      if (paced) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
      } else {
        std::this_thread::yield();
      }
    }
  }
  writer->stop();
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::lock_guard<std::mutex> l(counter.lock);
  uint64_t measured = counter.messagesAtLast - counter.messagesAtFirst;
  return {seconds, counter.messages, counter.calls,
          measured > 0 ? double(counter.lastCpuNs - counter.firstCpuNs) / double(measured) : 0.0};
}

void BM_PeakRate(benchmark::State& state) {
  for (auto _ : state) {
    WriterRun peak = runWriter(true, std::chrono::seconds(10));
    WriterRun unpaced = runWriter(false, std::chrono::seconds(2));
    const double peakRate = double(peak.rtpPackets) / peak.seconds;
    const double maxRate = double(unpaced.rtpPackets) / unpaced.seconds;
    state.counters["RTP_packets_per_s"] = peakRate;
    state.counters["calls_per_RTP_packet"] = double(peak.calls) / double(peak.rtpPackets);
    state.counters["mux_cpu_ns_per_RTP_packet"] = peak.cpuNsPerPacket;
    state.counters["max_RTP_packets_per_s"] = maxRate;
    state.counters["headroom"] = maxRate / peakRate;
  }
}

BENCHMARK(BM_Sender)->Arg(1)->Arg(20)->Arg(300)->UseRealTime();
BENCHMARK(BM_AnchorSendto)->UseRealTime();
BENCHMARK(BM_PeakRate)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  qastbench::RatioReporter reporter;
  return qastbench::runBenchmarks(argc, argv, reporter);
}
