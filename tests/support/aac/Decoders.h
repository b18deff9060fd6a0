// The outside decoders of the AAC interop tests (ffprobe, ffmpeg, faad),
// run without a shell on files in the test's temporary folder: arguments go
// to the program as they are, standard output and standard error are kept.
#ifndef QAST_TESTS_SUPPORT_AAC_DECODERS_H
#define QAST_TESTS_SUPPORT_AAC_DECODERS_H

#include <cstdint>
#include <string>
#include <vector>

namespace aactest {

struct ToolResult {
  bool ran = false;     // the program was found and started
  int exitStatus = -1;  // its exit status; -1 when it did not exit normally
  std::string out;      // standard output
  std::string err;      // standard error
  // The lines of err that report an error: every line for ffmpeg and
  // ffprobe at -v error, the "Error" lines for faad (which exits 0 even
  // after them).
  std::vector<std::string> errorLines;
  bool clean() const { return ran && exitStatus == 0 && errorLines.empty(); }
};

// Runs program (looked up on PATH) with args; dir holds the captured output.
ToolResult runTool(const std::string& program, const std::vector<std::string>& args, const std::string& dir);

// True when the program runs at all (found and started, any exit status).
bool toolPresent(const std::string& program, const std::string& dir);

// ffprobe -v error -show_streams -show_packets file.
ToolResult ffprobeStreams(const std::string& file, const std::string& dir);
// ffmpeg -v error -i file -f format - (format s16le or f32le).
ToolResult ffmpegDecode(const std::string& file, const std::string& format, const std::string& dir);
// faad -i file (stream information only).
ToolResult faadInfo(const std::string& file, const std::string& dir);
// faad -o dir/faad.wav file.
ToolResult faadDecode(const std::string& file, const std::string& dir);

// The decoders as the encoder's tests run them, decoded samples into
// outPath. ffmpeg -v error -xerror -i file -f format outPath (s16le or
// f32le): a clean run exits 0 with empty stderr.
ToolResult ffmpegDecodeFile(const std::string& file, const std::string& format, const std::string& outPath,
                            const std::string& dir);
// faad -f 2 -o outPath file: raw 16-bit samples (mono written as two equal
// channels). faad exits 0 after an "Error" line; errorLines lists them.
ToolResult faadDecodeRaw(const std::string& file, const std::string& outPath, const std::string& dir);
// ffprobe -v error -count_frames -show_streams file.
ToolResult ffprobeCountFrames(const std::string& file, const std::string& dir);
// The 16-bit little-endian samples of a raw file.
std::vector<int16_t> readS16(const std::string& path);

// The values of key=value lines of ffprobe's output within [section]
// blocks, block after block.
std::vector<std::string> ffprobeValues(const std::string& out, const std::string& section, const std::string& key);

// Transport streams. ffmpeg -v error -i file -map 0:a:0 -f s16le -ac 2
// -ar 48000 outPath: the first audio stream as 48 kHz stereo samples.
ToolResult ffmpegDecodeTsAudio(const std::string& file, const std::string& outPath, const std::string& dir);
// ffprobe -v error -show_entries entries file (entries such as
// "stream=codec_name,profile").
ToolResult ffprobeEntries(const std::string& file, const std::string& entries, const std::string& dir);

}  // namespace aactest

#endif
