/*
 * Turns the command line into a DemoOptions and supplies the texts that describe it. parseOptions
 * walks the arguments once and hands each value to a small parser that takes or refuses the text
 * as a whole, so trailing junk is never ignored. The event and property lists have public parsers
 * of their own; the run also feeds the contents of property files to the latter. Results are
 * mostly gathered in locals and copied out on success, so a refused command line leaves the
 * caller's options as they were.
 */
#include "tools/qast_demo/DemoOptions.h"

#include <errno.h>
#include <stdlib.h>

#include <rtsp/testing/LoopbackRtspBackend.h>

namespace qast_demo {

namespace {

using norla::qast::testing::parseLoopbackEndpoint;

// A whole decimal number from min to max.
bool parseUnsigned(const std::string& text, uint64_t min, uint64_t max, uint64_t* value) {
  // Nineteen digits at most: 9999999999999999999 still fits 64 bits, so strtoull cannot overflow
  // and errno needs no check. Leading zeros count towards the limit.
  if (text.empty() || text.size() > 19) return false;
  for (char c : text) {
    // strtoull itself would take leading blanks and a sign, and would wrap "-1" to a huge number.
    if (c < '0' || c > '9') return false;
  }
  uint64_t v = strtoull(text.c_str(), nullptr, 10);
  if (v < min || v > max) return false;
  *value = v;
  return true;
}

// A non-negative decimal with an optional fraction, as "1" or "0.5".
bool parseSeconds(const std::string& text, double* value) {
  if (text.empty() || text.size() > 12) return false;
  size_t dots = 0;
  // Letting through digits and dots alone keeps out what strtod would also read: signs, exponents,
  // hex, "inf" and "nan".
  for (char c : text) {
    if (c == '.') {
      ++dots;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  // A lone dot has no digits. "5." and ".5" both pass.
  if (dots > 1 || text == ".") return false;
  *value = strtod(text.c_str(), nullptr);
  return true;
}

// "1280x720@30000/1001" has x at 4, at at 8 and slash at 14, which gives 1280, 720, 30000 and
// 1001. Without a slash den stays 1.
bool parseVideo(const std::string& text, DemoOptions* o) {
  size_t x = text.find('x');
  size_t at = text.find('@');
  // With '@' known to follow 'x', the length at - x - 1 below cannot wrap. An empty height, as in
  // "1280x@30", is refused by parseUnsigned.
  if (x == std::string::npos || at == std::string::npos || at < x) return false;
  size_t slash = text.find('/', at);
  uint64_t w, h, num, den = 1;
  if (!parseUnsigned(text.substr(0, x), 16, 4096, &w) ||
      !parseUnsigned(text.substr(x + 1, at - x - 1), 16, 4096, &h)) {
    return false;
  }
  std::string rate = text.substr(at + 1, slash == std::string::npos ? std::string::npos
                                                                      : slash - at - 1);
  if (!parseUnsigned(rate, 1, 240000, &num)) return false;
  if (slash != std::string::npos && !parseUnsigned(text.substr(slash + 1), 1, 1001000, &den)) {
    return false;
  }
  // den is at least 1 here, so the division is defined. It truncates: 481/2 gives 240 and passes.
  // num < den refuses rates below one frame a second.
  if (num / den > 240 || num < den) return false;
  // The ranges checked above make these narrowing casts lossless, and o is written only once every
  // part has passed.
  o->width = uint16_t(w);
  o->height = uint16_t(h);
  o->fpsNum = uint32_t(num);
  o->fpsDen = uint32_t(den);
  return true;
}

// "2.5s:idr" has its colon at 4 and the 's' at 3, so "2.5" is the delay and "idr" the name.
// Requiring colon >= 2 leaves room for a digit before the 's' and keeps the index in range.
bool parseEvent(const std::string& item, DemoEvent* event) {
  size_t colon = item.find(':');
  if (colon == std::string::npos || colon < 2 || item[colon - 1] != 's') return false;
  double delay;
  if (!parseSeconds(item.substr(0, colon - 1), &delay)) return false;
  static const struct {
    const char* name;
    EventKind kind;
  } kEvents[] = {
      {"pause", EventKind::kPause},     {"resume", EventKind::kResume},
      {"idr", EventKind::kIdr},         {"uibc-on", EventKind::kUibcOn},
      {"uibc-off", EventKind::kUibcOff}, {"error", EventKind::kError},
      {"teardown", EventKind::kTeardown},
  };
  std::string name = item.substr(colon + 1);
  // Names must match exactly. A new event needs an entry here, in eventName and in usageText.
  for (const auto& e : kEvents) {
    if (name == e.name) {
      event->delaySeconds = delay;
      event->kind = e.kind;
      event->text = item;
      return true;
    }
  }
  return false;
}

}  // namespace

const char* eventName(EventKind kind) {
  switch (kind) {
    case EventKind::kPause: return "pause";
    case EventKind::kResume: return "resume";
    case EventKind::kIdr: return "idr";
    case EventKind::kUibcOn: return "uibc-on";
    case EventKind::kUibcOff: return "uibc-off";
    case EventKind::kError: return "error";
    case EventKind::kTeardown: return "teardown";
  }
  return "?";
}

// Delays are kept as given, each relative to the event before it; the run adds them up. An empty
// list, a doubled comma or a trailing comma yields an empty item, which parseEvent refuses.
bool parseEvents(const std::string& list, std::vector<DemoEvent>* events, std::string* error) {
  std::vector<DemoEvent> out;
  size_t start = 0;
  for (;;) {
    size_t comma = list.find(',', start);
    std::string item = list.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start);
    DemoEvent event;
    if (!parseEvent(item, &event)) {
      *error = "bad event '" + item + "'";
      return false;
    }
    out.push_back(event);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  *events = out;
  return true;
}

// Appends to props, so several files can collect in one list in order. On failure the pairs from
// earlier lines stay in it.
bool parsePropsText(const std::string& text,
                    std::vector<std::pair<std::string, std::string>>* props, std::string* error) {
  size_t start = 0;
  size_t lineNumber = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos
                                                                    : end - start);
    start = end == std::string::npos ? text.size() : end + 1;
    // Counted before blank and comment lines are skipped, so the number in the error is the line's
    // place in the text.
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // The first '=' splits: "a=b=c" gives key "a" and value "b=c". The value may be empty, and
    // blanks are not trimmed on either side.
    size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) {
      *error = "bad property line " + std::to_string(lineNumber) + ": '" + line + "'";
      return false;
    }
    props->emplace_back(line.substr(0, equals), line.substr(equals + 1));
  }
  return true;
}

