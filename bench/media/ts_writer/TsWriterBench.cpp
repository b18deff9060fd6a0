// TS packets per second for access units of 200 B, 2 KB, 50 KB and 300 KB:
// (a) the packetisation alone on one thread, (b) the whole writer with its
// source looper, queue and mux thread, (c) the packetisation with the RTP
// sender's real sendmmsg into a UDP socket on the loopback interface, all
// on the calling thread (pin it to one core with taskset), and the anchor,
// the same units packed by libavformat's mpegts muxer into a discarding I/O
// context. The table compares (a) with the anchor per access unit and per
// TS packet: the two pack a unit into different numbers of TS packets
// (TS_packets_per_unit), so neither figure alone is the whole comparison.
//
// With "--profile <ours|anchor> <bytes> <units>" the program packs that many
// units once, inside profileRun(), for the callgrind script beside it.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include <mediafw/MediaBuffer.h>
#include <mediafw/MetaData.h>

#include "media/MetaDataKeys.h"
#include "media/NorlaMP2TSWriter.h"
#include "media/PacketSender.h"
#include "media/SendMmsg.h"
#include "media/SyncedClock.h"
#include "bench/RatioReporter.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/ScriptedSource.h"

#ifdef QAST_HAVE_LIBAVFORMAT
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/mem.h>
}
#endif

namespace {

using android::MediaBuffer;
using android::sp;
using norla::qast::NorlaMP2TSWriter;
using Peer = norla::qast::NorlaMP2TSWriterTestPeer;

const int64_t kFrameUs = 16683;  // 60000/1001 frames per second

std::atomic<uint64_t> gTsPackets{0};

// Counts the TS packets that the sender would send and sends nothing, so the
// figures stay those of the writer, as for the anchor's discarding output.
void countPackets() {
  norla::qast::setSendMmsgFunction([](int, struct mmsghdr* messages, unsigned int count, int) {
    for (unsigned i = 0; i < count; i++) {
      messages[i].msg_len = unsigned(messages[i].msg_hdr.msg_iov[0].iov_len);
      gTsPackets.fetch_add((messages[i].msg_len - 12) / 188, std::memory_order_relaxed);
    }
    return int(count);
  });
}

// An Annex B access unit: delimiter, IDR slice start code, then pattern.
std::vector<uint8_t> accessUnit(size_t size) {
  std::vector<uint8_t> unit(size);
  const uint8_t head[] = {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, 0x65};
  for (size_t i = 0; i < size; i++) unit[i] = uint8_t(i * 31 + 7);
  memcpy(unit.data(), head, size < sizeof(head) ? size : sizeof(head));
  return unit;
}

// Keeps one buffer alive across the writer's releases.
class KeepBuffer : public android::MediaBufferObserver {
 public:
  void signalBufferReturned(MediaBuffer*) override {}
};

// (a): one writer's packetisation on the calling thread.
class Packetiser {
 public:
  // port: where the RTP sender sends (only a real send reaches it).
  explicit Packetiser(size_t size, uint16_t port = 19000)
      : mWriter(new NorlaMP2TSWriter(new norla::qast::SyncedClock, false, nullptr)) {
    Peer::attachPacketSender(mWriter, android::String8("127.0.0.1"), port);
    Peer::setStream(mWriter, NorlaMP2TSWriter::StreamVideo, true, 0x1B, 0x1011, 0xEA, 0);
    std::vector<uint8_t> unit = accessUnit(size);
    mBuffer = new MediaBuffer(size);
    memcpy(mBuffer->data(), unit.data(), size);
    mBuffer->meta_data()->setInt32(norla::qast::kKeyStreamType, NorlaMP2TSWriter::StreamVideo);
    mBuffer->setObserver(&mKeep);
  }
  ~Packetiser() {
    mBuffer->setObserver(nullptr);
    mBuffer->release();
  }

  void unit() {
    mBuffer->meta_data()->setInt64(norla::qast::kKeyTime, mTime);
    mTime += kFrameUs;
    mBuffer->add_ref();
    NorlaMP2TSWriter::MuxContext& context = Peer::context(mWriter, NorlaMP2TSWriter::StreamVideo);
    mWriter->prepareAccessUnit(context, mBuffer);
    while (mWriter->writeAccessUnit(context)) {
    }
  }
  void flush() { Peer::flushPacketSender(mWriter); }

