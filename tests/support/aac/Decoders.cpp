/*
 * Starts external decoders as child processes and turns what they print into results a test can
 * check. Each wrapper builds an argument list and goes through ffTool or faad, which call runTool
 * and then pick the error lines out of the captured text by that program's own habits. runTool
 * sends both output streams to temporary files in dir, waits for the child, reads the files back
 * and deletes them. readS16 and ffprobeValues then parse decoded samples and ffprobe's text.
 */
#include "tests/support/aac/Decoders.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>

extern char** environ;

namespace aactest {

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Blank lines are dropped and a trailing carriage return is cut, so a lone line break never counts
// as an error line.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) out.push_back(line);
  }
  return out;
}

ToolResult ffTool(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  ToolResult r = runTool(program, args, dir);
  r.errorLines = lines(r.err);
  return r;
}

ToolResult faad(const std::vector<std::string>& args, const std::string& dir) {
  ToolResult r = runTool("faad", args, dir);
  // faad's messages are searched in both streams, and the match on "Error" is case-sensitive.
  for (const std::string& line : lines(r.err + r.out)) {
    if (line.find("Error") != std::string::npos) r.errorLines.push_back(line);
  }
  return r;
}

}  // namespace

ToolResult runTool(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  static std::atomic<int> serial{0};
  // Process id and counter together keep the capture files apart when several runs, threads or
  // test processes share dir.
  const std::string stem = dir + "/tool-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const std::string outPath = stem + ".out";
  const std::string errPath = stem + ".err";
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargv;
  // The pointers refer into the strings of argv, so argv must not change or go away before the
  // spawn.
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Standard input is empty, so a program that tries to read it sees end of file instead of
  // waiting for a terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ToolResult r;
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, program.c_str(), &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned == 0) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
    }
    // A child ended by a signal has no exit status and is reported as -1.
    r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.ran = true;
    r.out = slurp(outPath);
    r.err = slurp(errPath);
  }
  // Removed whether or not the spawn succeeded, since the files may exist in either case.
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return r;
}

bool toolPresent(const std::string& program, const std::string& dir) {
  return runTool(program, {program == "faad" ? "-h" : "-version"}, dir).ran;
}

ToolResult ffprobeStreams(const std::string& file, const std::string& dir) {
  return ffTool("ffprobe", {"-v", "error", "-show_streams", "-show_packets", file}, dir);
}

ToolResult ffmpegDecode(const std::string& file, const std::string& format, const std::string& dir) {
  // The "-" sends the samples to standard output, so they arrive as raw bytes in the result's out
  // string.
  return ffTool("ffmpeg", {"-nostdin", "-v", "error", "-i", file, "-f", format, "-"}, dir);
}

ToolResult faadInfo(const std::string& file, const std::string& dir) { return faad({"-i", file}, dir); }

ToolResult faadDecode(const std::string& file, const std::string& dir) {
  // The output name is fixed, so a second decode in the same dir replaces the first one's file.
  return faad({"-o", dir + "/faad.wav", file}, dir);
}

ToolResult ffmpegDecodeFile(const std::string& file, const std::string& format, const std::string& outPath,
                            const std::string& dir) {
  // With -xerror a decoding error ends the run instead of being passed over; -y replaces an
  // existing outPath without a prompt.
  return ffTool("ffmpeg", {"-nostdin", "-y", "-v", "error", "-xerror", "-i", file, "-f", format, outPath}, dir);
}

ToolResult faadDecodeRaw(const std::string& file, const std::string& outPath, const std::string& dir) {
  return faad({"-f", "2", "-o", outPath, file}, dir);
}

ToolResult ffprobeCountFrames(const std::string& file, const std::string& dir) {
  return ffTool("ffprobe", {"-v", "error", "-count_frames", "-show_streams", file}, dir);
}

std::vector<int16_t> readS16(const std::string& path) {
  const std::string bytes = slurp(path);
  std::vector<int16_t> v(bytes.size() / 2);
  for (size_t i = 0; i < v.size(); ++i) {
    // The uint8_t casts stop sign extension of the low byte from spoiling the high one: bytes 34
    // 12 (hex) give 0x1234, FF FF give -1. An odd last byte is ignored.
    v[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return v;
}

std::vector<std::string> ffprobeValues(const std::string& out, const std::string& section, const std::string& key) {
  std::vector<std::string> values;
  bool inside = false;
  for (const std::string& line : lines(out)) {
    if (line == "[" + section + "]") {
      inside = true;
    } else if (line == "[/" + section + "]") {
      inside = false;
    } else if (inside && line.compare(0, key.size() + 1, key + "=") == 0) {
      values.push_back(line.substr(key.size() + 1));
    }
  }
  return values;
}

ToolResult ffmpegDecodeTsAudio(const std::string& file, const std::string& outPath, const std::string& dir) {
  return ffTool("ffmpeg", {"-nostdin", "-y", "-v", "error", "-i", file, "-map", "0:a:0", "-f", "s16le", "-ac", "2",
                           "-ar", "48000", outPath},
                dir);
}

ToolResult ffprobeEntries(const std::string& file, const std::string& entries, const std::string& dir) {
  return ffTool("ffprobe", {"-v", "error", "-show_entries", entries, file}, dir);
}

}  // namespace aactest