// A repeated option replaces its earlier value, except --prop and --props, which add up. --help
// does not stop the walk, so a bad argument after it still fails.
bool parseOptions(const std::vector<std::string>& args, DemoOptions* options, std::string* error) {
  DemoOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    auto flag = [&](const char* f) { return name == f; };
    if (flag("--mark-unit-end")) {
      o.markUnitEnd = true;
      continue;
    }
    if (flag("--silent-teardown")) {
      o.silentTeardown = true;
      continue;
    }
    if (flag("--quiet")) {
      o.quiet = true;
      continue;
    }
    if (flag("--help")) {
      o.help = true;
      continue;
    }
    if (i + 1 >= args.size()) {
      *error = name.compare(0, 2, "--") == 0 ? "option " + name + " needs a value"
                                              : "unknown argument '" + name + "'";
      return false;
    }
    // The next argument is taken whatever it looks like: "--capture --quiet" names a file
    // "--quiet".
    const std::string& value = args[++i];
    uint64_t n = 0;
    bool ok = true;
    if (flag("--iface") || flag("--sink")) {
      bool iface = flag("--iface");
      if (!parseLoopbackEndpoint(value, iface ? &o.ifaceHost : &o.sinkHost,
                                 iface ? &o.ifacePort : &o.sinkPort)) {
        *error = "bad value '" + value + "' for " + name +
                 ": HOST:PORT with a loopback address of 127.0.0.0/8 (not its network or "
                 "broadcast address)";
        return false;
      }
    } else if (flag("--sink-rtcp")) {
      // On failure n stays 0; the narrowed value stored next is then dropped along with o.
      ok = parseUnsigned(value, 0, 65535, &n);
      o.sinkRtcpPort = uint16_t(n);
    } else if (flag("--rtcp-rule")) {
      ok = parseUnsigned(value, 0, 0xFFFFFFFFu, &n);
      o.rtcpRule = uint32_t(n);
    } else if (flag("--local-rtcp")) {
      ok = parseUnsigned(value, 0, 65535, &n);
      o.localRtcpPort = uint16_t(n);
    } else if (flag("--video")) {
      ok = parseVideo(value, &o);
    } else if (flag("--frame-type")) {
      ok = parseUnsigned(value, 0, 0xFFFFFFFFu, &n);
      o.frameType = uint32_t(n);
    } else if (flag("--audio")) {
      if (value == "lpcm48") {
        o.audioMode = 0;
        o.lpcmSampleRate = 48000;
      } else if (value == "lpcm44") {
        o.audioMode = 0;
        o.lpcmSampleRate = 44100;
      } else if (value == "aac") {
        o.audioMode = 1;
        o.lpcmSampleRate = 0;
      } else {
        ok = false;
      }
    } else if (flag("--aac-bitrate")) {
      ok = parseUnsigned(value, 1, 0x7FFFFFFF, &n);
      o.aacBitrate = int32_t(n);
    } else if (flag("--seconds")) {
      // parseSeconds accepts 0, which suits an event's delay, but a run must last longer than
      // that.
      ok = parseSeconds(value, &o.seconds) && o.seconds > 0 && o.seconds <= 86400;
    } else if (flag("--events")) {
      // Returns directly so that the message naming the bad item is not replaced by the general
      // one below.
      if (!parseEvents(value, &o.events, error)) return false;
    } else if (flag("--capture")) {
      o.capturePath = value;
      ok = !value.empty();
    } else if (flag("--audio-file")) {
      o.audioFilePath = value;
      ok = !value.empty();
    } else if (flag("--pcm-out")) {
      o.pcmOutPath = value;
      ok = !value.empty();
    } else if (flag("--prop")) {
      std::vector<std::pair<std::string, std::string>> one;
      // The size check refuses text that parses to no pair, such as "#a=b", and text whose line
      // breaks make several.
      ok = value.find('=') != std::string::npos && parsePropsText(value, &one, error) &&
           one.size() == 1;
      if (ok) o.props.push_back(one[0]);
    } else if (flag("--props")) {
      // Only the name is kept. The run reads the files before it adds the --prop pairs, so a
      // --prop is applied after them wherever it stands on the command line.
      o.propFiles.push_back(value);
    } else if (flag("--sysroot")) {
      o.sysroot = value;
      ok = !value.empty();
    } else if (flag("--timing")) {
      ok = value == "judge" || value == "report";
      o.timingReportOnly = value == "report";
    } else if (flag("--log-level")) {
      // The length test comes first, so value[0] exists and "VD" cannot pass as a level.
      ok = value.size() == 1 && std::string("VDIWE").find(value[0]) != std::string::npos;
      if (ok) o.logLevel = value[0];
    } else {
      *error = "unknown option '" + name + "'";
      return false;
    }
    if (!ok) {
      *error = "bad value '" + value + "' for " + name;
      return false;
    }
  }
  // RTCP on the port after the RTP port needs a port there.
  if (o.sinkPort == 65535 && o.sinkRtcpPort == 0 && o.rtcpRule == 1) {
    *error = "the sink RTP port 65535 leaves no port after it for RTCP: choose another port, "
             "or give --sink-rtcp";
    // Tested after the loop because the options involved may come in any order.
    return false;
  }
  *options = o;
  return true;
}

