// (a) Packets of 1328 octets per second from sendTo through the running
// queue to a loopback socket drained by a recvmmsg thread, the ring kept
// below 700 packets; anchor: one thread calling sendmmsg with 16 prepared
// messages per call to the same kind of socket. Target 0.8.
// (b) One sendTo with the loop not running, 700 per iteration, the ring
// emptied outside the timing; anchor: memcpy of 1328 octets into the next of
// 800 slots. Target 0.2.
// (c) The writer's peak stream (H.264 units of 33,333 octets at 60 per
// second and LPCM units of 1,924 octets every 10 ms) over the paced path for
// 10 s: the queue thread's CPU time and sendmmsg calls per packet, the mean
// send latency, idle wake-ups per second, drops, and the headroom of (a)
// over the peak packet rate (target at least 20).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include <utils/String8.h>
#include <utils/testing/Properties.h>

#include "bench/MachineContext.h"
#include "bench/RatioReporter.h"
#include "media/DeferredQueue.h"
#include "media/Nanosleep.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/QastMediaInterface.h"
#include "media/SendMmsg.h"
#include "media/SyncedClock.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/ScriptedSource.h"
#include "tests/support/UdpCapture.h"

namespace {

using android::sp;
using norla::qast::DeferredQueue;
using Peer = norla::qast::DeferredQueueTestPeer;

// An RTP header of 12 octets and seven TS packets of 188: 12 + 7 * 188 = 1328.
const size_t kRtpLength = 1328;
const int kSlots = 800;

// Stays 0 when a filter leaves (a) out, and BM_PeakRatePaced then reports no headroom. Reporter
// fills it once the runs of (a) are reported, so (a) has to be registered before (c).
std::atomic<double> gThroughput{0};  // (a), for the headroom of (c)

// A drained loopback sink that keeps nothing.
struct Sink {
  std::atomic<uint64_t> received{0};
  // Declared after received, so it is constructed later and destroyed first: its callback writes
  // to that counter through this.
  qast_test::UdpCapture udp{[this](const qast_test::UdpCapture::Datagram&) { received++; }, false};
  sockaddr_in address() const {
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_port = htons(udp.port());
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return to;
  }
};

// Builds a version 2 RTP header without padding, extension or CSRC entries, payload type 33
// (MPEG-2 TS), and the sequence number in network order: 0x1234 gives p[2] = 0x12 and p[3] = 0x34.
// The remaining octets, timestamp and SSRC included, keep the filler 0x47.
std::vector<uint8_t> rtpPacket(uint16_t seq) {
  std::vector<uint8_t> p(kRtpLength, 0x47);
  p[0] = 0x80;
  p[1] = 33;
  p[2] = uint8_t(seq >> 8);
  p[3] = uint8_t(seq);
  return p;
}

// The producer yields while the ring holds 700 packets or more, so the timed loop soon runs at the
// pace of the queue's thread rather than at that of sendTo. The wait for the last packets comes
// after the loop and is not timed.
void BM_QueueThroughput(benchmark::State& state) {
  Sink sink;
  const sockaddr_in to = sink.address();
  int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  sp<DeferredQueue> queue = new DeferredQueue;
  queue->setSendSocket(fd);
  queue->start();
  std::vector<uint8_t> packet = rtpPacket(0);
  uint16_t seq = 0;
  for (auto _ : state) {
    while (Peer::queLen(queue) >= 700) std::this_thread::yield();
    // Only the sequence number changes between packets; seq wraps from 65535 to 0 without special
    // handling.
    packet[2] = uint8_t(seq >> 8);
    packet[3] = uint8_t(seq++);
    queue->sendTo(packet.data(), int32_t(kRtpLength), reinterpret_cast<const sockaddr*>(&to));
  }
  while (Peer::queLen(queue) > 0) std::this_thread::yield();
  // The ring has run empty by here. The socket belongs to this function and is closed only after
  // stop(), because the queue sends on it.
  queue->stop();
  close(fd);
  // This makes the library publish items_per_second, the counter that Reporter looks up for the
  // headroom.
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["dropped"] = double(Peer::stats(queue).qvfErr + Peer::stats(queue).sendErr);
}

void BM_AnchorSendmmsg16(benchmark::State& state) {
  Sink sink;
  sockaddr_in to = sink.address();
  int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  int size = 65536;
  setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
  static uint8_t data[16][kRtpLength];
  iovec iov[16];
  mmsghdr messages[16];
  for (int i = 0; i < 16; i++) {
    iov[i] = {data[i], kRtpLength};
    // Clears the control pointer, lengths and flags too, which the kernel would otherwise read as
    // stack garbage. The headers are then reused for each call, since sendmmsg writes back only
    // msg_len and leaves the addresses and vectors alone.
    memset(&messages[i], 0, sizeof(messages[i]));
    messages[i].msg_hdr.msg_name = &to;
    messages[i].msg_hdr.msg_namelen = sizeof(to);
    messages[i].msg_hdr.msg_iov = &iov[i];
    messages[i].msg_hdr.msg_iovlen = 1;
  }
  int64_t sent = 0;
  for (auto _ : state) {
    int r = sendmmsg(fd, messages, 16, 0);
    // sendmmsg returns the number of messages it took, which may be below 16, or -1. Adding only
    // positive results keeps the rate to messages the kernel accepted.
    sent += r > 0 ? r : 0;
  }
  close(fd);
  state.SetItemsProcessed(sent);
}

// start() is never called, so packets only pile up in the ring and the destination can keep port
// 0. That leaves the cost of sendTo alone, without contention from a sending thread.
void BM_SendTo(benchmark::State& state) {
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sp<DeferredQueue> queue = new DeferredQueue;
  const std::vector<uint8_t> packet = rtpPacket(1);
  for (auto _ : state) {
    for (int i = 0; i < 700; i++) {
      benchmark::DoNotOptimize(
          queue->sendTo(packet.data(), int32_t(kRtpLength), reinterpret_cast<const sockaddr*>(&to)));
    }
    // Pausing the timer has a cost of its own; with 700 sends per iteration that cost is spread
    // thin instead of swamping a single send.
    state.PauseTiming();
    Peer::discard(queue);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 700);
}

void BM_AnchorMemcpySlot(benchmark::State& state) {
  // Static because 800 * 1400 octets, about 1.1 MB, is a lot for a stack.
  static uint8_t slots[kSlots][1400];
  const std::vector<uint8_t> packet = rtpPacket(1);
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < 700; i++) {
      memcpy(slots[next], packet.data(), kRtpLength);
      benchmark::ClobberMemory();
      // The position carries over between iterations: the first fills slots 0 to 699, the second
      // 700 to 799 and then 0 to 599. The copies thus walk the whole array instead of hitting the
      // same cached slot.
      next = next + 1 == kSlots ? 0 : next + 1;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * 700);
}

