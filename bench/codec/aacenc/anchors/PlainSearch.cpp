/*
 * Chooses a codebook for each band so that spectral bits plus section headers are as few as the
 * trellis finds. For each group it first prices the bands in the books that can hold their largest
 * magnitude, then runs forward over the bands, weighing a longer section against a new one, and
 * finally traces the choices back. Groups are independent and their totals are summed.
 */
#include "bench/codec/aacenc/anchors/PlainSearch.h"

namespace aacbench {

namespace {

constexpr int kBooks = 12;
constexpr int kMaxBands = 51;
constexpr int kIneligible = 32767;

inline int magnitude(int v) { return v < 0 ? -v : v; }

int escapeBits(int m) {
  if (m < 16) return 0;
  // Each doubling of m from 32 on adds two bits: 16 to 31 cost 5, 32 to 63 cost 7, and 100 costs
  // 9.
  int n = 0;
  while ((m >> (n + 5)) != 0) ++n;
  return 2 * n + 5;
}

// Bits of lines lo..hi-1 in book c, by the standard's index rule.
int bookBits(const int16_t* q, int lo, int hi, int c, const PlainBooks& books) {
  static const int kDim[12] = {0, 4, 4, 4, 4, 2, 2, 2, 2, 2, 2, 2};
  static const bool kSigned[12] = {false, true, true, false, false, true, true, false, false, false, false, false};
  static const int kLargest[12] = {0, 1, 1, 2, 2, 4, 4, 7, 7, 12, 12, 16};
  const uint8_t* len = books.lengths[c];
  const int dim = kDim[c];
  const int mod = kSigned[c] ? 2 * kLargest[c] + 1 : kLargest[c] + 1;
  const int off = kSigned[c] ? kLargest[c] : 0;
  int bits = 0;
  for (int i = lo; i + dim <= hi; i += dim) {
    int index = 0;
    for (int k = 0; k < dim; ++k) {
      int v = q[i + k];
      if (!kSigned[c]) {
        int m = magnitude(v);
        if (m != 0) ++bits;
        if (c == 11 && m >= 16) {
          bits += escapeBits(m);
          m = 16;
        }
        v = m;
      }
      // The values form the digits of a base-mod number, shifted by off so that signed ones start
      // at zero. In book 1 (mod 3, off 1) four zeros give 27 + 9 + 3 + 1 = 40.
      index = index * mod + v + off;
    }
    bits += len[index];
  }
  return bits;
}

}  // namespace

__attribute__((noinline)) int plainCodebookSearch(const int16_t* q, const int32_t* offsets, int groups, int maxSfb,
                                                  bool isShort, const PlainBooks& books, int16_t* bandBooks) {
  const int lenBits = isShort ? 3 : 5;
  // This is the longest run whose length fits one field without an escape: 30 bands for long
  // windows, 6 for short.
  const int escapeRun = (1 << lenBits) - 2;
  int total = 0;
  for (int g = 0; g < groups; ++g) {
    int costs[kMaxBands][kBooks];
    int back[kMaxBands][kBooks];
    const int32_t* off = offsets + g * maxSfb;
    for (int b = 0; b < maxSfb; ++b) {
      int m = 0;
      // off[maxSfb] is the next group's first offset, which is why offsets needs one entry beyond
      // the last group.
      for (int i = off[b]; i < off[b + 1]; ++i) m = magnitude(q[i]) > m ? magnitude(q[i]) : m;
      for (int c = 0; c < kBooks; ++c) costs[b][c] = kIneligible;
      if (m == 0) costs[b][0] = 0;
      static const int kLimit[12] = {0, 1, 1, 2, 2, 4, 4, 7, 7, 12, 12, 8191};
      for (int c = 1; c < kBooks; ++c) {
        if (m <= kLimit[c]) costs[b][c] = bookBits(q, off[b], off[b + 1], c, books);
      }
    }
    int run[kBooks];
    for (int c = 0; c < kBooks; ++c) run[c] = 1;
    for (int i = 0; i + 1 < maxSfb; ++i) {
      int bmin = 0;
      for (int c = 1; c < kBooks; ++c) bmin = costs[i][c] < costs[i][bmin] ? c : bmin;
      // costs[i][c] leaves out the header of the section still open, so starting a new section
      // pays for the one it closes. The last header is added to total after the trace back.
      const int opening = costs[i][bmin] + 4 + lenBits;
      for (int c = 0; c < kBooks; ++c) {
        const int cont = costs[i][c];
        bool open = opening < cont;
        if (!open && run[c] == escapeRun) {
          open = opening < cont + lenBits;
          if (!open) {
            costs[i + 1][c] += cont + lenBits;
            back[i][c] = c;
            // The escape field accounts for the run so far, so counting restarts at 0 and another
            // escape falls due after 30 (or 6) more bands.
            run[c] = 0;
            continue;
          }
        }
        if (open) {
          costs[i + 1][c] += opening;
          back[i][c] = bmin;
          run[c] = 1;
        } else {
          costs[i + 1][c] += cont;
          back[i][c] = c;
          run[c] += 1;
        }
      }
    }
    int16_t* out = bandBooks + g * maxSfb;
    int best = 0;
    for (int c = 1; c < kBooks; ++c) best = costs[maxSfb - 1][c] < costs[maxSfb - 1][best] ? c : best;
    out[maxSfb - 1] = static_cast<int16_t>(best);
    // back[b - 1][c] names the book of band b - 1 when band b uses c, so the trace must go from
    // the last band down.
    for (int b = maxSfb - 1; b > 0; --b) out[b - 1] = static_cast<int16_t>(back[b - 1][out[b]]);
    total += costs[maxSfb - 1][best] + 4 + lenBits;
  }
  return total;
}

}  // namespace aacbench
