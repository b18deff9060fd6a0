/*
 * Plays the sink's receiving end: it binds UDP sockets for RTP and RTCP, and a thread drains them,
 * feeds the RTP payload to a transport stream reader and a capture file, and answers sender
 * reports. The reader's callbacks gather PCR gaps, frame counts and late units while the payload
 * is fed. The session's owner reports PLAY, PAUSE, writer start and ending through the note
 * methods, which decide when silence counts as a fault. mLock guards what the thread and these
 * callers share; bind, openCapture and start take no lock, so the sockets and the file must be set
 * up before start. Figures come out through counts, broken rules through violations.
 */
#include "tools/qast_demo/SinkReceiver.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <set>

#include "support/streamcheck/RtcpBuilder.h"

namespace qast_demo {

namespace {

// Bounds how long stop waits for the thread and how late a stall is noticed when no datagram
// arrives.
const int kPollMs = 100;
const uint16_t kNullPid = 0x1FFF;
// The PCR's 33-bit base counts at 90 kHz and its extension splits each tick into 300, so the value
// wraps after 2^33 * 300 ticks, about 26.5 hours.
const int64_t kPcrWrap27MHz = (int64_t(1) << 33) * 300;
const uint8_t kRtcpSenderReport = 200;
// The receive buffer asked for: a whole intra picture arrives in one burst.
const int kReceiveBufferBytes = 16 << 20;
const int kBindAttempts = 50;
// PCRs kept to place a unit's end on the clock.
const size_t kClockPoints = 16;
// 27 MHz ticks per nanosecond, as a fraction.
const int64_t kPcrTicks = 27;
const int64_t kPcrPerNs = 1000;

// A 27 MHz difference taken modulo the PCR's range into its nearest value,
// so that a PCR moved back a little is a small negative step, not a wrap.
int64_t nearestPcrDifference(int64_t difference) {
  // The remainder keeps the dividend's sign, so it is first lifted into 0..wrap-1 and then folded
  // at half the range. From 1,350,000 ticks before the wrap to 1,350,000 after it gives 2,700,000
  // (100 ms); a step back of 27,000 ticks stays -27,000 (-1 ms).
  difference %= kPcrWrap27MHz;
  if (difference < 0) difference += kPcrWrap27MHz;
  if (difference > kPcrWrap27MHz / 2) difference -= kPcrWrap27MHz;
  return difference;
}

// Gives exactly "0x" and four digits, which fits the buffer; addTsViolations relies on that fixed
// width when it cuts the prefix off.
std::string hex16(uint16_t v) {
  char text[8];
  snprintf(text, sizeof(text), "0x%04x", v);
  return text;
}

// A UDP socket bound at host:port, or -1; *bound gets the port it got.
int bindUdp(const std::string& host, uint16_t port, uint16_t* bound, std::string* error) {
  sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  if (inet_pton(AF_INET, host.c_str(), &sa.sin_addr) != 1) {
    *error = "bad receiver address " + host;
    return -1;
  }
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    *error = std::string("socket: ") + strerror(errno);
    return -1;
  }
  int size = kReceiveBufferBytes;
  // The forced variant may exceed the system's limit but needs a privilege; without it the plain
  // option is tried, which the kernel caps. Failing both is not an error, as the socket still
  // works with a smaller buffer.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof(size)) != 0) {
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
  }
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0) {
    *error = "cannot bind UDP " + host + ":" + std::to_string(port) + ": " + strerror(errno);
    close(fd);
    return -1;
  }
  // With port 0 the kernel picks the port, so the real one has to be read back.
  socklen_t length = sizeof(sa);
  getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length);
  *bound = ntohs(sa.sin_port);
  return fd;
}

