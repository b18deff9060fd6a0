/*
 * Runs ffmpeg and ffprobe through the shell and turns what they print or write into pictures and
 * stream facts. writeStream first puts the access units in a file, whose path then goes to either
 * tool. Both commands fold their error output into the captured text, so a failure comes back with
 * the tool's own message.
 */
#include "tests/support/h264/Ffmpeg.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace qast_test {
namespace h264 {

namespace {

// Runs the command with its standard output captured; the exit status.
int run(const std::string& command, std::string* output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return -1;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) output->append(buffer, n);
  // This is a wait status, where exit code 1 typically reads as 256, so callers compare it only
  // with zero.
  return pclose(pipe);
}

}  // namespace

bool writeStream(const std::string& path, const std::vector<std::vector<uint8_t>>& units) {
  std::ofstream out(path, std::ios::binary);
  for (const std::vector<uint8_t>& u : units) {
    out.write(reinterpret_cast<const char*>(u.data()), std::streamsize(u.size()));
  }
  // Stream errors are sticky, so a failed open or an earlier failed write still shows here.
  return bool(out);
}

bool ffmpegDecode(const std::string& path, uint32_t width, uint32_t height,
                  std::vector<DecodedPicture>* pictures, std::string* why) {
  std::string yuv = path + ".yuv";
  std::string log;
  int status = run("ffmpeg -nostdin -v error -y -f h264 -i '" + path +
                       "' -f rawvideo -pix_fmt yuv420p '" + yuv + "' 2>&1",
                   &log);
  // ffmpeg can conceal damage and still exit with 0, so any logged error counts as failure too.
  if (status != 0 || !log.empty()) {
    *why = "ffmpeg: " + log;
    return false;
  }
  std::ifstream in(yuv, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t cw = (width + 1) / 2, ch = (height + 1) / 2;
  // For 176x144 this is 25344 + 2 * 88 * 72 = 38016 bytes. Empty output passes the check below and
  // yields no pictures, so callers should check the count.
  size_t frame = size_t(width) * height + 2 * cw * ch;
  if (frame == 0 || bytes.size() % frame != 0) {
    *why = "decoded size " + std::to_string(bytes.size()) + " is no whole number of frames";
    return false;
  }
  pictures->clear();
  for (size_t at = 0; at < bytes.size(); at += frame) {
    // Raw video carries no frame types, so idr stays false whatever the stream held.
    DecodedPicture p;
    p.width = width;
    p.height = height;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data()) + at;
    p.y.assign(b, b + size_t(width) * height);
    b += size_t(width) * height;
    p.cb.assign(b, b + cw * ch);
    p.cr.assign(b + cw * ch, b + 2 * cw * ch);
    pictures->push_back(std::move(p));
  }
  return true;
}

bool ffprobeStream(const std::string& path, ProbedStream* probed, std::string* why) {
  std::string out;
  int status = run("ffprobe -v error -f h264 -show_entries "
                   "stream=profile,level,width,height:frame=key_frame,pict_type "
                   "-of default=noprint_wrappers=1 '" + path + "' 2>&1",
                   &out);
  if (status != 0) {
    *why = "ffprobe: " + out;
    return false;
  }
  *probed = ProbedStream();
  std::istringstream lines(out);
  std::string line;
  while (std::getline(lines, line)) {
    size_t eq = line.find('=');
    // Lines that are not key=value, such as most diagnostics, are skipped; unlike decoding, a
    // logged message alone is no failure.
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "profile") probed->profile = value;
    if (key == "level") probed->level = atoi(value.c_str());
    if (key == "width") probed->width = atoi(value.c_str());
    if (key == "height") probed->height = atoi(value.c_str());
    // A frame prints both key_frame and pict_type, which keeps keyFrames and types in step.
    if (key == "key_frame") probed->keyFrames.push_back(value == "1");
    if (key == "pict_type") probed->types.push_back(value);
  }
  return true;
}

}  // namespace h264
}  // namespace qast_test
