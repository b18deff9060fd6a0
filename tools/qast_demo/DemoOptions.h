#ifndef QAST_TOOLS_QAST_DEMO_DEMOOPTIONS_H
#define QAST_TOOLS_QAST_DEMO_DEMOOPTIONS_H

#include <stdint.h>

#include <string>
#include <utility>
#include <vector>

namespace qast_demo {

enum class EventKind { kPause, kResume, kIdr, kUibcOn, kUibcOff, kError, kTeardown };

struct DemoEvent {
  double delaySeconds = 0;  // after the previous event, or the first connection
  EventKind kind = EventKind::kPause;
  std::string text;  // the item as given
};

struct DemoOptions {
  std::string ifaceHost = "127.0.0.1";
  uint16_t ifacePort = 7236;
  std::string sinkHost = "127.0.0.1";
  uint16_t sinkPort = 19000;
  uint16_t sinkRtcpPort = 0;
  uint32_t rtcpRule = 1;
  uint16_t localRtcpPort = 19100;
  uint16_t width = 1280;
  uint16_t height = 720;
  uint32_t fpsNum = 30;
  uint32_t fpsDen = 1;
  uint32_t frameType = 1;
  uint32_t audioMode = 0;  // 0 LPCM, 1 AAC
  uint16_t lpcmSampleRate = 48000;
  int32_t aacBitrate = 128000;
  double seconds = 10;
  std::vector<DemoEvent> events;
  std::string capturePath;
  // Raw s16le interleaved stereo PCM at the negotiated rate, played once in
  // real time by the recorder instead of the tone; silence after its end.
  std::string audioFilePath;
  // Every byte the recorder delivered, in delivery order.
  std::string pcmOutPath;
  std::vector<std::pair<std::string, std::string>> props;
  std::vector<std::string> propFiles;
  std::string sysroot;
  bool markUnitEnd = false;
  bool silentTeardown = false;
  bool quiet = false;
  char logLevel = 'W';
  // --timing report: the PCR interval and the frame rate are reported, not
  // judged.
  bool timingReportOnly = false;
  bool help = false;
};

// False with the reason for a command line the demo cannot run; every
// address must be a unicast IPv4 loopback address (127.0.0.1 to
// 127.255.255.254).
bool parseOptions(const std::vector<std::string>& args, DemoOptions* options, std::string* error);
// "<delay>s:<event>,..."; false with "bad event '<item>'" for a malformed item.
bool parseEvents(const std::string& list, std::vector<DemoEvent>* events, std::string* error);
// Lines of key=value, '#' starting a comment line; blank lines skipped.
bool parsePropsText(const std::string& text,
                    std::vector<std::pair<std::string, std::string>>* props, std::string* error);

const char* eventName(EventKind kind);

// What --help prints: the options, the events and the exit statuses.
const char* usageText();

}  // namespace qast_demo

#endif
