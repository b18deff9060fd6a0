#ifndef QAST_TESTS_SUPPORT_WAVBUILDER_H
#define QAST_TESTS_SUPPORT_WAVBUILDER_H

// Writes RIFF/WAVE files chunk by chunk, sound or not: any chunk id, any
// declared size, with or without the pad byte of an odd chunk, cut at any
// point, so each malformed file a test needs is a few lines.

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace qast_test {

using WavBytes = std::vector<uint8_t>;

struct WavChunk {
  std::string id;  // the first four characters are written, NUL-filled
  WavBytes body;
  int64_t declaredSize = -1;  // the size field; -1 for the body's size
  bool padByte = true;        // a zero byte after a body of odd size
};

// The body of a "fmt " chunk: format, channels, rate, the byte rate and
// block alignment that follow from them, bits per sample, then zeros up to
// size bytes (an 18-byte body thus ends with an extension size of 0).
WavBytes wavFmtBody(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                    size_t size = 16);

class WavBuilder {
 public:
  WavBuilder& riffId(const std::string& id);  // "RIFF" unless set
  WavBuilder& waveId(const std::string& id);  // "WAVE" unless set
  // The RIFF size field; the file's length less 8 unless set.
  WavBuilder& riffSize(uint32_t size);
  WavBuilder& chunk(const WavChunk& chunk);
  WavBuilder& chunk(const std::string& id, const WavBytes& body);
  WavBuilder& fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits,
                  size_t size = 16);
  WavBuilder& data(const WavBytes& samples, int64_t declaredSize = -1);
  // Keeps only the first length bytes of the file.
  WavBuilder& truncateAt(size_t length);

  WavBytes bytes() const;
  // Where the body of the index-th chunk starts in the file.
  size_t bodyOffset(size_t index) const;

 private:
  static void putId(WavBytes* out, const std::string& id);

  std::string mRiffId = "RIFF";
  std::string mWaveId = "WAVE";
  int64_t mRiffSize = -1;
  std::vector<WavChunk> mChunks;
  int64_t mTruncateAt = -1;
};

// The plain 44-byte header file: PCM "fmt " of 16 bytes, then "data".
WavBytes wavPcmFile(uint16_t channels, uint32_t rate, uint16_t bits, const WavBytes& samples);

// size bytes counting up from seed, wrapping at 256.
WavBytes wavRamp(size_t size, uint8_t seed = 0);

}  // namespace qast_test

#endif