// Adds the counts of one transport stream to c.
void addTsCounts(const qast_test::TsReport& ts, const std::map<uint16_t, uint64_t>& pcrsPerPid,
                 ReceiverCounts* c) {
  c->tsPackets += ts.packetCount;
  c->pat += ts.patCount;
  c->pmt += ts.pmtCount;
  // Only PCRs on the PID named by the latest PMT are counted; a stream without a PMT adds none.
  if (!ts.pmts.empty()) {
    auto it = pcrsPerPid.find(ts.pmts.back().pcrPid);
    if (it != pcrsPerPid.end()) c->pcr += it->second;
  }
  auto pes = [&ts](uint16_t pid) {
    auto it = ts.pesStarts.find(pid);
    return it == ts.pesStarts.end() ? size_t(0) : it->second;
  };
  c->videoPes += pes(SinkReceiver::kVideoPid);
  c->audioPes += pes(SinkReceiver::kAudioPid);
}

// Keeps one copy of a text across all segments, so two segments without a PAT give one "no PAT".
// Texts holding different counts stay separate entries.
void addUnique(std::vector<std::string>* out, const std::string& text) {
  if (std::find(out->begin(), out->end(), text) == out->end()) out->push_back(text);
}

// Adds what breaks the rules of the system's stream in one transport stream.
void addTsViolations(const qast_test::TsReport& ts, std::vector<std::string>* out) {
  // Only the first fault is spelled out, with the total beside it, so a badly damaged stream still
  // gives one entry.
  if (!ts.faults.empty()) {
    addUnique(out, "TS: " + ts.faults.front().what + " (" + std::to_string(ts.faultCount) +
                       " faults)");
  }
  // Every PID must be announced: the PAT, the PMTs it names, their streams
  // and their PCR PID, which may carry nothing but the PCR.
  std::set<uint16_t> known = {0, kNullPid};
  for (const qast_test::TsPat& pat : ts.pats) {
    for (const auto& program : pat.programs) known.insert(program.second);
  }
  for (const qast_test::TsPmt& pmt : ts.pmts) {
    known.insert(pmt.pcrPid);
    for (const qast_test::TsPmtStream& s : pmt.streams) {
      known.insert(s.pid);
      bool video = s.pid == SinkReceiver::kVideoPid && s.streamType == 0x1B;
      bool audio = s.pid == SinkReceiver::kAudioPid &&
                   (s.streamType == 0x83 || s.streamType == 0x80 || s.streamType == 0x0F);
      if (!video && !audio) {
        // Cutting four characters turns "0x001b" into "1b", so the type is printed with two
        // digits.
        addUnique(out, "PMT announces stream type 0x" + hex16(s.streamType).substr(4) +
                           " on PID " + hex16(s.pid));
      }
    }
  }
  for (const auto& entry : ts.packetsPerPid) {
    if (!known.count(entry.first)) {
      addUnique(out, "unknown PID " + hex16(entry.first) + " (" + std::to_string(entry.second) +
                         " packets)");
    }
  }
  // A segment that got no packets, such as one just opened by a PLAY, is not blamed for missing
  // tables.
  if (ts.packetCount != 0 && ts.pats.empty()) addUnique(out, "no PAT");
  if (ts.packetCount != 0 && ts.pmts.empty()) addUnique(out, "no PMT");
}

}  // namespace

// The monotonic clock does not jump when the wall clock is set, which the interval checks depend
// on. Times passed to the note methods must come from the same clock, because they are compared
// with arrival times taken here.
int64_t SinkReceiver::nowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

SinkReceiver::SinkReceiver() : mTs(newSegment()) {}

// The thread has to be joined before the sockets are closed, since it polls and reads them without
// a lock.
SinkReceiver::~SinkReceiver() {
  stop();
  if (mRtpSocket >= 0) close(mRtpSocket);
  if (mRtcpSocket >= 0) close(mRtcpSocket);
  if (mCapture >= 0) close(mCapture);
}

