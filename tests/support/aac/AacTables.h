// The standard AAC tables of the shared data folder as the tests use them:
// the spectrum books with their index rule, the scale-factor book, the band
// offsets and the SBR books, each with a prefix decoder keyed by the
// standard's index, and the SBR QMF window. Read from the files alone;
// nothing here comes from the encoder.
#ifndef QAST_TESTS_SUPPORT_AAC_AACTABLES_H
#define QAST_TESTS_SUPPORT_AAC_AACTABLES_H

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/audio/PrefixCode.h"

namespace aactest {

// One spectrum book of the standard.
struct SpectrumBook {
  int number = 0;          // 1 to 11
  int dimension = 0;       // values per index, 4 or 2
  bool isSigned = false;   // books 1, 2, 5, 6
  int largest = 0;         // largest magnitude; 16 (the escape) for book 11
  std::vector<nrxtest::Code> codes;  // by the standard's index

  // The index rule: values (signed for the signed books, magnitudes for
  // the others) to the standard's index, and back.
  int indexOf(const int* values) const;
  void valuesOf(int index, int* values) const;
  // The code of the values with the sign bits of the unsigned books (one
  // per non-zero value, in value order, 1 negative) appended; values are
  // signed, each within largest in magnitude.
  nrxtest::Code signedCode(const int* values) const;
};

class AacTables {
 public:
  // dataDir holds aac/ (tests pass QAST_SHARED_DATA_DIR).
  explicit AacTables(const std::string& dataDir);

  // Every file read and consistent.
  bool ok() const { return mOk; }

  const SpectrumBook& spectrum(int book) const { return mSpectrum[static_cast<size_t>(book - 1)]; }
  // By difference + 60.
  const std::vector<nrxtest::Code>& scalefactor() const { return mScalefactor; }
  // Per sampling-frequency index, band count + 1 offsets.
  const std::vector<std::vector<int>>& longOffsets() const { return mLongOffsets; }
  const std::vector<std::vector<int>>& shortOffsets() const { return mShortOffsets; }
  // name: the file name without sbr_huff_ and .csv ("t_env_1_5dB"); by
  // value index (difference + LAV); empty for an unknown name.
  const std::vector<nrxtest::Code>& sbrBook(const std::string& name) const;

  // The QMF window c[0..639] as the file prints it, in double.
  const std::vector<double>& sbrQmfWindow() const { return mSbrQmfWindow; }

  // Prefix decoders from bit *pos of data; false when no code matches. The
  // spectrum decoder gives the standard's index (no sign bits read).
  bool decodeSpectrumIndex(int book, const uint8_t* data, size_t* pos, int* index) const;
  bool decodeScalefactor(const uint8_t* data, size_t* pos, int* difference) const;
  bool decodeSbr(const std::string& name, const uint8_t* data, size_t* pos, int* difference) const;

  // The twelve sampling rates in index order.
  static const int kSampleRates[12];

 private:
  bool mOk = true;
  std::vector<SpectrumBook> mSpectrum;
  std::vector<nrxtest::Code> mScalefactor;
  std::vector<std::vector<int>> mLongOffsets;
  std::vector<std::vector<int>> mShortOffsets;
  std::map<std::string, std::vector<nrxtest::Code>> mSbr;
  std::vector<double> mSbrQmfWindow;
  std::vector<nrxtest::PrefixMatcher> mSpectrumMatchers;
  std::vector<nrxtest::PrefixMatcher> mScalefactorMatcher;
  std::map<std::string, nrxtest::PrefixMatcher> mSbrMatchers;
};

}  // namespace aactest

#endif
