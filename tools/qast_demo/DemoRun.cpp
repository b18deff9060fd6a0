#include "tools/qast_demo/DemoRun.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include <audio/testing/AudioRecordControl.h>
#include <binder/IRemoteDisplay.h>
#include <binder/testing/RecordingClient.h>
#include <frameserver/testing/FrameContent.h>
#include <frameserver/testing/ScriptedFrameServer.h>
#include <mediafw/SurfaceMediaSource.h>
#include <mediafw/testing/SurfaceMediaSourceControl.h>
#include <rtsp/QastRtspTypes.h>
#include <rtsp/testing/LoopbackRtspBackend.h>
#include <utils/Log.h>
#include <utils/Properties.h>
#include <utils/String16.h>
#include <utils/String8.h>
#include <utils/testing/LogCapture.h>
#include <utils/testing/LogLevel.h>
#include <utils/testing/Properties.h>
#include <utils/testing/TestState.h>
#include <videoencoder/testing/VideoEncoderControl.h>

#include "media/RemoteDisplayEntry.h"
#include "support/edid/EdidSamples.h"
#include "support/host/ProcessState.h"
#include "support/host/Sysroot.h"
#include "tools/qast_demo/DemoOptions.h"
#include "tools/qast_demo/DemoSummary.h"
#include "tools/qast_demo/SinkReceiver.h"

namespace qast_demo {

namespace {

using android::sp;
using android::testing::DisplayEvent;
using android::testing::RecordingClient;
using android::testing::ScriptedFrameServer;
using norla::qast::testing::LoopbackRtspBackend;
using norla::qast::testing::LoopbackRtspConfig;
using norla::qast::testing::LoopbackSinkConnection;
using norla::qast::testing::RtspCallback;

const int kExitPass = 0;
const int kExitFail = 1;
const int kExitUsage = 2;
const int kExitWatchdog = 3;
// A run ended by a signal exits as a shell reports it: 128 + the signal.
const int kExitSignalBase = 128;

const double kConnectWaitS = 5;
const double kDisposeWaitS = 15;
const double kThreadsWaitS = 10;
const double kWatchdogExtraS = 30;
const int32_t kDemoRtspError = 1;
// The system audio the recorder captures: a 1 kHz tone at a quarter of full
// scale on both channels.
const double kToneHz = 1000;
// The surface path's screen: this long changing, then this long idle.
const int64_t kSurfaceChangingMs = 2000;
const int64_t kSurfaceIdleMs = 1000;
const int16_t kToneAmplitude = 8192;
// The pipeline's line when its writer starts: four dots on PLAY, three
// when the first video chain starts it.
const char kWriterStarted[] = "Writer started...";
const char kMediaEnabled[] = "media.qast.enabled";
const char kRtcpInterval[] = "qast.video.udpmetrics.freqms";
// The stand-ins keep about this many of their newest calls: the demo reads
// none of them, and a long run must not grow.
const size_t kStandInLogLimit = 64;

typedef std::chrono::steady_clock Clock;

std::chrono::nanoseconds seconds(double s) {
  return std::chrono::nanoseconds(int64_t(s * 1e9));
}

// The private system root of the run, for the paths that end the process
// at once; empty when there is none.
std::mutex gTempRootLock;
std::string gTempRoot;

void setTempRoot(const std::string& path) {
  std::lock_guard<std::mutex> l(gTempRootLock);
  gTempRoot = path;
}

// Ends the process at once, leaving no private folder behind.
[[noreturn]] void exitNow(int code) {
  {
    std::lock_guard<std::mutex> l(gTempRootLock);
    std::error_code ec;
    if (!gTempRoot.empty()) std::filesystem::remove_all(gTempRoot, ec);
  }
  fflush(stdout);
  _exit(code);
}

// SIGINT and SIGTERM, taken by a thread of their own with every other
// thread blocking them: the first asks the run to end early, a second ends
// the process at once. Made before any other thread, so all inherit the mask.
class SignalWatch {
 public:
  SignalWatch() {
    sigemptyset(&mSignals);
    sigaddset(&mSignals, SIGINT);
    sigaddset(&mSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &mSignals, &mOldMask);
    mThread = std::thread([this] { run(); });
    // Named here, so the run's list of threads sees the name from the start.
    pthread_setname_np(mThread.native_handle(), "demo_signals");
  }
  ~SignalWatch() {
    mStop = true;
    mThread.join();
    pthread_sigmask(SIG_SETMASK, &mOldMask, nullptr);
  }
  // The first signal taken, or 0.
  int signal() const { return mSignal; }