// Builds the reader and the figures for one stretch of stream between pauses. The callbacks hold a
// raw pointer to the segment, which stays valid when notePlay moves the owning pointer into
// mEarlierTs, because the object itself does not move. Packets, payloads and records are not kept,
// so memory does not grow with them over a long run.
std::unique_ptr<SinkReceiver::Segment> SinkReceiver::newSegment() {
  std::unique_ptr<Segment> segment(new Segment);
  Segment* s = segment.get();
  qast_test::TsReaderOptions options;
  options.keepPackets = false;
  options.keepPayloads = false;
  options.keepRecords = false;
  options.onPcr = [this, s](const qast_test::TsPcr& pcr) { onPcr(s, pcr); };
  options.onPes = [this, s](const qast_test::TsPes& pes) { onPes(s, pes); };
  options.onFault = [s](const qast_test::TsFault& fault) {
    if (fault.what.find("continuity_counter") != std::string::npos) ++s->ccErrors;
  };
  segment->reader.reset(new qast_test::TsStreamReader(options));
  return segment;
}

// Measures the step from the previous PCR on the same PID by PCR value, not by arrival time:
// 2,700,000 ticks give 100.0 ms. A step backwards counts by its size. The first PCR of a PID in a
// segment has no predecessor, so a pause that starts a new segment adds no gap.
void SinkReceiver::onPcr(Segment* segment, const qast_test::TsPcr& pcr) {
  uint64_t value = pcr.value27MHz();
  auto last = segment->lastPcrPerPid.find(pcr.pid);
  if (last != segment->lastPcrPerPid.end()) {
    int64_t gap = nearestPcrDifference(int64_t(value) - int64_t(last->second));
    segment->maxPcrGapMs = std::max(segment->maxPcrGapMs, double(std::abs(gap)) / 27000.0);
  }
  segment->lastPcrPerPid[pcr.pid] = value;
  segment->pcrsPerPid[pcr.pid]++;
  segment->clock.push_back({value, pcr.tag, pcr.packet});
  if (segment->clock.size() > kClockPoints) segment->clock.pop_front();
}

void SinkReceiver::onPes(Segment* segment, const qast_test::TsPes& pes) {
  // A frame belongs to the window by the arrival of its first packet, start included and end
  // excluded. The end stays set after closing, so a frame that began in time but is reported later
  // still counts.
  if (pes.pid == kVideoPid && mFpsStartNs <= pes.firstTag && pes.firstTag < mFpsEndNs) {
    ++mFpsFrames;
  }
  if (!pes.hasPts) return;
  // The arrival of the unit's last packet on the PCR clock: the last PCR
  // before that packet, carried forward at 27 MHz by the time between them.
  const Segment::ClockPoint* point = nullptr;
  // Points are in arrival order, so the last match is the nearest PCR at or before the unit's end.
  // A unit older than all the kept points cannot be placed and is left out of the timing.
  for (const Segment::ClockPoint& p : segment->clock) {
    if (p.packet <= pes.lastPacket) point = &p;
  }
  if (point == nullptr) return;
  // With a PCR of 27,000,000 that arrived 2,000,000 ns before the unit's last packet, arrival is
  // 27,054,000. A PTS of 90,000 times 300 is 27,000,000, so the unit is 54,000 ticks or 2.0 ms
  // late. Multiplying before dividing keeps the fraction of a tick from being lost too early.
  int64_t arrival = int64_t(point->pcr27MHz) +
                    (pes.lastTag - point->arrivalNs) * kPcrTicks / kPcrPerNs;
  int64_t late = nearestPcrDifference(arrival - int64_t(pes.pts) * 300);
  ++mTimedUnits;
  if (late > 0) {
    ++mLateUnits;
    mMaxLateMs = std::max(mMaxLateMs, double(late) / 27000.0);
  }
}

// Needs mLock held. A second close returns early, so a PAUSE followed by the ending adds the
// window once. If the close comes before the settle time is over, the end lies before the start
// and the window adds 0.
void SinkReceiver::closeFpsWindow_l(int64_t nowNs) {
  if (!mFpsWindowOpen) return;
  mFpsWindowOpen = false;
  mFpsEndNs = nowNs;
  mFpsClosedNs += std::max<int64_t>(0, mFpsEndNs - mFpsStartNs);
}

