/*
 * Prices a band of quantised values from the spectrum tables, rejecting what the book cannot hold
 * before adding code word and escape lengths, and separately has the encoder build its Huffman
 * contexts once for all users.
 */
#include "tests/support/aac/CodebookModel.h"

#include <cstdlib>

#include "codec/aacenc/huffman.h"

namespace aactest {

int bookLimit(int book) {
  static const int kLimit[12] = {0, 1, 1, 2, 2, 4, 4, 7, 7, 12, 12, 16};
  return kLimit[book];
}

int escapeBits(int magnitude) {
  if (magnitude < 16) return 0;
  // For magnitude 40, 40 >> 5 is 1 and 40 >> 6 is 0, so n ends at 1 and the escape takes 7 bits.
  int n = 0;
  while ((magnitude >> (n + 5)) != 0) ++n;
  return 2 * n + 5;
}

int bandBits(const AacTables& tables, int book, const int16_t* q, int n) {
  for (int i = 0; i < n; ++i) {
    const int m = std::abs(q[i]);
    if (book == 0 ? m != 0 : (book < 11 ? m > bookLimit(book) : m > 8191)) return -1;
  }
  if (book == 0) return 0;
  const SpectrumBook& b = tables.spectrum(book);
  int bits = 0;
  for (int i = 0; i + b.dimension <= n; i += b.dimension) {
    int x[4];
    for (int k = 0; k < b.dimension; ++k) {
      const int v = q[i + k];
      // In book 11 every magnitude from 16 up shares the code word of 16, sign kept; escapeBits
      // adds the rest.
      x[k] = book == 11 && std::abs(v) >= 16 ? (v < 0 ? -16 : 16) : v;
      bits += book == 11 ? escapeBits(std::abs(v)) : 0;
    }
    bits += b.signedCode(x).length;
  }
  return bits;
}

BuiltContexts::BuiltContexts() {
  int size = 0;
  // The null call only obtains the size; the second call builds into mMemory, reached through
  // mContexts[0].
  if (BuildHuffmanTables(nullptr, &size) != 0 || size <= 0) return;
  mMemory.assign(static_cast<size_t>(size) + 64, 0);
  mContexts[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(mMemory.data());
  mOk = BuildHuffmanTables(mContexts, &size) == 0;
}

const BuiltContexts& builtContexts() {
  static const BuiltContexts contexts;
  return contexts;
}

}  // namespace aactest
