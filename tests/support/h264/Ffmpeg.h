#ifndef QAST_TESTS_SUPPORT_H264_FFMPEG_H
#define QAST_TESTS_SUPPORT_H264_FFMPEG_H

// The outside decoder for the interop tests: ffmpeg decodes an Annex B file
// to planar 4:2:0 pictures and ffprobe describes the stream and its frames.

#include <stdint.h>

#include <string>
#include <vector>

#include "tests/support/h264/H264Reader.h"

namespace qast_test {
namespace h264 {

struct ProbedStream {
  std::string profile;
  int level = 0;
  int width = 0;
  int height = 0;
  std::vector<bool> keyFrames;     // one per decoded frame
  std::vector<std::string> types;  // "I", "P", ...
};

// Writes the units to path as one stream.
bool writeStream(const std::string& path, const std::vector<std::vector<uint8_t>>& units);
// Decodes the stream at path; false with the reason when ffmpeg fails.
bool ffmpegDecode(const std::string& path, uint32_t width, uint32_t height,
                  std::vector<DecodedPicture>* pictures, std::string* why);
bool ffprobeStream(const std::string& path, ProbedStream* probed, std::string* why);

}  // namespace h264
}  // namespace qast_test

#endif