// Binds RTP alone when no RTCP port is given and none is to follow; otherwise both sockets or
// neither are kept. Only a kernel-chosen RTP port is retried, since a fixed one would give the
// same pair again.
bool SinkReceiver::bind(const std::string& host, uint16_t rtpPort, uint16_t rtcpPort,
                        bool rtcpFollowsRtp, std::string* error) {
  // With a free RTP port the RTCP port beside it may be taken: try again.
  int attempts = rtpPort == 0 ? kBindAttempts : 1;
  for (int i = 0; i < attempts; ++i) {
    uint16_t rtp = 0;
    int rtpFd = bindUdp(host, rtpPort, &rtp, error);
    if (rtpFd < 0) return false;
    if (rtcpPort == 0 && !rtcpFollowsRtp) {
      mRtpSocket = rtpFd;
      mRtpPort = rtp;
      return true;
    }
    uint16_t wanted = rtcpPort != 0 ? rtcpPort : uint16_t(rtp + 1);
    // 65535 has no port beside it: the sum would wrap to 0, which means any port. A new RTP port
    // is drawn instead.
    if (rtcpPort == 0 && rtp == 65535) {
      close(rtpFd);
      continue;
    }
    uint16_t rtcp = 0;
    int rtcpFd = bindUdp(host, wanted, &rtcp, error);
    if (rtcpFd >= 0) {
      mRtpSocket = rtpFd;
      mRtpPort = rtp;
      mRtcpSocket = rtcpFd;
      mRtcpPort = rtcp;
      return true;
    }
    // The RTP socket is given up as well, so that the next round can draw another pair.
    close(rtpFd);
  }
  return false;
}

bool SinkReceiver::openCapture(const std::string& path, std::string* error) {
  mCapture = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (mCapture < 0) {
    *error = "cannot write " + path + ": " + strerror(errno);
    return false;
  }
  return true;
}

void SinkReceiver::start() {
  // A second start while the thread exists does nothing; after stop, the thread can be started
  // again.
  if (mThread.joinable()) return;
  mStop = false;
  mThread = std::thread([this] { run(); });
  pthread_setname_np(mThread.native_handle(), "demo_receiver");
}

void SinkReceiver::stop() {
  mStop = true;
  // The join comes before the lock is taken: the thread takes mLock in its handlers, so joining
  // with it held could deadlock. Afterwards nothing writes the capture any more and it can be
  // closed.
  if (mThread.joinable()) mThread.join();
  std::lock_guard<std::mutex> l(mLock);
  if (mCapture >= 0) {
    close(mCapture);
    mCapture = -1;
  }
}

