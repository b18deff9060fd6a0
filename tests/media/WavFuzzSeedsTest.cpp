// The WAVE fuzz target's hand-made seeds: each committed file is a control
// byte of 0 (whole reads) and the file the builder writes here, and parses
// to the status it was made to reach. QAST_WRITE_FUZZ_SEEDS=1 rewrites the
// files instead (tests/fuzz/wav_extractor/make_corpus.sh sets it).
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <mediafw/MediaErrors.h>
#include <mediafw/MemorySource.h>
#include <utils/Errors.h>

#include "media/NorlaWAVExtractor.h"
#include "tests/support/MediaTestPeers.h"
#include "tests/support/WavBuilder.h"

namespace norla {
namespace qast {
namespace {

using android::sp;
using qast_test::WavBuilder;
using qast_test::WavBytes;
using qast_test::WavChunk;
using qast_test::wavRamp;

// Relative to the source tree, where the tests run.
const char kCorpusDir[] = "tests/fuzz/corpus/wav_extractor/";

// name serves as both the corpus file name and the trace label; file is the WAVE image without the
// control byte.
struct Seed {
  const char* name;
  WavBytes file;
  android::status_t status;
};

std::vector<Seed> builderSeeds() {
  WavChunk padded;
  padded.id = "junk";
  // Five bytes is an odd body, and RIFF aligns chunks to two bytes, so the data chunk after this
  // one starts past a pad byte.
  padded.body = wavRamp(5, 0x40);
  WavChunk streamedData;
  streamedData.id = "data";
  streamedData.body = wavRamp(64);
  streamedData.declaredSize = 0xFFFFFFFF;
  // The cut points count from the start of the file. 12 + 8 + 10 keeps the RIFF header, the fmt
  // chunk header and 10 of its 16 body bytes. 44 + 57 ends inside a frame: 24-bit stereo takes 6
  // bytes, so 57 bytes are 9 frames and 3 bytes over. The 33 A-law bytes likewise leave one byte
  // after 16 stereo frames.
  return {
      {"builder_header44", qast_test::wavPcmFile(2, 48000, 16, wavRamp(192)), android::OK},
      {"builder_odd_chunk_pad",
       WavBuilder().fmt(1, 1, 8000, 16).chunk(padded).data(wavRamp(64)).bytes(), android::OK},
      {"builder_data_before_fmt",
       WavBuilder().data(wavRamp(16, 0x80)).fmt(1, 2, 22050, 8).data(wavRamp(96)).bytes(),
       android::OK},
      {"builder_cut_in_fmt",
       WavBuilder().fmt(1, 2, 44100, 16).data(wavRamp(64)).truncateAt(12 + 8 + 10).bytes(),
       android::NO_INIT},
      {"builder_cut_mid_frame",
       WavBuilder().fmt(1, 2, 48000, 24).data(wavRamp(60)).truncateAt(44 + 57).bytes(),
       android::OK},
      {"builder_streamed",
       WavBuilder().riffSize(0xFFFFFFFF).fmt(1, 2, 48000, 16).chunk(streamedData).bytes(),
       android::NO_INIT},
      {"builder_u8_stereo", qast_test::wavPcmFile(2, 11025, 8, wavRamp(200)), android::OK},
      {"builder_alaw_stereo_odd_data",
       WavBuilder().fmt(6, 2, 8000, 8, 18).data(wavRamp(33, 0xD5)).bytes(), android::OK},
  };
}

std::string pathOf(const Seed& seed) { return std::string(kCorpusDir) + seed.name; }

// A file that cannot be opened reads as empty, which never equals an expected seed, since that
// holds at least the control byte.
WavBytes readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return WavBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(WavFuzzSeedsTest, TheCommittedSeedsAreTheBuildersFiles) {
  const char* write = getenv("QAST_WRITE_FUZZ_SEEDS");
  const bool rewrite = write != nullptr && strcmp(write, "1") == 0;
  for (const Seed& seed : builderSeeds()) {
    SCOPED_TRACE(seed.name);
    // The seed list lives until the loop ends, so the bytes behind the source outlast the
    // extractor made in each pass.
    sp<WAVExtractor> extractor =
        new WAVExtractor(new android::MemorySource(seed.file.data(), seed.file.size()));
    EXPECT_EQ(WAVExtractorTestPeer::initStatus(extractor), seed.status);

    // Parentheses matter: this is one byte of value 0, where braces would give the two bytes 1 and
    // 0.
    WavBytes expected(1, 0);
    expected.insert(expected.end(), seed.file.begin(), seed.file.end());
    // The control byte counts, so the WAVE image may hold 4094 bytes at most.
    EXPECT_LT(expected.size(), 4096u);
    if (rewrite) {
      std::ofstream out(pathOf(seed), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(expected.data()), std::streamsize(expected.size()));
      ASSERT_TRUE(out.good()) << pathOf(seed);
    } else {
      EXPECT_EQ(readFile(pathOf(seed)), expected) << pathOf(seed) << " is stale or missing";
    }
  }
}

}  // namespace
}  // namespace qast
}  // namespace norla