// User plus system time of the calling thread since it began, so it has to be called on the thread
// being measured. 1,500 us of user and 500 us of system time give 2,000,000 ns.
int64_t threadCpuNs() {
  rusage usage;
  getrusage(RUSAGE_THREAD, &usage);
  return (int64_t(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000000000 +
         (int64_t(usage.ru_utime.tv_usec) + usage.ru_stime.tv_usec) * 1000;
}

void BM_PeakRatePaced(benchmark::State& state) {
  for (auto _ : state) {
    android::testing::setProperty("qast.abr.enable", "true");
    Sink sink;
    // The queue's calls and sleeps, with the CPU time of its thread.
    std::atomic<uint64_t> calls{0}, messages{0}, sleeps{0};
    std::atomic<int64_t> cpuNs{0};
    // Runs on the sending thread, hence the atomics. cpuNs is overwritten, not added to, because
    // threadCpuNs() is already a running total; its last value covers the thread up to its latest
    // send. messages counts what was handed to the call, whatever its result.
    norla::qast::setSendMmsgFunction([&](int fd, mmsghdr* m, unsigned n, int f) {
      int r = ::sendmmsg(fd, m, n, f);
      calls++;
      messages += n;
      cpuNs = threadCpuNs();
      return r;
    });
    // Each sleep made through this hook counts as one idle wake-up.
    norla::qast::setNanosleepFunction([&](const timespec* request, timespec* remaining) {
      sleeps++;
      return ::nanosleep(request, remaining);
    });
    sp<norla::qast::QastMediaInterface> link = new norla::qast::QastMediaInterface(nullptr);
    link->start();
    link->updateConfiguration(1920, 1080, 60);
    sp<qast_test::ScriptedSource> video =
        new qast_test::ScriptedSource(qast_test::ScriptedSource::avc());
    sp<qast_test::ScriptedSource> audio =
        new qast_test::ScriptedSource(qast_test::ScriptedSource::lpcm(48000));
    sp<norla::qast::NorlaMP2TSWriter> writer =
        new norla::qast::NorlaMP2TSWriter(new norla::qast::SyncedClock, false, link);
    writer->addSource(audio);
    writer->addSource(video);
    const std::vector<uint8_t> picture = qast_test::patternBytes(33333, 1);
    const std::vector<uint8_t> sound = qast_test::patternBytes(1924, 2);
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(10);
    writer->start(android::String8("127.0.0.1"), sink.udp.port(), 0, 0);
    sp<DeferredQueue> queue = norla::qast::PacketSenderTestPeer::queue(
        norla::qast::NorlaMP2TSWriterTestPeer::packetSender(writer));
    uint64_t pictures = 0, sounds = 0;
    double latency = 0;
    int latencySamples = 0;
    for (auto now = start; now < end; now = std::chrono::steady_clock::now()) {
      const int64_t nowUs =
          std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
      // The due time is computed from the count, not by adding a rounded period, so the error
      // never builds up: picture 1 is due at 16,666 us and picture 60 at exactly 1,000,000 us.
      const int64_t videoUs = int64_t(pictures) * 1000000 / 60;
      const int64_t audioUs = int64_t(sounds) * 10000;
      // At most one unit per stream is pushed in a pass. After a delay the loop catches up over
      // the next passes, and late units still carry their scheduled times.
      if (videoUs <= nowUs) {
        video->pushUnit(picture, videoUs);
        pictures++;
      }
      if (audioUs <= nowUs) {
        audio->pushUnit(sound, audioUs);
        sounds++;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // Divides by the time that really passed, which is a little over 10 s, and leaves out the
    // shutdown below.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const Peer::Stats stats = Peer::stats(queue);
    latency += stats.ttlAvg;
    latencySamples++;
    // The writer stops before the hooks are removed, and both come before the end of the scope,
    // because the hooks hold references to the local counters.
    writer->stop();
    norla::qast::setSendMmsgFunction(nullptr);
    norla::qast::setNanosleepFunction(nullptr);
    const double packets = double(messages.load());
    const double peakRate = packets / seconds;
    state.counters["RTP_packets_per_s"] = peakRate;
    state.counters["dq_cpu_ns_per_packet"] = packets > 0 ? double(cpuNs.load()) / packets : 0;
    state.counters["calls_per_packet"] = packets > 0 ? double(calls.load()) / packets : 0;
    state.counters["ttl_avg_s"] = latency / latencySamples;
    state.counters["idle_wakeups_per_s"] = double(sleeps.load()) / seconds;
    state.counters["qvf_err"] = double(stats.qvfErr);
    state.counters["send_err"] = double(stats.sendErr);
    state.counters["lost"] = packets - double(sink.received.load());
    const double throughput = gThroughput.load();
    // With 40,000 packets per second in (a) and a peak of 1,600, the headroom is 25.
    if (throughput > 0) state.counters["headroom"] = throughput / peakRate;
    android::testing::clearProperties();
  }
}

// Keeps the throughput of (a) for the headroom of (c).
class Reporter : public qastbench::RatioReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      const auto it = r.counters.find("items_per_second");
      // function_name is the bare name without the "/real_time" suffix, unlike the names given to
      // addPair in main. If several runs match, the last one stays.
      if (r.run_name.function_name == "BM_QueueThroughput" && it != r.counters.end()) {
        gThroughput = it->second.value;
      }
    }
    qastbench::RatioReporter::ReportRuns(runs);
  }
};

}  // namespace

// Wall time is needed here, as the sending happens on another thread whose work the CPU time of
// this one would miss.
BENCHMARK(BM_QueueThroughput)->UseRealTime();
BENCHMARK(BM_AnchorSendmmsg16)->UseRealTime();
BENCHMARK(BM_SendTo);
BENCHMARK(BM_AnchorMemcpySlot);
// One iteration already lasts 10 s, so the library must not repeat it to reach its minimum time.
BENCHMARK(BM_PeakRatePaced)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
  qastbench::addMachineContext();
  Reporter reporter;
  // The names must match the reported ones, and UseRealTime() appends "/real_time". The pair below
  // is measured in CPU time and has no suffix.
  reporter.addPair("BM_QueueThroughput/real_time", "BM_AnchorSendmmsg16/real_time", 0.8);
  reporter.addPair("BM_SendTo", "BM_AnchorMemcpySlot", 0.2);
  return qastbench::runBenchmarks(argc, argv, reporter);
}