// Needs mLock held. One write may take only part of the payload, so the loop goes on from where it
// stopped and repeats interrupted calls. After the first failure nothing more is written.
void SinkReceiver::writeCapture_l(const uint8_t* data, size_t size) {
  if (mCapture < 0 || mCaptureFailed) return;
  size_t done = 0;
  while (done < size) {
    ssize_t n = write(mCapture, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += size_t(n);
  }
  if (done == size) {
    mCaptureBytes += size;
    return;
  }
  // A payload cut short is taken back, so the file still ends on a packet.
  mCaptureFailed = true;
  // If 13,160 bytes were complete and 500 of the next payload got through, the file is cut from
  // 13,660 back to 13,160. Truncating leaves the file offset alone, hence the seek.
  if (ftruncate(mCapture, off_t(mCaptureBytes)) == 0) {
    lseek(mCapture, off_t(mCaptureBytes), SEEK_SET);
  }
}

void SinkReceiver::run() {
  while (!mStop) {
    pollfd fds[2];
    nfds_t count = 0;
    if (mRtpSocket >= 0) fds[count++] = {mRtpSocket, POLLIN, 0};
    if (mRtcpSocket >= 0) fds[count++] = {mRtcpSocket, POLLIN, 0};
    int ready = poll(fds, count, kPollMs);
    // After a timeout or a failed poll there is nothing to read, but the checks below still run;
    // they are what notices silence.
    for (nfds_t i = 0; ready > 0 && i < count; ++i) {
      if (fds[i].revents & POLLIN) readSocket(fds[i].fd, fds[i].fd == mRtpSocket);
    }
    // Checked after the sockets are drained, so datagrams already waiting count before silence is
    // judged.
    checkStall(nowNs());
    checkReports(nowNs());
  }
}

void SinkReceiver::readSocket(int fd, bool rtp) {
  static const size_t kMaxDatagram = 65536;
  std::vector<uint8_t> buffer(kMaxDatagram);
  for (;;) {
    ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    // The socket is read until it has no more to give. A result of 0 is an empty datagram, not an
    // end, and is passed on like the others.
    if (n < 0) return;
    if (rtp) {
      onRtp(buffer.data(), size_t(n), nowNs());
    } else {
      onRtcp(buffer.data(), size_t(n));
    }
  }
}

void SinkReceiver::onRtp(const uint8_t* data, size_t size, int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  // Set before the packet is parsed, so even an unreadable datagram counts as a sign of life for
  // checkStall.
  mLastRtpNs = nowNs;
  // The SSRC is octets 8 to 11 of the 12-octet RTP header. It is kept in network order so onRtcp
  // can compare it octet by octet.
  if (!mHaveRtpSsrc && size >= 12) {
    memcpy(mRtpSsrc, data + 8, 4);
    mHaveRtpSsrc = true;
  }
  // Packets still under way when the pause is noted are excused for the grace time; later ones
  // become a violation.
  if (mPaused && nowNs - mPauseNs > kPauseGraceNs) ++mPacketsAfterPause;
  const uint8_t* payload = nullptr;
  size_t payloadSize = 0;
  if (!mRtp.read(data, size, &payload, &payloadSize)) return;
  mRtpPayloadOctets += payloadSize;
  mTs->reader->feed(payload, payloadSize, nowNs);
  writeCapture_l(payload, payloadSize);
}

// A local RTCP port of 0 turns off both the answers and the check for missing reports; an interval
// of 0 turns off only the check.
void SinkReceiver::setRtcpPeer(const std::string& host, uint16_t localRtcpPort,
                               int64_t intervalMs) {
  std::lock_guard<std::mutex> l(mLock);
  mPeerHost = host;
  mLocalRtcpPort = localRtcpPort;
  mSrIntervalNs = intervalMs * 1000000;
}

// Keeps each text once, as the same fault may return with every report. Callers hold mLock.
void SinkReceiver::rtcpFault(const std::string& what) {
  for (const std::string& f : mRtcpFaults) {
    if (f == what) return;
  }
  mRtcpFaults.push_back(what);
}

void SinkReceiver::onRtcp(const uint8_t* data, size_t size, int64_t atNs) {
  std::lock_guard<std::mutex> l(mLock);
  qast_test::RtcpDatagramReport read = qast_test::readRtcpDatagram(data, size);
  if (read.malformed()) {
    ++mRtcpMalformed;
    return;
  }
  if (read.has(qast_test::RtcpFaultKind::kMissingCname)) rtcpFault("RTCP without a CNAME");
  for (const qast_test::RtcpPacketRecord& p : read.packets) {
    if (p.type != kRtcpSenderReport) continue;
    ++mRtcpSenderReports;
    if (mHaveRtpSsrc && memcmp(p.ssrcOctets.data(), mRtpSsrc, 4) != 0) {
      rtcpFault("RTCP SSRC differs from the RTP headers'");
    }
    // Equal counts are fine, as nothing need be sent between two reports. notePlay clears
    // mHaveCounts after a pause, so a restarted writer may count from the beginning again.
    if (mHaveCounts && (p.packetCount < mLastSrPackets || p.octetCount < mLastSrOctets)) {
      rtcpFault("RTCP sender counts went down");
    }
    mHaveSr = true;
    mHaveCounts = true;
    mLastSrNs = atNs;
    mLastSrPackets = p.packetCount;
    mLastSrOctets = p.octetCount;
    answer(p);
  }
}

void SinkReceiver::answer(const qast_test::RtcpPacketRecord& sr) {
  if (mLocalRtcpPort == 0 || mRtcpSocket < 0) return;
  qast_test::RtcpBlock block;
  block.ssrc = sr.ssrc;
  block.extendedHighestSequence = uint32_t(mRtp.packets());
  // The middle 32 bits of the report's NTP time.
  block.lastSr = sr.ntpSeconds << 16 | sr.ntpFraction >> 16;
  const uint32_t own = 0x51534E4B;
  const qast_test::Bytes datagram = qast_test::rtcp_build::compound(
      {qast_test::rtcp_build::receiverReport(own, {block}),
       qast_test::rtcp_build::sourceDescription({{own, {{1, "qast-demo-sink"}}}})});
  sockaddr_in to = {};
  to.sin_family = AF_INET;
  to.sin_port = htons(mLocalRtcpPort);
  if (inet_pton(AF_INET, mPeerHost.c_str(), &to.sin_addr) != 1) return;
  // Sent from the bound RTCP socket, so the peer sees the sink's RTCP port as its source; only a
  // datagram sent whole is counted.
  if (sendto(mRtcpSocket, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&to),
             sizeof(to)) == ssize_t(datagram.size())) {
    ++mRtcpReceiverReports;
  }
}

