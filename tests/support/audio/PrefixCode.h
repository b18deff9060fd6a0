#ifndef QAST_TESTS_SUPPORT_AUDIO_PREFIXCODE_H
#define QAST_TESTS_SUPPORT_AUDIO_PREFIXCODE_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace nrxtest {

struct Code {
  uint32_t code;  // right-aligned
  int length;
};

// A complete canonical prefix code for n symbols (n >= 2): Huffman lengths
// of pseudo-random weights from 1 to maxWeight, then codes assigned in
// order of length and symbol.
std::vector<Code> canonicalCode(size_t n, uint32_t seed, uint32_t maxWeight = 64);
// The same from given weights (at least two, each at least 1).
std::vector<Code> canonicalCodeOf(const std::vector<uint64_t>& weights);

// The fields of each row of a comma-separated file after its header line;
// empty when the file cannot be read.
std::vector<std::vector<std::string>> readRows(const std::string& path);

// The rows of a spectrum codebook file of the shared data folder (index,
// length, codeword_hex, values), in index order; empty when the file
// cannot be read.
std::vector<Code> readSpectrumBook(const std::string& path);
// The scale-factor book file, by index (difference + 60).
std::vector<Code> readScalefactorBook(const std::string& path);
// An SBR code file (sbr_huff_*.csv), by value index (difference + LAV).
std::vector<Code> readSbrBook(const std::string& path);
// A band offset file (swb_offsets_long.csv, swb_offsets_short.csv): per
// sampling-frequency index the band count + 1 offsets; empty when the file
// cannot be read or a row is inconsistent.
std::vector<std::vector<int>> readBandOffsets(const std::string& path);

// A pair code with its sign bits: the code of (|x|, |y|) followed by one
// bit per non-zero component, x's first, 1 for negative; the length
// counts them.
struct PairCode {
  int32_t x;
  int32_t y;
  uint32_t code;
  int length;
};

// Every signed pair with components in -limit..limit, from the codes of
// the magnitude pairs indexed |x| * (limit + 1) + |y|.
std::vector<PairCode> signedPairs(const std::vector<Code>& magnitudes, int limit);

// Encoder records of pair codes under the AAC value 64x + y + 16 (limit 16)
// or the MP3 value 32x + y + 15 (limit 15).
int32_t aacPairValue(int32_t x, int32_t y);
int32_t mp3PairValue(int32_t x, int32_t y);
std::vector<nrxsVLCCodeRecord_32s> aacPairRecords(const std::vector<PairCode>& pairs);
std::vector<nrxsVLCCodeRecord_32s> mp3PairRecords(const std::vector<PairCode>& pairs);

// Decodes bit by bit with the code of the records, the first record of
// each value counting and every code taken to its length.
class PrefixMatcher {
 public:
  explicit PrefixMatcher(const std::vector<nrxsVLCCodeRecord_32s>& records);
  // The value whose code starts at bit pos; false when no code matches
  // within 32 bits. *pos moves past the code.
  bool next(const uint8_t* data, size_t* pos, int32_t* value) const;

 private:
  std::map<std::pair<int, uint32_t>, int32_t> mByCode;
};

// The first record of each value, by value.
std::map<int32_t, Code> firstRecordByValue(const std::vector<nrxsVLCCodeRecord_32s>& records);

}  // namespace nrxtest

#endif