 private:
  void run() {
    const timespec kWake = {0, 100000000};
    while (!mStop) {
      int sig = sigtimedwait(&mSignals, nullptr, &kWake);
      if (sig <= 0) continue;
      const char* name = sig == SIGINT ? "SIGINT" : "SIGTERM";
      if (mSignal.exchange(sig) != 0) {
        fprintf(stdout, "qast_demo: %s again: ending at once\n", name);
        exitNow(kExitSignalBase + sig);
      }
      fprintf(stdout, "qast_demo: %s: ending the run (again to end at once)\n", name);
      fflush(stdout);
    }
  }

  sigset_t mSignals;
  sigset_t mOldMask;
  std::atomic<bool> mStop{false};
  std::atomic<int> mSignal{0};
  std::thread mThread;
};

SignalWatch* gSignals = nullptr;

int interruptSignal() { return gSignals == nullptr ? 0 : gSignals->signal(); }

// Ends the process with exit 3 once the run has lasted too long, whatever
// the rest of the program is waiting for.
class Watchdog {
 public:
  explicit Watchdog(double limitSeconds) {
    Clock::time_point deadline = Clock::now() + seconds(limitSeconds);
    mThread = std::thread([this, deadline] {
      std::unique_lock<std::mutex> l(mLock);
      if (mChanged.wait_until(l, deadline, [this] { return mDone; })) return;
      fputs("qast_demo: watchdog expired\n", stdout);
      exitNow(kExitWatchdog);
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> l(mLock);
      mDone = true;
    }
    mChanged.notify_all();
    mThread.join();
  }

 private:
  std::mutex mLock;
  std::condition_variable mChanged;
  bool mDone = false;
  std::thread mThread;
};

// The sink's EDID: the product name "qast-demo" and a speaker allocation
// block, 256 bytes.
std::vector<uint8_t> demoEdid() {
  return qast_test::withExtension(
      qast_test::baseBlock("qast-demo"),
      qast_test::ceaExtension({qast_test::audioBlock(), qast_test::speakerBlock(0x01, 0x00)}));
}

// Fixed capabilities for the back channel the demo's sink enables.
norla::qast::QastUibcCaps demoUibcCaps() {
  norla::qast::QastUibcCaps caps;
  const char text[] = "qast-demo-uibc";
  memcpy(caps.data, text, sizeof(text) - 1);
  return caps;
}

// Writes a file of the demo's own system root, creating its folders there.
bool writeFile(const std::string& path, const std::string& contents, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out << contents;
  out.close();
  if (!out) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// A regular file's contents; false with the reason for a folder or a file
// that cannot be read.
bool readFile(const std::string& path, std::string* contents, std::string* error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    *error = "cannot read " + path + ": it is a folder";
    return false;
  }
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = "cannot read " + path + ": " + (errno != 0 ? strerror(errno) : "cannot open it");
    return false;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) {
    *error = "cannot read " + path;
    return false;
  }
  *contents = ss.str();
  return true;
}

// A port that was free a moment ago: bound, read and released.
uint16_t freeUdpPort(const std::string& host) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  sockaddr_in sa;
  memset(&sa, 0, sizeof(sa));
  sa.sin_family = AF_INET;
  inet_pton(AF_INET, host.c_str(), &sa.sin_addr);
  uint16_t port = 0;
  socklen_t length = sizeof(sa);
  if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) == 0) {
    port = ntohs(sa.sin_port);
  }
  close(fd);
  return port;
}

enum PlayState { kConnecting, kPlaying, kPaused, kTornDown };

const char* stateName(int state) {
  switch (state) {
    case kPlaying: return "playing";
    case kPaused: return "paused";
    case kTornDown: return "torn-down";
    default: return "connecting";
  }
}

class Run {
 public:
  explicit Run(const DemoOptions& options) : mOptions(options), mStart(Clock::now()) {}
  int execute();