void SinkReceiver::checkReports(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  if (!mWriterStarted || !mPlaying || mEnding || mSrIntervalNs <= 0) return;
  if (mLocalRtcpPort == 0 || mRtcpPort == 0) return;
  // A pause stops the writer and its reports; the next PLAY starts both.
  const int64_t since = std::max(mLastSrNs, std::max(mPlayNs, mWriterStartNs));
  // The wait runs from the latest of the last report, PLAY and writer start. With an interval of
  // 5,000 ms, more than 10 s without a report sets the flag, and a later report does not clear it.
  if (nowNs - since > 2 * mSrIntervalNs) mNoReport = true;
}

void SinkReceiver::notePlay(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  // A PLAY after a pause starts a fresh segment, so that the break in counters and clock is not
  // taken for a fault. The old segment is kept for counts and violations; one without packets is
  // simply used on.
  if (mPaused && mTs->reader->report().packetCount != 0) {
    mEarlierTs.push_back(std::move(mTs));
    mTs = newSegment();
  }
  if (mPaused) mHaveCounts = false;
  mPaused = false;
  mPlaying = true;
  mPlayNs = nowNs;
  // A repeated PLAY without a pause leaves the running window alone, and none is opened once the
  // session is ending.
  if (!mFpsWindowOpen && !mEnding) {
    mFpsWindowOpen = true;
    mFpsStartNs = nowNs + kFpsSettleNs;
    mFpsEndNs = INT64_MAX;
  }
}

void SinkReceiver::notePause(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  mPaused = true;
  mPauseNs = nowNs;
  mPlaying = false;
  closeFpsWindow_l(nowNs);
}

void SinkReceiver::noteWriterStarted(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  // Only the first start counts; after a pause the newer PLAY time takes over in the checks.
  if (mWriterStarted) return;
  mWriterStarted = true;
  mWriterStartNs = nowNs;
}

// Must be called before the session is torn down, or the silence that follows would be judged as a
// stall.
void SinkReceiver::noteEnding(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  mEnding = true;
  closeFpsWindow_l(nowNs);
}

