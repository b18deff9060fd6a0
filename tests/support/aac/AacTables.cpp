/*
 * Loads the tables once, in the constructor, and answers lookups and decodes from memory
 * afterwards. Each book is kept twice: as a code list in index order and as a prefix matcher built
 * from the same list, so encoding and decoding agree on the index. A bad size clears mOk without
 * stopping the load, so callers check ok() before they rely on the contents.
 */
#include "tests/support/aac/AacTables.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace aactest {

namespace {

constexpr int kDimension[11] = {4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2};
constexpr bool kSigned[11] = {true, true, false, false, true, true, false, false, false, false, false};
constexpr int kLargest[11] = {1, 1, 2, 2, 4, 4, 7, 7, 12, 12, 16};
// Entries are (values per position) to the power of the dimension: 3^4 = 81 for book 1, 8^2 = 64
// for book 7, 17^2 = 289 for book 11.
constexpr size_t kEntries[11] = {81, 81, 81, 81, 81, 81, 64, 64, 169, 169, 289};

const char* const kSbrNames[10] = {"t_env_1_5dB",     "f_env_1_5dB",     "t_env_bal_1_5dB", "f_env_bal_1_5dB",
                                   "t_env_3_0dB",     "f_env_3_0dB",     "t_env_bal_3_0dB", "f_env_bal_3_0dB",
                                   "t_noise_3_0dB",   "t_noise_bal_3_0dB"};

// The matcher yields position plus first, so first = -60 turns scale-factor entries 0, 60 and 120
// into differences -60, 0 and 60.
std::vector<nrxsVLCCodeRecord_32s> recordsByIndex(const std::vector<nrxtest::Code>& codes, int first = 0) {
  std::vector<nrxsVLCCodeRecord_32s> records;
  for (size_t i = 0; i < codes.size(); ++i) {
    records.push_back({static_cast<int32_t>(i) + first, codes[i].code, codes[i].length});
  }
  return records;
}

}  // namespace

const int AacTables::kSampleRates[12] = {96000, 88200, 64000, 48000, 44100, 32000,
                                         24000, 22050, 16000, 12000, 11025, 8000};

// Reads the values as digits of one number, first value most significant. In book 1 (modulus 3,
// offset 1) the values -1, 0, 1, 0 become digits 0, 1, 2, 1 and index 16.
int SpectrumBook::indexOf(const int* values) const {
  const int modulus = isSigned ? 2 * largest + 1 : largest + 1;
  const int offset = isSigned ? largest : 0;
  int index = 0;
  for (int i = 0; i < dimension; ++i) index = index * modulus + values[i] + offset;
  return index;
}

void SpectrumBook::valuesOf(int index, int* values) const {
  const int modulus = isSigned ? 2 * largest + 1 : largest + 1;
  const int offset = isSigned ? largest : 0;
  // The last value is the lowest digit, so the digits come off back to front.
  for (int i = dimension - 1; i >= 0; --i) {
    values[i] = index % modulus - offset;
    index /= modulus;
  }
}

// For the unsigned books the lookup uses magnitudes: 3, -5 in book 7 finds index 3 * 8 + 5 = 29,
// then appends bits 0 and 1, making the code two bits longer.
nrxtest::Code SpectrumBook::signedCode(const int* values) const {
  int key[4];
  for (int i = 0; i < dimension; ++i) key[i] = isSigned ? values[i] : std::abs(values[i]);
  nrxtest::Code c = codes[static_cast<size_t>(indexOf(key))];
  if (isSigned) return c;
  for (int i = 0; i < dimension; ++i) {
    if (values[i] == 0) continue;
    c.code = (c.code << 1) | (values[i] < 0 ? 1u : 0u);
    ++c.length;
  }
  return c;
}

AacTables::AacTables(const std::string& dataDir) {
  const std::string dir = dataDir + "/aac/";
  for (int book = 1; book <= 11; ++book) {
    char name[32];
    std::snprintf(name, sizeof name, "spectrum_book_%02d.csv", book);
    SpectrumBook b;
    b.number = book;
    b.dimension = kDimension[book - 1];
    b.isSigned = kSigned[book - 1];
    b.largest = kLargest[book - 1];
    b.codes = nrxtest::readSpectrumBook(dir + name);
    if (b.codes.size() != kEntries[book - 1]) mOk = false;
    mSpectrumMatchers.emplace_back(recordsByIndex(b.codes));
    mSpectrum.push_back(b);
  }
  mScalefactor = nrxtest::readScalefactorBook(dir + "scalefactor_book.csv");
  if (mScalefactor.size() != 121) mOk = false;
  mScalefactorMatcher.emplace_back(recordsByIndex(mScalefactor, -60));
  mLongOffsets = nrxtest::readBandOffsets(dir + "swb_offsets_long.csv");
  mShortOffsets = nrxtest::readBandOffsets(dir + "swb_offsets_short.csv");
  if (mLongOffsets.size() != 12 || mShortOffsets.size() != 12) mOk = false;
  for (const char* name : kSbrNames) {
    std::vector<nrxtest::Code> codes = nrxtest::readSbrBook(dir + "sbr_huff_" + name + ".csv");
    // Differences run from -lav to lav, which takes an odd number of entries.
    if (codes.empty() || codes.size() % 2 == 0) mOk = false;
    const int lav = static_cast<int>(codes.size() / 2);
    // The matcher has to be built before the next line moves codes away.
    mSbrMatchers.emplace(name, nrxtest::PrefixMatcher(recordsByIndex(codes, -lav)));
    mSbr.emplace(name, std::move(codes));
  }
  // Rows (n, value) with n exactly 0..639 in order.
  for (const std::vector<std::string>& f : nrxtest::readRows(dir + "sbr_qmf_window.csv")) {
    // A row out of sequence empties the window, so the size check after the loop fails too.
    if (f.size() != 2 || std::stoi(f[0]) != static_cast<int>(mSbrQmfWindow.size())) {
      mSbrQmfWindow.clear();
      break;
    }
    mSbrQmfWindow.push_back(std::stod(f[1]));
  }
  if (mSbrQmfWindow.size() != 640) mOk = false;
}

const std::vector<nrxtest::Code>& AacTables::sbrBook(const std::string& name) const {
  // Static, so the reference returned for an unknown name stays valid.
  static const std::vector<nrxtest::Code> kNone;
  const auto it = mSbr.find(name);
  return it == mSbr.end() ? kNone : it->second;
}

bool AacTables::decodeSpectrumIndex(int book, const uint8_t* data, size_t* pos, int* index) const {
  // Checked first because book - 1 indexes the matchers; on any failure *index is left as it was.
  if (book < 1 || book > 11) return false;
  int32_t v = 0;
  if (!mSpectrumMatchers[static_cast<size_t>(book - 1)].next(data, pos, &v)) return false;
  *index = v;
  return true;
}

bool AacTables::decodeScalefactor(const uint8_t* data, size_t* pos, int* difference) const {
  int32_t v = 0;
  if (!mScalefactorMatcher[0].next(data, pos, &v)) return false;
  *difference = v;
  return true;
}

bool AacTables::decodeSbr(const std::string& name, const uint8_t* data, size_t* pos, int* difference) const {
  const auto it = mSbrMatchers.find(name);
  if (it == mSbrMatchers.end()) return false;
  int32_t v = 0;
  if (!it->second.next(data, pos, &v)) return false;
  *difference = v;
  return true;
}

}  // namespace aactest