 private:
  KeepBuffer mKeep;
  sp<NorlaMP2TSWriter> mWriter;
  MediaBuffer* mBuffer;
  int64_t mTime = 0;
};

#ifdef QAST_HAVE_LIBAVFORMAT
// The anchor: the mpegts muxer with one H.264 stream, PCR and PAT near
// 50 ms, writing into an I/O context that counts and drops the bytes.
class Anchor {
 public:
  explicit Anchor(size_t size) : mUnit(accessUnit(size)) {
    avformat_alloc_output_context2(&mContext, nullptr, "mpegts", nullptr);
    AVStream* stream = avformat_new_stream(mContext, nullptr);
    stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    stream->codecpar->codec_id = AV_CODEC_ID_H264;
    stream->codecpar->width = 1280;
    stream->codecpar->height = 720;
    stream->time_base = AVRational{1, 1000000};
    const int kIoSize = 32768;
    mIoBuffer = static_cast<uint8_t*>(av_malloc(kIoSize));
    mContext->pb = avio_alloc_context(mIoBuffer, kIoSize, 1, this, nullptr, &Anchor::discard,
                                      nullptr);
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pcr_period", "50", 0);
    av_dict_set(&options, "pat_period", "0.05", 0);
    if (avformat_write_header(mContext, &options) < 0) abort();
    av_dict_free(&options);
    mPacket = av_packet_alloc();
  }
  ~Anchor() {
    av_write_trailer(mContext);
    av_packet_free(&mPacket);
    av_freep(&mContext->pb->buffer);
    avio_context_free(&mContext->pb);
    avformat_free_context(mContext);
  }

  void unit() {
    av_packet_unref(mPacket);
    mPacket->data = mUnit.data();
    mPacket->size = int(mUnit.size());
    mPacket->pts = mPacket->dts = mTime;
    mPacket->stream_index = 0;
    mTime += kFrameUs;
    if (av_write_frame(mContext, mPacket) < 0) abort();
  }
  void flush() { avio_flush(mContext->pb); }
  uint64_t packets() const { return mBytes / 188; }

 private:
  static int discard(void* opaque, uint8_t*, int size) {
    static_cast<Anchor*>(opaque)->mBytes += uint64_t(size);
    return size;
  }

