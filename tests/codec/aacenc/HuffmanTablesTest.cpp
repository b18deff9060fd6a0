#include "codec/aacenc/huffman.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "tests/support/aac/AacTables.h"

namespace {

const aactest::AacTables& tables() {
  static const aactest::AacTables t(QAST_SHARED_DATA_DIR);
  return t;
}

// The packed key from the signed values, computed the long way.
int packedKey(int book, const int* x) {
  const int s = vlcEncShifts[book];
  const int o = vlcEncOffsets[book];
  const int n = book <= 4 ? 4 : 2;
  int key = x[0];
  for (int i = 1; i < n; ++i) key = key * (1 << s) + x[i] + o;
  return static_cast<int16_t>(key);
}

TEST(HuffmanTables, LoaderReadsEveryFile) {
  ASSERT_TRUE(tables().ok());
  EXPECT_EQ(tables().sbrBook("t_env_1_5dB").size(), 121u);
  EXPECT_EQ(tables().sbrBook("t_noise_bal_3_0dB").size(), 25u);
  EXPECT_EQ(tables().longOffsets()[3].size(), 50u);
}

TEST(HuffmanTables, SpectrumBooksFollowTheIndexRuleSignBitsAndPacking) {
  ASSERT_TRUE(tables().ok());
  const int counts[12] = {121, 81, 81, 625, 625, 81, 81, 225, 225, 625, 625, 1089};
  for (int book = 0; book < 12; ++book) EXPECT_EQ(vlcEncTableSizes[book], counts[book]);
  for (int book = 1; book <= 11; ++book) {
    SCOPED_TRACE(book);
    const aactest::SpectrumBook& b = tables().spectrum(book);
    const nrxsVLCCodeRecord_32s* r = vlcEncBooks[book];
    // The fixed order: standard rows, then sign patterns increasing with the
    // first value's sign most significant.
    int at = 0;
    uint64_t kraft = 0;
    std::set<int> values;
    for (int index = 0; index < static_cast<int>(b.codes.size()); ++index) {
      int m[4];
      b.valuesOf(index, m);
      std::vector<int> nz;
      for (int i = 0; i < b.dimension; ++i) {
        if (m[i] != 0) nz.push_back(i);
      }
      const int patterns = b.isSigned ? 1 : 1 << nz.size();
      for (int p = 0; p < patterns; ++p) {
        int x[4];
        for (int i = 0; i < b.dimension; ++i) x[i] = m[i];
        if (!b.isSigned) {
          for (size_t k = 0; k < nz.size(); ++k) {
            if ((p >> (nz.size() - 1 - k)) & 1) x[nz[k]] = -x[nz[k]];
          }
        }
        const nrxtest::Code want = b.signedCode(x);
        ASSERT_LT(at, vlcEncTableSizes[book]);
        EXPECT_EQ(r[at].value, packedKey(book, x)) << "record " << at;
        EXPECT_EQ(r[at].code, want.code) << "record " << at;
        EXPECT_EQ(r[at].length, want.length) << "record " << at;
        EXPECT_TRUE(values.insert(r[at].value).second) << "duplicate value " << r[at].value;
        kraft += uint64_t{1} << (40 - r[at].length);
        ++at;
      }
    }
    EXPECT_EQ(at, vlcEncTableSizes[book]);
    EXPECT_EQ(kraft, uint64_t{1} << 40);
  }
}

TEST(HuffmanTables, ScalefactorBookEqualsTheFile) {
  const std::vector<nrxtest::Code>& sf = tables().scalefactor();
  ASSERT_EQ(sf.size(), 121u);
  uint64_t kraft = 0;
  for (int i = 0; i < 121; ++i) {
    EXPECT_EQ(sf_huff_codebook[i][0], static_cast<uint32_t>(sf[static_cast<size_t>(i)].length));
    EXPECT_EQ(sf_huff_codebook[i][1], sf[static_cast<size_t>(i)].code);
    EXPECT_EQ(vlcEncBooks[0][i].value, i);
    EXPECT_EQ(vlcEncBooks[0][i].code, sf[static_cast<size_t>(i)].code);
    EXPECT_EQ(vlcEncBooks[0][i].length, sf[static_cast<size_t>(i)].length);
    kraft += uint64_t{1} << (40 - sf_huff_codebook[i][0]);
  }
  EXPECT_EQ(kraft, uint64_t{1} << 40);
  EXPECT_EQ(sf_huff_codebook[60][0], 1u);
  EXPECT_EQ(sf_huff_codebook[60][1], 0u);
  EXPECT_EQ(sf_huff_codebook[61][0], 4u);
  EXPECT_EQ(sf_huff_codebook[61][1], 0xAu);
  EXPECT_EQ(sf_huff_codebook[59][0], 3u);
  EXPECT_EQ(sf_huff_codebook[59][1], 0x4u);
}

}  // namespace