void SinkReceiver::checkStall(int64_t nowNs) {
  std::lock_guard<std::mutex> l(mLock);
  if (!mWriterStarted || !mPlaying || mEnding) return;
  int64_t since = std::max(mLastRtpNs, std::max(mPlayNs, mWriterStartNs));
  if (nowNs - since > kStallNs) mStalled = true;
  // Once video has been seen the search is skipped. Earlier segments are searched too, so video
  // received before a pause still counts.
  if (!mVideoSeen) {
    const auto hasVideo = [](const qast_test::TsReport& ts) {
      const uint16_t pid = kVideoPid;  // by value: the member has no definition
      auto it = ts.pesStarts.find(pid);
      return it != ts.pesStarts.end() && it->second != 0;
    };
    mVideoSeen = hasVideo(mTs->reader->report());
    for (const auto& earlier : mEarlierTs) {
      mVideoSeen = mVideoSeen || hasVideo(earlier->reader->report());
    }
  }
  // A chain that sends nothing but audio must not pass either.
  if (!mVideoSeen && nowNs - std::max(mPlayNs, mWriterStartNs) > kStallNs) mNoVideo = true;
}

// Sums the finished segments and the current one, but takes the largest PCR gap rather than a sum.
// It may be called while the thread runs; a window still open is then measured up to now, and
// counts 0 while it is settling.
ReceiverCounts SinkReceiver::counts() const {
  std::lock_guard<std::mutex> l(mLock);
  ReceiverCounts c;
  c.rtpPackets = mRtp.packets();
  c.rtpBytes = mRtp.bytes();
  c.sequenceGaps = mRtp.sequenceGaps();
  auto add = [&c](const Segment& segment) {
    addTsCounts(segment.reader->report(), segment.pcrsPerPid, &c);
    c.ccErrors += segment.ccErrors;
    c.maxPcrGapMs = std::max(c.maxPcrGapMs, segment.maxPcrGapMs);
  };
  for (const auto& earlier : mEarlierTs) add(*earlier);
  add(*mTs);
  c.rtcpSenderReports = mRtcpSenderReports;
  c.rtcpReceiverReports = mRtcpReceiverReports;
  c.noVideoInTime = mNoVideo;
  c.timedUnits = mTimedUnits;
  c.lateUnits = mLateUnits;
  c.maxLateMs = mMaxLateMs;
  c.fpsFrames = mFpsFrames;
  int64_t window = mFpsClosedNs;
  if (mFpsWindowOpen) window += std::max<int64_t>(0, nowNs() - mFpsStartNs);
  c.fpsWindowS = double(window) / 1e9;
  return c;
}

// An empty result means that no rule checked here was broken. The flags and faults it reads are
// cumulative, so one from before a pause is still listed at the end.
std::vector<std::string> SinkReceiver::violations() const {
  std::lock_guard<std::mutex> l(mLock);
  std::vector<std::string> out;
  if (mRtp.faultCount() != 0) {
    out.push_back("RTP: " + mRtp.faults().front().what + " (" +
                  std::to_string(mRtp.faultCount()) + " faults)");
  }
  for (const auto& earlier : mEarlierTs) addTsViolations(earlier->reader->report(), &out);
  addTsViolations(mTs->reader->report(), &out);
  if (mRtcpMalformed != 0) {
    out.push_back("malformed RTCP (" + std::to_string(mRtcpMalformed) + " datagrams)");
  }
  for (const std::string& f : mRtcpFaults) out.push_back(f);
  // The sender counts what it sent; the sink can have got no more.
  if (mHaveSr && (mLastSrPackets > mRtp.packets() || mLastSrOctets > mRtpPayloadOctets)) {
    out.push_back("RTCP sender counts exceed the RTP received (" + std::to_string(mLastSrPackets) +
                  " packets, " + std::to_string(mLastSrOctets) + " octets)");
  }
  if (mNoReport) out.push_back("no RTCP sender report");
  if (mPacketsAfterPause != 0) {
    out.push_back("packets after PAUSE (" + std::to_string(mPacketsAfterPause) + ")");
  }
  if (mStalled) out.push_back("RTP stalled while playing");
  if (mCaptureFailed) out.push_back("capture file write failed");
  return out;
}

}  // namespace qast_demo