  std::vector<uint8_t> mUnit;
  AVFormatContext* mContext = nullptr;
  uint8_t* mIoBuffer = nullptr;
  AVPacket* mPacket = nullptr;
  int64_t mTime = 0;
  uint64_t mBytes = 0;
};
#endif

void setRate(benchmark::State& state, uint64_t packets) {
  state.SetItemsProcessed(int64_t(state.iterations()));
  state.counters["TS_packets_per_s"] = benchmark::Counter(double(packets), benchmark::Counter::kIsRate);
  state.counters["TS_packets_per_unit"] = double(packets) / double(state.iterations());
}

void BM_Packetise(benchmark::State& state) {
  countPackets();
  Packetiser packetiser(size_t(state.range(0)));
  gTsPackets = 0;
  for (auto _ : state) packetiser.unit();
  packetiser.flush();
  setRate(state, gTsPackets);
  norla::qast::setSendMmsgFunction(nullptr);
}

// A UDP socket on the loopback interface at a port of the system's choice;
// nothing reads it, so once its buffer is full the kernel drops what comes.
class LoopbackSink {
 public:
  LoopbackSink() : mFd(socket(AF_INET, SOCK_DGRAM, 0)) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (mFd < 0 || bind(mFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(mFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
      abort();
    }
    mPort = ntohs(a.sin_port);
  }
  ~LoopbackSink() { close(mFd); }
  uint16_t port() const { return mPort; }

 private:
  int mFd;
  uint16_t mPort = 0;
};

void BM_PacketiseSocket(benchmark::State& state) {
  LoopbackSink sink;
  norla::qast::setSendMmsgFunction([](int fd, struct mmsghdr* messages, unsigned int count, int flags) {
    const int sent = ::sendmmsg(fd, messages, count, flags);
    for (int i = 0; i < sent; i++) {
      gTsPackets.fetch_add((messages[i].msg_hdr.msg_iov[0].iov_len - 12) / 188, std::memory_order_relaxed);
    }
    return sent;
  });
  {
    Packetiser packetiser(size_t(state.range(0)), sink.port());
    gTsPackets = 0;
    for (auto _ : state) packetiser.unit();
    packetiser.flush();
  }
  setRate(state, gTsPackets);
  norla::qast::setSendMmsgFunction(nullptr);
}

void BM_WholeWriter(benchmark::State& state) {
  countPackets();
  const size_t size = size_t(state.range(0));
  std::vector<uint8_t> unit = accessUnit(size);
  sp<qast_test::ScriptedSource> source = new qast_test::ScriptedSource(qast_test::ScriptedSource::avc());
  {
    sp<NorlaMP2TSWriter> writer = new NorlaMP2TSWriter(new norla::qast::SyncedClock, false, nullptr);
    writer->addSource(source);
    writer->start(android::String8("127.0.0.1"), 19000, 0, 0);
    gTsPackets = 0;
    int64_t time = 0;
    size_t pushed = 0;
    const int kBurst = 8;
    for (auto _ : state) {
      for (int i = 0; i < kBurst; i++, time += kFrameUs) source->pushUnit(unit, time);
      pushed += kBurst;
      while (source->delivered() < pushed || source->held() != 0) std::this_thread::yield();
    }
    writer->stop();
  }
  setRate(state, gTsPackets);
  norla::qast::setSendMmsgFunction(nullptr);
}

#ifdef QAST_HAVE_LIBAVFORMAT
void BM_AnchorLibavformat(benchmark::State& state) {
  Anchor anchor(size_t(state.range(0)));
  uint64_t before = anchor.packets();
  for (auto _ : state) anchor.unit();
  anchor.flush();
  setRate(state, anchor.packets() - before);
}
#endif

void sizes(benchmark::internal::Benchmark* b) {
  for (int size : {200, 2048, 51200, 307200}) b->Arg(size);
}

BENCHMARK(BM_Packetise)->Apply(sizes);
#ifdef QAST_HAVE_LIBAVFORMAT
BENCHMARK(BM_AnchorLibavformat)->Apply(sizes);
#endif
BENCHMARK(BM_PacketiseSocket)->Apply(sizes);
BENCHMARK(BM_WholeWriter)->Apply(sizes)->UseRealTime();

}  // namespace

// The span that the callgrind script counts: the units alone, without the
// set-up around them.
template <typename Packer>
__attribute__((noinline)) void packUnits(Packer& packer, int units) {
  for (int i = 0; i < units; i++) packer.unit();
  packer.flush();
}

extern "C" __attribute__((noinline)) void profileRun(void (*pack)(void*, int), void* packer,
                                                     int units) {
  pack(packer, units);
}

// Prints the TS packets made by the profiled units.
uint64_t profile(bool anchor, size_t size, int units) {
  if (anchor) {
#ifdef QAST_HAVE_LIBAVFORMAT
    Anchor a(size);
    uint64_t before = a.packets();
    profileRun([](void* p, int n) { packUnits(*static_cast<Anchor*>(p), n); }, &a, units);
    return a.packets() - before;
#else
    return 0;
#endif
  }
  Packetiser p(size);
  gTsPackets = 0;
  profileRun([](void* q, int n) { packUnits(*static_cast<Packetiser*>(q), n); }, &p, units);
  return gTsPackets;
}

int main(int argc, char** argv) {
  if (argc == 5 && strcmp(argv[1], "--profile") == 0) {
    bool anchor = strcmp(argv[2], "anchor") == 0;
    countPackets();
    uint64_t packets = profile(anchor, size_t(atol(argv[3])), atoi(argv[4]));
    printf("%llu\n", static_cast<unsigned long long>(packets));
    return packets > 0 ? 0 : 1;
  }
  qastbench::RatioReporter reporter;
#ifdef QAST_HAVE_LIBAVFORMAT
  for (int size : {200, 2048, 51200, 307200}) {
    const std::string ours = "BM_Packetise/" + std::to_string(size);
    const std::string anchor = "BM_AnchorLibavformat/" + std::to_string(size);
    reporter.addPair(ours, anchor);
    reporter.addPairOn("TS_packets_per_s", ours, anchor);
  }
#endif
  return qastbench::runBenchmarks(argc, argv, reporter);
}
