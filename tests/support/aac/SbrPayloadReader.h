// A reader of the SBR extension payloads that fill elements carry, written
// from the standard's syntax and the rules a decoder applies: the header
// (with the standard's defaults for the fields an extra flag leaves out),
// the grid of each frame class, delta-coded envelopes and noise floors
// turned back into absolute values (time deltas against the previous
// envelope, mapped between resolutions through the frequency tables that
// SbrTableModel derives from the header), inverse filtering, harmonics and
// the fill bits. Code words come from AacTables; nothing here comes from the
// encoder. Faults come back as data.
#ifndef QAST_TESTS_SUPPORT_AAC_SBRPAYLOADREADER_H
#define QAST_TESTS_SUPPORT_AAC_SBRPAYLOADREADER_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/aac/AacStreamReader.h"
#include "tests/support/aac/AacTables.h"
#include "tests/support/aac/SbrTableModel.h"

namespace aactest {

struct SbrHeaderFields {
  int ampRes = 0, startFreq = 0, stopFreq = 0, xoverBand = 0;
  int extra1 = 0, extra2 = 0;
  int freqScale = 2, alterScale = 1, noiseBands = 2;
  int limiterBands = 2, limiterGains = 2, interpolFreq = 1, smoothingMode = 1;
};

struct SbrChannelRead {
  int frameClass = 0;
  int pointer = 0;
  int numEnv = 0;
  int numNoise = 0;
  std::vector<int> borders;       // numEnv + 1 time slots
  std::vector<int> noiseBorders;  // numNoise + 1
  std::vector<int> relBorders;    // as coded: the relative lengths, 2v + 2
  std::vector<int> freqRes;       // per envelope, time order
  int ampRes = 0;
  std::vector<int> dfEnv, dfNoise;
  std::vector<int> invf;
  std::vector<std::vector<int>> env;    // absolute values per envelope
  std::vector<std::vector<int>> noise;  // absolute values per noise floor
  int addHarmonicFlag = 0;
  std::vector<int> addHarmonic;
  // The last envelope at high-resolution positions (a low-resolution band's
  // value on each high band it covers).
  std::vector<int> lastEnvHigh;
};

struct SbrPayloadRead {
  int extensionType = 0;
  bool hasHeader = false;
  SbrHeaderFields header;
  std::vector<SbrChannelRead> channels;
  int bits = 0;  // bits read before the fill bits
  std::vector<std::string> faults;
};

// One fill element's payload as AacStreamReader's hook hands it on.
struct FillPayload {
  std::vector<uint8_t> bytes;
};

class SbrPayloadReader {
 public:
  // outputRateIndex: the sampling-frequency index of the SBR output rate.
  SbrPayloadReader(const AacTables& tables, int outputRateIndex) : mTables(tables), mRateIndex(outputRateIndex) {}

  // The payload of the fill element after element `key` of a frame (the
  // same key in every frame names the same element), with 1 or 2 channels.
  // Each key keeps its header, tables and previous values across calls.
  SbrPayloadRead read(const std::vector<uint8_t>& payload, int key, int channels);

  // The frequency tables in force for key (empty before its first header).
  const nrxtest::aac::SbrModelTables* tables(int key) const;

 private:
  struct Prev {
    std::vector<int> env;  // the last envelope and its resolution
    int envRes = -1;
    std::vector<int> noise;
  };
  struct Element {
    bool haveHeader = false;
    SbrHeaderFields header;
    nrxtest::aac::SbrModelTables tables;
    Prev prev[2];
  };
  const AacTables& mTables;
  int mRateIndex;
  std::map<int, Element> mElements;
};

// A stream read with every fill element's payload collected, and the SBR
// payloads parsed per element. With sbr false every fill element is a fault.
struct SbrStreamRead {
  ReadStream stream;
  // Per frame, per SBR element in order: the parsed payload.
  std::vector<std::vector<SbrPayloadRead>> payloads;
  std::vector<std::string> faults;  // layout and payload faults, with frame numbers
};
SbrStreamRead readSbrAdts(const AacTables& tables, const std::vector<uint8_t>& adts, int outputRateIndex, bool sbr);

// The element layout: with SBR every SCE and CPE is followed by exactly one
// fill element and an LFE by none; without SBR no fill element appears.
std::vector<std::string> checkSbrElementLayout(const ReadFrame& frame, bool sbr);

}  // namespace aactest

#endif