// The defaults in brackets repeat the initial values in DemoOptions, and the exit statuses those
// of the run. Nothing ties them together, so change both sides at once.
const char* usageText() {
  return R"(usage: qast_demo [OPTION VALUE]... [FLAG]...
Runs a whole source session against a sink on the loopback interface and
judges the stream the sink receives.

Options:
  --iface HOST:PORT     where the RTSP library listens (127.0.0.1:7236; port 0: a free port)
  --sink HOST:PORT      where the sink receives RTP (127.0.0.1:19000; port 0: a free port)
  --sink-rtcp PORT      the sink's RTCP port (0: the RTP port + 1 under --rtcp-rule 1)
  --rtcp-rule N         the sink's RTCP port rule (1)
  --local-rtcp PORT     the source's own RTCP port (19100)
  --video WxH@RATE      the sink's size and frame rate, RATE as N or N/D (1280x720@30)
  --frame-type N        the frame server's frame type (1; 0: the surface path)
  --audio MODE          lpcm48, lpcm44 or aac (lpcm48)
  --aac-bitrate BPS     the AAC bit rate written to the demo's configuration file (128000)
  --seconds S           streaming time after the first connection (10)
  --events LIST         sink events, "<delay>s:<event>,...", each delay after the previous
  --capture FILE        writes the received transport stream to FILE
  --audio-file FILE     raw 16-bit little-endian stereo PCM at the negotiated rate, played
                        once in real time by the recorder instead of the tone, then silence
  --pcm-out FILE        writes every byte the recorder delivered to FILE, as delivered
  --prop KEY=VALUE      a system property; --props FILE reads lines of KEY=VALUE
  --sysroot DIR         an existing system root whose etc/qast/qast.conf is read; the demo
                        writes nothing into it (default: a private folder, removed at exit)
  --timing MODE         judge (default) or report: the PCR interval and frame rate verdicts
                        become report-only lines (for sanitizers, profilers, loaded machines)
  --log-level L         V, D, I, W or E (W)
Flags:
  --mark-unit-end  --silent-teardown  --quiet  --help

Events: pause, resume, idr, uibc-on, uibc-off, error, teardown.

The closing line is PASS, FAIL with its reasons, or INTERRUPTED, with the run's figures.
Exit status: 0 pass, 1 fail, 2 usage error, 3 watchdog or a hang at the end,
130 interrupted by SIGINT, 143 by SIGTERM.
)";
}

}  // namespace qast_demo