 private:
  double elapsed() const {
    return std::chrono::duration<double>(Clock::now() - mStart).count();
  }
  void say(const std::string& text) const {
    printf("[%5.1fs] %s\n", elapsed(), text.c_str());
  }
  bool prepareSystem(std::string* error);
  void runEvent(const DemoEvent& event);
  void progress();
  void lookForWriter();
  bool waitConnected(Clock::time_point deadline);
  int finish(const std::vector<std::string>& failures, int code);
  DemoFigures figures() const;
  size_t dqLogLines() const;

  const DemoOptions mOptions;
  const Clock::time_point mStart;
  std::unique_ptr<qast_test::TempDir> mTempRoot;
  std::string mRoot;
  SinkReceiver mReceiver;
  sp<ScriptedFrameServer> mFrameServer;
  sp<LoopbackRtspBackend> mRtsp;
  sp<RecordingClient> mClient;
  sp<android::IRemoteDisplay> mDisplay;
  LoopbackSinkConnection mSink;
  // Watches the system's log for the writer's start; dropped once seen.
  std::unique_ptr<android::testing::LogCapture> mLog{new android::testing::LogCapture};
  // Every RTCP parse error of the whole run.
  android::testing::LogCapture mRtcpLog;
  std::atomic<int> mState{kConnecting};
  bool mWriterSeen = false;
  double mDuration = 0;
  std::vector<std::string> mFailures;
  // --pcm-out: shared with the recorder's delivery tap, which may outlive
  // the run's own use of it.
  std::shared_ptr<FILE> mPcmOut;
};

bool Run::prepareSystem(std::string* error) {
  // The system root, before the session exists: a folder given is used as
  // it is and never written; without one the demo makes its own, with its
  // configuration file, and removes it at the end.
  std::string root = mOptions.sysroot;
  if (root.empty()) {
    mTempRoot.reset(new qast_test::TempDir);
    root = mTempRoot->path();
    setTempRoot(root);
    if (!writeFile(root + "/etc/qast/qast.conf",
                   "AudioBitRate=" + std::to_string(mOptions.aacBitrate) + "\n", error)) {
      return false;
    }
  } else {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
      *error = "--sysroot " + root + " is not an existing folder";
      return false;
    }
  }
  mRoot = root;
  setenv("QAST_SYSROOT", root.c_str(), 1);
  // The recorder's own input and output, checked before the session starts.
  if (!mOptions.audioFilePath.empty()) {
    std::string pcm;
    std::string why;
    if (!readFile(mOptions.audioFilePath, &pcm, &why) || pcm.empty()) {
      *error = "cannot read " + mOptions.audioFilePath;
      return false;
    }
  }
  if (!mOptions.pcmOutPath.empty()) {
    FILE* out = fopen(mOptions.pcmOutPath.c_str(), "wb");
    if (out == nullptr) {
      *error = "cannot write " + mOptions.pcmOutPath + ": " + strerror(errno);
      return false;
    }
    mPcmOut.reset(out, fclose);
  }
  android::testing::setVideoEncoderLogLimit(kStandInLogLimit);
  android::testing::AudioRecordControl::setLogLimit(kStandInLogLimit);
  // Properties: the files first, then each --prop.
  std::vector<std::pair<std::string, std::string>> props;
  for (const std::string& file : mOptions.propFiles) {
    std::string text;
    if (!readFile(file, &text, error)) return false;
    if (!parsePropsText(text, &props, error)) return false;
  }
  props.insert(props.end(), mOptions.props.begin(), mOptions.props.end());
  // A report a second, so that a short run sees several.
  bool intervalSet = false;
  for (const auto& p : props) intervalSet = intervalSet || p.first == kRtcpInterval;
  if (!intervalSet) props.insert(props.begin(), {kRtcpInterval, "1000"});
  bool dqLogging = false;
  for (const auto& p : props) {
    android::testing::setProperty(p.first, p.second);
    if (p.first == "qast.dqlogging.enable") dqLogging = p.second == "true";
  }
  // The platform provides the send queue's log folder; the queue never
  // creates it. A given root is never written: there the log goes only
  // where the folder already is.
  if (dqLogging && mTempRoot != nullptr) {
    std::error_code ignored;
    std::filesystem::create_directories(root + "/logs", ignored);
  }
  return true;
}

size_t Run::dqLogLines() const {
  size_t lines = 0;
  std::error_code failed;
  for (const auto& entry : std::filesystem::directory_iterator(mRoot + "/logs", failed)) {
    if (entry.path().filename().string().rfind("dq-0-", 0) != 0) continue;
    std::ifstream in(entry.path());
    std::string line;
    // The first line is the header.
    for (size_t n = 0; std::getline(in, line); n++) lines += n > 0;
  }
  return lines;
}

