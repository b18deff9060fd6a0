// What coding a band costs by the standard's books alone, and the encoder's
// twelve Huffman contexts built once for tests that drive its writers.
#ifndef QAST_TESTS_SUPPORT_AAC_CODEBOOKMODEL_H
#define QAST_TESTS_SUPPORT_AAC_CODEBOOKMODEL_H

#include <nrx.h>

#include <cstdint>
#include <vector>

#include "tests/support/aac/AacTables.h"

namespace aactest {

// Largest magnitude a spectrum book codes (16 for book 11, whose escapes
// reach 8191); 0 for book 0.
int bookLimit(int book);

// Bits of the escape sequence of a magnitude of 16 or more (2N + 5 for
// 2^(N+4) <= m < 2^(N+5)); 0 below 16.
int escapeBits(int magnitude);

// The bits that codebook book (0 to 11) spends on the n signed values q: code
// words and sign bits from the files, escapes for book 11; -1 when the book
// cannot code them (book 0: every value zero, 0 bits).
int bandBits(const AacTables& tables, int book, const int16_t* q, int n);

// The encoder's contexts (BuildHuffmanTables in memory of its own).
class BuiltContexts {
 public:
  BuiltContexts();
  bool ok() const { return mOk; }
  nrxsVLCEncodeContext_32s* const* table() const { return mContexts; }

 private:
  std::vector<uint8_t> mMemory;
  nrxsVLCEncodeContext_32s* mContexts[12] = {};
  bool mOk = false;
};

// One instance for the whole test program.
const BuiltContexts& builtContexts();

}  // namespace aactest

#endif
