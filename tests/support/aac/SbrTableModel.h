// The SBR frequency-band tables as a decoder derives them from the SBR
// header, in double precision, written from the standard's formulas (start
// and stop bands, linear and logarithmic master tables, high, low and noise
// tables, patches, limiter table). It shares nothing with the encoder's
// fixed-point builders but the start-offset rows, which are standard data.
#ifndef QAST_TESTS_SUPPORT_AAC_SBRTABLEMODEL_H
#define QAST_TESTS_SUPPORT_AAC_SBRTABLEMODEL_H

#include <vector>

namespace nrxtest::aac {

// Header fields; rateIndex is the SBR output rate's sampling-frequency
// index, 0 (96000) to 8 (16000).
struct SbrModelHeader {
  int rateIndex = 0;
  int startFreq = 0;
  int stopFreq = 0;
  int freqScale = 2;
  int alterScale = 1;
  int xoverBand = 0;
  int noiseBands = 2;
};

enum class SbrRefusal { kNone, kBoundary, kMaster, kCrossover, kNoise, kPatches };

struct SbrModelTables {
  SbrRefusal refused = SbrRefusal::kNone;
  int k0 = 0;
  int k2 = 0;
  int kx = 0;
  int M = 0;
  std::vector<int> master, high, low, noise;  // borders: count + 1 each
  std::vector<int> patchNumSubbands;          // every patch found
  std::vector<int> patchStartSubband;
  std::vector<int> sourceSubband;  // 64 entries, -100 where nothing is copied
};

// k0 and k2; false when the range is refused. Both are set whenever they
// can be computed.
bool sbrModelBoundary(int rateIndex, int startFreq, int stopFreq, int* k0, int* k2);

// The master table's borders; empty when refused.
std::vector<int> sbrModelMaster(int k0, int k2, int freqScale, int alterScale);

// Every table of a header, as far as it gets before a refusal.
SbrModelTables sbrModelTables(const SbrModelHeader& h);

// The patches of a master table from crossover kx over M bands (the
// standard's loop with the rate's goal band); false above five patches.
bool sbrModelPatches(const std::vector<int>& master, int k0, int kx, int M, int rateIndex,
                     std::vector<int>* numSubbands, std::vector<int>* startSubband);

// The limiter table's borders for limiterBands 0..3 (0: one band).
std::vector<int> sbrModelLimiter(int limiterBands, const std::vector<int>& low,
                                 const std::vector<int>& patchNumSubbands);

}  // namespace nrxtest::aac

#endif
