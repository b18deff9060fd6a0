// An AAC stream reader written from the standard's syntax (ADTS with its
// CRC, ADIF with its program configurations, raw data blocks): headers,
// channel elements, section, scale-factor and spectral data. Code words come
// from the standard's tables in the shared data folder (AacTables); nothing
// here comes from the encoder. Faults come back as data: a frame parses as
// far as it can and lists what was wrong.
#ifndef QAST_TESTS_SUPPORT_AAC_AACSTREAMREADER_H
#define QAST_TESTS_SUPPORT_AAC_AACSTREAMREADER_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/aac/AacTables.h"

namespace aactest {

struct AdtsHeaderFields {
  int syncword = 0;
  int id = 0;
  int layer = 0;
  int protectionAbsent = 0;
  int profile = 0;
  int samplingFrequencyIndex = 0;
  int privateBit = 0;
  int channelConfiguration = 0;
  int originalCopy = 0;
  int home = 0;
  int copyrightIdentificationBit = 0;
  int copyrightIdentificationStart = 0;
  int frameLength = 0;
  int bufferFullness = 0;
  int numRawDataBlocks = 0;
  int crc = -1;  // the crc_check field; -1 when absent
};

struct PceFields {
  int elementInstanceTag = 0;
  int objectType = 0;  // the 2-bit field (object type - 1)
  int samplingFrequencyIndex = 0;
  std::vector<std::pair<int, int>> front, side, back;  // (is_cpe, tag)
  std::vector<int> lfe, assocData;
  std::vector<std::pair<int, int>> cc;  // (is_ind_sw, tag)
  int monoMixdownPresent = 0, monoMixdownElementNumber = 0;
  int stereoMixdownPresent = 0, stereoMixdownElementNumber = 0;
  int matrixMixdownIdxPresent = 0, matrixMixdownIdx = 0, pseudoSurroundEnable = 0;
  std::vector<uint8_t> comment;
};

struct AdifHeaderFields {
  uint32_t adifId = 0;
  int copyrightIdPresent = 0;
  std::vector<int> copyrightId;
  int originalCopy = 0;
  int home = 0;
  int bitstreamType = 0;
  int bitrate = 0;
  std::vector<int> bufferFullness;  // one per element for bitstream_type 0
  std::vector<PceFields> pce;
  size_t bytes = 0;  // header length, alignment included
};

struct LtpFields {
  int dataPresent = 0;
  int lag = 0;
  int coef = 0;
  std::vector<int> longUsed;  // min(max_sfb, 40) flags
};

struct ReadChannel {
  int windowSequence = 0;
  int windowShape = 0;
  int maxSfb = 0;
  int groupingBits = 0;              // the 7 scale_factor_grouping bits (EIGHT_SHORT)
  std::vector<int> groupLengths;     // windows per group
  int predictorDataPresent = 0;
  LtpFields ltp;
  int globalGain = 0;
  // Per group, (codebook, length in bands).
  std::vector<std::vector<std::pair<int, int>>> sections;
  // Index g * maxSfb + b.
  std::vector<int> bandCodebook;
  std::vector<int> scaleFactor;  // absolute; 0 for bands of codebook 0
  // 1024 values in window order (window w at 128 w for EIGHT_SHORT).
  std::vector<int> spectrum;
  // Bits of each part of the stream.
  int sectionBits = 0;
  int scaleFactorBits = 0;
  int spectralBits = 0;
  int streamBits = 0;  // the whole individual_channel_stream
};

struct ReadElement {
  int type = 0;  // the 3-bit id
  int tag = 0;
  int bits = 0;  // from the id to the element's end
  std::vector<int> channels;  // indices into ReadFrame::channels
  int commonWindow = 0;
  int msMaskPresent = 0;
  std::vector<int> msUsed;  // g * maxSfb + b
  int fillCount = 0;        // fill element payload bytes
};

struct ReadFrame {
  AdtsHeaderFields adts;  // ADTS only
  std::vector<ReadElement> elements;
  std::vector<ReadChannel> channels;
  int computedCrc = -1;  // ADTS with CRC only
  size_t startByte = 0;
  size_t bytes = 0;  // the whole frame (ADTS) or raw data block with its alignment
  std::vector<std::string> faults;
};

struct ReadStream {
  AdifHeaderFields adif;  // ADIF only
  std::vector<ReadFrame> frames;
  std::vector<std::string> faults;  // stream-level faults
  // Every fault of the stream and its frames, each prefixed with its frame.
  std::vector<std::string> allFaults() const;
};

// What a raw stream does not say.
struct RawConfig {
  int samplingFrequencyIndex = 3;
  int channels = 2;
  int objectType = 2;
};

// Called for each fill element with the stream, the bit position of its
// payload (after the count fields) and the payload's byte count.
using FillHook = std::function<void(const uint8_t* data, size_t bitPos, int bytes)>;

class AacStreamReader {
 public:
  explicit AacStreamReader(const AacTables& tables) : mTables(tables) {}
  void setFillHook(FillHook hook) { mFill = std::move(hook); }

  // ADTS frames chained to the end of the data.
  ReadStream readAdts(const uint8_t* data, size_t size) const;
  // An ADIF header, then raw data blocks to the end of the data.
  ReadStream readAdif(const uint8_t* data, size_t size) const;
  // Raw data blocks, each byte aligned, to the end of the data.
  ReadStream readRaw(const uint8_t* data, size_t size, const RawConfig& config) const;

  ReadStream readAdts(const std::vector<uint8_t>& d) const { return readAdts(d.data(), d.size()); }
  ReadStream readAdif(const std::vector<uint8_t>& d) const { return readAdif(d.data(), d.size()); }
  ReadStream readRaw(const std::vector<uint8_t>& d, const RawConfig& c) const { return readRaw(d.data(), d.size(), c); }

 private:
  const AacTables& mTables;
  FillHook mFill;
};

}  // namespace aactest

#endif
