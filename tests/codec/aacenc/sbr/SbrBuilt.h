// The encoder's frequency tables for one header, built with the builders
// the way the SBR reset uses them, for comparison with the model.
#ifndef QAST_TESTS_CODEC_AACENC_SBR_SBRBUILT_H
#define QAST_TESTS_CODEC_AACENC_SBR_SBRBUILT_H

#include <vector>

#include "codec/aacenc/sbr/sbr_freq_tables.h"
#include "tests/support/aac/SbrTableModel.h"

namespace sbrtest {

// Status 0 means the whole chain of builders succeeded. Otherwise failed names the stage that
// stopped, and the members of later stages keep their zero or empty defaults.
struct BuiltTables {
  int status = 0;  // first non-zero builder result
  const char* failed = "";
  int k0 = 0, k2 = 0, kx = 0, M = 0;
  std::vector<int> master, high, low, noise;
  std::vector<int> patchNumSubbands, patchStartSubband;
  int numPatches = 0;
  std::vector<int> sourceSubband;
};

// A table of n bands has n + 1 borders: {10, 12, 14} comes with n = 2, and n = 0 still yields one
// border.
inline std::vector<int> borders(const int32_t* t, int32_t n) { return std::vector<int>(t, t + n + 1); }

inline BuiltTables buildTables(const nrxtest::aac::SbrModelHeader& h) {
  BuiltTables b;
  int32_t k0 = 0, k2 = 0;
  auto fail = [&](int status, const char* what) {
    b.status = status;
    b.failed = what;
    return b;
  };
  int s = sbrCalcMasterFreqBoundary(h.startFreq, h.stopFreq, h.rateIndex, &k0, &k2);
  b.k0 = k0;
  b.k2 = k2;
  if (s != 0) return fail(s, "boundary");
  int32_t master[64], nMaster = 0;
  s = sbrCalcMasterFreqBandTab(k0, k2, h.freqScale, h.alterScale, master, &nMaster);
  if (s != 0) return fail(s, "master");
  b.master = borders(master, nMaster);
  SbrFreqTables t{};
  for (int i = 0; i < 64; ++i) t.master[i] = master[i];
  t.nMaster = nMaster;
  int32_t kx = 0, M = 0;
  s = sbrCalcDerivedFreqTabs(&t, h.xoverBand, h.noiseBands, k2, &kx, &M);
  if (s != 0) {
    // The builder can refuse with nHigh at -1, so the count is checked before it is used to read
    // the table.
    if (t.nHigh >= 0 && t.nHigh < 64) b.high = borders(t.high, t.nHigh);
    return fail(s, "derived");
  }
  b.kx = kx;
  b.M = M;
  b.high = borders(t.high, t.nHigh);
  b.low = borders(t.low, t.nLow);
  b.noise = borders(t.noise, t.nNoise);
  int32_t num[64], start[64], np = 0;
  s = sbrCalcPatchConstructTab(master, nMaster, M, kx, k0, h.rateIndex, num, start, &np);
  // Stored ahead of the status check so that a refused patch table still reports its patch count;
  // its two vectors then stay empty.
  b.numPatches = np;
  if (s != 0) return fail(s, "patches");
  b.patchNumSubbands.assign(num, num + np);
  b.patchStartSubband.assign(start, start + np);
  // For any other crossover band sourceSubband stays empty, so callers must not index it.
  if (h.xoverBand == 0) {
    int32_t index[64];
    s = sbrCalcPatchConstruct_indxTab(master, nMaster, k0, M, h.rateIndex, index);
    if (s != 0) return fail(s, "index");
    b.sourceSubband.assign(index, index + 64);
  }
  return b;
}

}  // namespace sbrtest

#endif