void Run::runEvent(const DemoEvent& event) {
  say(std::string("event ") + eventName(event.kind));
  bool ok = true;
  switch (event.kind) {
    case EventKind::kPause: mDisplay->pause(); break;
    case EventKind::kResume: mDisplay->resume(); break;
    case EventKind::kIdr: ok = mSink.idr(); break;
    case EventKind::kUibcOn: ok = mSink.enableUibc(demoUibcCaps()); break;
    case EventKind::kUibcOff: ok = mSink.disableUibc(); break;
    case EventKind::kError: ok = mSink.error(kDemoRtspError); break;
    case EventKind::kTeardown: ok = mSink.teardown(); break;
  }
  // After a teardown the library has closed the sink's connection.
  if (!ok) {
    fprintf(stderr, "qast_demo: warning: the sink could not send %s: its connection is closed\n",
            eventName(event.kind));
  }
}

void Run::lookForWriter() {
  if (mWriterSeen) return;
  mWriterSeen = mLog->waitFor(
      [](const android::testing::LogLine& line) {
        return line.text.compare(0, sizeof(kWriterStarted) - 1, kWriterStarted) == 0;
      },
      0);
  if (!mWriterSeen) return;
  mReceiver.noteWriterStarted(SinkReceiver::nowNs());
  mLog.reset();
}

DemoFigures Run::figures() const {
  DemoFigures f;
  f.connected = mClient->count(DisplayEvent::kConnected);
  f.disconnected = mClient->count(DisplayEvent::kDisconnected);
  f.callbackErrors = mClient->count(DisplayEvent::kError);
  f.receiver = mReceiver.counts();
  android::testing::FrameServerCounters frames = mFrameServer->counters();
  f.framesTaken = frames.delivered;
  f.framesRefused = frames.refused;
  android::testing::SurfaceFrameCounters surface =
      android::testing::SurfaceMediaSourceControl::totalCounters();
  f.surfaceQueued = surface.queued;
  f.surfaceRefused = surface.refused;
  f.dqLogLines = dqLogLines();
  f.rtcpParseErrors =
      mRtcpLog.count(android::ANDROID_LOG_ERROR, "Rtcp", "Could not parse RTCP packet");
  f.durationS = mDuration;
  return f;
}

void Run::progress() {
  if (mOptions.quiet) return;
  ReceiverCounts c = mReceiver.counts();
  android::testing::FrameServerCounters f = mFrameServer->counters();
  char text[512];
  snprintf(text, sizeof(text),
           "%s rtp=%llu (%.2f MB) seq_gaps=%llu ts=%llu cc_err=%llu pat=%llu pmt=%llu pcr=%llu "
           "video_pes=%llu audio_pes=%llu rtcp_sr=%llu rtcp_rr=%llu frames=%zu/%zu cb_err=%zu",
           stateName(mState), (unsigned long long)c.rtpPackets, double(c.rtpBytes) / 1e6,
           (unsigned long long)c.sequenceGaps, (unsigned long long)c.tsPackets,
           (unsigned long long)c.ccErrors, (unsigned long long)c.pat, (unsigned long long)c.pmt,
           (unsigned long long)c.pcr, (unsigned long long)c.videoPes,
           (unsigned long long)c.audioPes, (unsigned long long)c.rtcpSenderReports,
           (unsigned long long)c.rtcpReceiverReports, f.delivered,
           f.refused, mClient->count(DisplayEvent::kError));
  say(text);
}

int Run::finish(const std::vector<std::string>& failures, int code) {
  std::string history;
  for (const auto& record : android::testing::propertyHistory()) {
    if (record.key != kMediaEnabled) continue;
    if (!history.empty()) history += ",";
    history += record.value;
  }
  printf("qast_demo: %s history %s\n", kMediaEnabled, history.empty() ? "-" : history.c_str());
  DemoFigures f = figures();
  std::string verdict;
  std::vector<std::string> all = failures;
  if (int sig = interruptSignal()) {
    // An early end judges nothing: the figures are those so far.
    verdict = "INTERRUPTED";
    code = kExitSignalBase + sig;
  } else {
    std::vector<std::string> reports;
    judgeFigures(mOptions, f, &all, &reports);
    for (const std::string& r : reports) printf("qast_demo: timing report only: %s\n", r.c_str());
    verdict = all.empty() ? "PASS" : "FAIL";
    if (!all.empty() && code == kExitPass) code = kExitFail;
  }
  printf("qast_demo: %s\n", summaryLine(verdict, all, f).c_str());
  fflush(stdout);
  return code;
}

// Waits for the first connection in short steps, so a signal ends the wait.
bool Run::waitConnected(Clock::time_point deadline) {
  for (;;) {
    Clock::time_point now = Clock::now();
    int64_t left = std::max<int64_t>(0, (deadline - now).count());
    int64_t step = std::min<int64_t>(left, 50000000);
    if (mClient->waitFor(DisplayEvent::kConnected, 1, step)) return true;
    if (left == 0 || interruptSignal() != 0) return false;
  }
}

int Run::execute() {
  std::string error;
  if (!prepareSystem(&error)) {
    fprintf(stderr, "qast_demo: %s\n", error.c_str());
    return kExitUsage;
  }

  // The receiver first, so that free ports go into the sink record.
  bool rtcpFollowsRtp = mOptions.rtcpRule == 1;
  if (!mReceiver.bind(mOptions.sinkHost, mOptions.sinkPort, mOptions.sinkRtcpPort,
                      rtcpFollowsRtp, &error) ||
      (!mOptions.capturePath.empty() && !mReceiver.openCapture(mOptions.capturePath, &error))) {
    fprintf(stderr, "qast_demo: %s\n", error.c_str());
    return kExitFail;
  }
  uint16_t localRtcp = mOptions.localRtcpPort;
  if (mOptions.sinkPort == 0) localRtcp = freeUdpPort(mOptions.sinkHost);
  {
    char interval[PROPERTY_VALUE_MAX];
    android::property_get(kRtcpInterval, interval, "10000");
    mReceiver.setRtcpPeer(mOptions.sinkHost, localRtcp, atoll(interval));
  }
  mReceiver.start();

  // The frame server: the format at the sink's size and rate, then frames
  // of a moving box in real time after each setResolution.
  mFrameServer = new ScriptedFrameServer;
  mFrameServer->setLogLimit(kStandInLogLimit);
  uint32_t wholeFps = std::max<uint32_t>(1, mOptions.fpsNum / mOptions.fpsDen);
  android::FrameInfo format = ScriptedFrameServer::nv12Format(
      mOptions.width, mOptions.height, wholeFps, 0, 0, mOptions.frameType);
  if (mOptions.fpsNum <= 0xFFFF && mOptions.fpsDen <= 0xFFFF) {
    format.frameRateNum = uint16_t(mOptions.fpsNum);
    format.frameRateDen = uint16_t(mOptions.fpsDen);
  }
  mFrameServer->setFrameFormat(format);
  mFrameServer->setContent(android::testing::FrameContentMode::kMovingBox);
  mFrameServer->setRealTime(true);
  mFrameServer->publish();

  // The RTSP library that the demo's sink reaches over loopback.
  LoopbackRtspConfig config;
  config.sink.sinkRtpPort = mReceiver.rtpPort();
  config.sink.sinkRtcpPort = mOptions.sinkRtcpPort;
  config.sink.localRtcpPort = localRtcp;
  config.sink.rtcpPortRule = mOptions.rtcpRule;
  config.sink.audioMode = mOptions.audioMode;
  config.sink.lpcmSampleRate = mOptions.lpcmSampleRate;
  config.sink.width = mOptions.width;
  config.sink.height = mOptions.height;
  config.sink.fpsNum = mOptions.fpsNum;
  config.sink.fpsDen = mOptions.fpsDen;
  config.sink.markUnitEnd = mOptions.markUnitEnd ? 1 : 0;
  config.edid = demoEdid();
  config.teardownReported = !mOptions.silentTeardown;
  config.observer = [this](RtspCallback callback, int64_t nowNs) {
    switch (callback) {
      case RtspCallback::kPlay:
        mReceiver.notePlay(nowNs);
        mState = kPlaying;
        break;
      case RtspCallback::kPause:
        mReceiver.notePause(nowNs);
        mState = kPaused;
        break;
      case RtspCallback::kTeardown:
        mReceiver.noteEnding(nowNs);
        mState = kTornDown;
        break;
      default:
        break;
    }
  };
  mRtsp = new LoopbackRtspBackend(config);
  mRtsp->install();

  mClient = new RecordingClient;
  mClient->setHook([this](const DisplayEvent& e) {
    switch (e.kind) {
      case DisplayEvent::kConnected: {
        // The recorder exists since SETUP and starts after this callback;
        // it paces itself in real time at the rate the pipeline asked for.
        android::testing::AudioRecordScript recorder =
            android::testing::AudioRecordControl::latest();
        if (recorder.alive()) {
          if (mOptions.audioFilePath.empty() ||
              !recorder.setRawFile(mOptions.audioFilePath, /*repeat=*/false)) {
            recorder.setSine(kToneHz, kToneAmplitude);
          }
          if (mPcmOut != nullptr) {
            std::shared_ptr<FILE> out = mPcmOut;
            recorder.setDeliveryTap([out](const uint8_t* data, size_t bytes) {
              fwrite(data, 1, bytes, out.get());
              fflush(out.get());
            });
          }
        }
        // On the surface path the screen is rendered into the producer:
        // changing content, then an idle screen, repeated.
        if (mOptions.frameType == 0) {
          android::sp<android::SurfaceMediaSource> surface =
              android::testing::SurfaceMediaSourceControl::sourceFor(e.producer);
          if (surface != nullptr) {
            android::testing::SurfaceRealTimeSchedule schedule;
            schedule.fps = int(std::max<uint32_t>(1, mOptions.fpsNum / std::max<uint32_t>(
                                                                     1, mOptions.fpsDen)));
            schedule.changingMs = kSurfaceChangingMs;
            schedule.idleMs = kSurfaceIdleMs;
            android::testing::SurfaceMediaSourceControl::startRealTime(surface, schedule);
          }
        }
        char text[128];
        snprintf(text, sizeof(text), "callback onDisplayConnected %ux%u session=0x%08x",
                 e.width, e.height, e.session);
        say(text);
        break;
      }
      case DisplayEvent::kDisconnected: say("callback onDisplayDisconnected"); break;
      case DisplayEvent::kError:
        say("callback onDisplayError " + std::to_string(e.error));
        break;
    }
  });

  std::vector<std::string> baseThreads = qast_test::threadNames();
  std::string iface = mOptions.ifaceHost + ":" + std::to_string(mOptions.ifacePort);
  mDisplay = getRemoteDisplay(android::String16("qast.demo"), android::String8(iface.c_str()),
                              mClient);
  if (mDisplay == nullptr) return finish({"getRemoteDisplay returned null"}, kExitFail);

  // The sink connects to wherever the library listens.
  Clock::time_point connectDeadline = mStart + seconds(kConnectWaitS);
  uint16_t rtspPort = mRtsp->waitForListenPort(
      std::max<int64_t>(0, (connectDeadline - Clock::now()).count()));
  if (rtspPort == 0 || !mSink.connect(mOptions.sinkHost, mOptions.ifaceHost, rtspPort)) {
    mFailures.push_back("the sink could not reach the RTSP library");
  }
  bool connected = waitConnected(connectDeadline);
  if (!connected && interruptSignal() == 0) {
    mFailures.push_back("no onDisplayConnected within 5 s");
  }

  // Streaming, with the events, until --seconds after the first connection.
  Clock::time_point begin = Clock::now();
  Clock::time_point end = begin + seconds(mOptions.seconds);
  Clock::time_point nextProgress = begin + std::chrono::seconds(1);
  Clock::time_point nextEvent = begin;
  size_t eventIndex = 0;
  if (connected && !mOptions.events.empty()) {
    nextEvent = begin + seconds(mOptions.events[0].delaySeconds);
  }
  while (connected && interruptSignal() == 0) {
    Clock::time_point now = Clock::now();
    lookForWriter();
    while (eventIndex < mOptions.events.size() && nextEvent <= now) {
      runEvent(mOptions.events[eventIndex]);
      if (++eventIndex < mOptions.events.size()) {
        nextEvent += seconds(mOptions.events[eventIndex].delaySeconds);
      }
    }
    if (now >= end) break;
    if (now >= nextProgress) {
      progress();
      nextProgress += std::chrono::seconds(1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (; connected && interruptSignal() == 0 && eventIndex < mOptions.events.size();
       ++eventIndex) {
    fprintf(stderr, "qast_demo: warning: event '%s' lies beyond --seconds and was not run\n",
            mOptions.events[eventIndex].text.c_str());
  }
  mDuration = std::chrono::duration<double>(Clock::now() - begin).count();

  // The end: dispose on a thread of its own, with a bounded wait.
  mReceiver.noteEnding(SinkReceiver::nowNs());
  struct DisposeCall {
    std::mutex lock;
    std::condition_variable done;
    bool returned = false;
    uint64_t returnSequence = 0;
  };
  auto call = std::make_shared<DisposeCall>();
  sp<android::IRemoteDisplay> display = mDisplay;
  Clock::time_point disposeStart = Clock::now();
  std::thread disposer([call, display] {
    display->dispose();
    std::lock_guard<std::mutex> l(call->lock);
    call->returnSequence = android::testing::nextEventSequence();
    call->returned = true;
    call->done.notify_all();
  });
  bool returned;
  {
    std::unique_lock<std::mutex> l(call->lock);
    returned = call->done.wait_for(l, seconds(kDisposeWaitS), [&] { return call->returned; });
  }
  if (!returned) {
    // The disposing thread cannot be joined; the process ends around it.
    disposer.detach();
    mFailures.push_back("dispose did not return within 15 s");
    mReceiver.stop();
    int code = finish(mFailures, kExitWatchdog);
    exitNow(code);
  }
  disposer.join();
  display.clear();
  char disposeText[64];
  snprintf(disposeText, sizeof(disposeText), "dispose returned after %.3f s",
           std::chrono::duration<double>(Clock::now() - disposeStart).count());
  say(disposeText);

  std::vector<DisplayEvent> disconnected = mClient->events(DisplayEvent::kDisconnected);
  if (disconnected.empty()) {
    mFailures.push_back("no onDisplayDisconnected");
  } else if (disconnected.size() > 1) {
    mFailures.push_back("a second onDisplayDisconnected");
  } else if (disconnected.front().sequence > call->returnSequence) {
    mFailures.push_back("dispose returned before onDisplayDisconnected");
  }
  size_t errors = mClient->count(DisplayEvent::kError);
  if (errors != 0) {
    mFailures.push_back("callback error (onDisplayError x" + std::to_string(errors) + ")");
  }

  // The platform lets the session go; every thread it made must end.
  mDisplay.clear();
  std::vector<std::string> extra;
  bool ended = qast_test::eventually(
      [&] {
        std::vector<std::string> now = qast_test::threadNames();
        std::vector<std::string> base = baseThreads;
        std::sort(now.begin(), now.end());
        std::sort(base.begin(), base.end());
        extra.clear();
        std::set_difference(now.begin(), now.end(), base.begin(), base.end(),
                            std::back_inserter(extra));
        return extra.empty();
      },
      std::chrono::milliseconds(int64_t(kThreadsWaitS * 1000)));
  mReceiver.stop();
  for (const std::string& v : mReceiver.violations()) mFailures.push_back(v);
  if (!ended) {
    std::string names;
    for (const std::string& n : extra) names += (names.empty() ? "" : ",") + n;
    mFailures.push_back("threads still running after release: " + names);
    return finish(mFailures, kExitWatchdog);
  }
  return finish(mFailures, kExitPass);
}

}  // namespace

int runDemo(const std::vector<std::string>& args) {
  setvbuf(stdout, nullptr, _IOLBF, 0);
  DemoOptions options;
  std::string error;
  if (!parseOptions(args, &options, &error)) {
    fprintf(stderr, "qast_demo: %s (--help lists the options)\n", error.c_str());
    return kExitUsage;
  }
  if (options.help) {
    fputs(usageText(), stdout);
    return kExitPass;
  }
  android::testing::setLogThreshold(android::testing::logPriorityOf(options.logLevel));
  SignalWatch signals;
  gSignals = &signals;
  int code;
  {
    Watchdog watchdog(options.seconds + kWatchdogExtraS);
    Run run(options);
    code = run.execute();
  }
  setTempRoot("");
  gSignals = nullptr;
  // Scaffolding the run installed stays out of the way of whatever follows.
  android::testing::resetTestState();
  return code;
}

}  // namespace qast_demo
