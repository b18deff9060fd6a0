/*
 * Picks the Huffman codebook of each band by dynamic programming over bit counts. For each window
 * group, best_codebooks_search has bit_count price the bands in the twelve books, tree_build turn
 * the prices into running path sums, and backTrack read the cheapest path off the back pointers.
 * The trellis overwrites the costs it is given, so anything needed from the single prices must be
 * taken before it runs.
 */
#include "codec/aacenc/huffman.h"

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/huffman_keys.h"

extern "C" {

const int32_t vlcEncTypes[12] = {AACENC_VLC_NONE, AACENC_VLC_QUAD, AACENC_VLC_QUAD, AACENC_VLC_QUAD,
                                 AACENC_VLC_QUAD, AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_PAIR,
                                 AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_PAIR, AACENC_VLC_ESCAPE};
const int32_t vlcEncShifts[12] = {0, 2, 2, 3, 3, 4, 4, 4, 4, 5, 5, 6};
const int32_t vlcEncOffsets[12] = {0, 2, 2, 4, 4, 8, 8, 8, 8, 16, 16, 16};
// Spectrum sizes count the signed tuples: 3^4 = 81 for values -1 to 1, 5^4 = 625 up to 2, 9^2 = 81
// up to 4, 15^2 = 225 up to 7, 25^2 = 625 up to 12, 33^2 = 1089 up to 16.
const int32_t vlcEncTableSizes[12] = {121, 81, 81, 625, 625, 81, 81, 225, 225, 625, 625, 1089};

}  // extern "C"

namespace {

using aacenc_keys::packKeys;

// The largest band of one window group: 51 long bands (32000 Hz), or 15
// short bands.
constexpr int kMaxBands = 51;
constexpr int kBooks = 12;

int countBits(const int16_t* keys, int n, const nrxsVLCEncodeContext_32s* context) {
  int bits = 0;
  nrxsVLCCountBits_16s32s(keys, n, &bits, context);
  return bits;
}

// Back-tracks the trellis of one group from its cheapest last codebook
// (the lowest number on a tie); returns that cost.
int backTrack(const int* costs, const int* back, int bands, int16_t* books) {
  const int* last = costs + (bands - 1) * kBooks;
  int best = 0;
  for (int c = 1; c < kBooks; ++c) {
    if (last[c] < last[best]) best = c;
  }
  books[bands - 1] = static_cast<int16_t>(best);
  // Row b - 1 of back is indexed by the book of band b, so the walk must run from the last band
  // down.
  for (int b = bands - 1; b > 0; --b) books[b - 1] = static_cast<int16_t>(back[(b - 1) * kBooks + books[b]]);
  return last[best];
}

}  // namespace

extern "C" {

int BuildHuffmanTables(nrxsVLCEncodeContext_32s** contexts, int* pSize) {
  int sizes[kBooks];
  int total = 0;
  for (int i = 0; i < kBooks; ++i) {
    if (nrxsVLCEncodeGetSize_32s(vlcEncBooks[i], vlcEncTableSizes[i], &sizes[i]) != nrxStatusOk) {
      return aacencStatusPrimitiveFailed;
    }
    total += sizes[i];
  }
  *pSize = total;
  if (contexts == nullptr) return aacencStatusOk;
  for (int i = 0; i < kBooks; ++i) {
    if (i > 0) {
      contexts[i] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(reinterpret_cast<uint8_t*>(contexts[i - 1]) +
                                                                  sizes[i - 1]);
    }
    if (nrxsVLCEncodeInit_32s(vlcEncBooks[i], vlcEncTableSizes[i], contexts[i]) != nrxStatusOk) {
      return aacencStatusPrimitiveFailed;
    }
  }
  return aacencStatusOk;
}

void bit_count(const IcsRecord* ics, const int16_t* mag, const int16_t* q, const int* offsets, int* costs) {
  alignas(32) int16_t keys[512];
  nrxsVLCEncodeContext_32s* const* ctx = ics->vlcContexts;
  for (int b = 0; b < ics->maxSfb; ++b) {
    int* cost = costs + b * kBooks;
    const int lo = offsets[b];
    const int hi = offsets[b + 1];
    int m = 0;
    for (int i = lo; i < hi; ++i) {
      if (mag[i] > m) m = mag[i];
    }
    for (int c = 0; c < kBooks; ++c) cost[c] = AACENC_CODEBOOK_INELIGIBLE;
    // An all-zero band is free in book 0 but priced in the other books too, so it can stay inside
    // a neighbour's section when that is cheaper.
    if (m == 0) cost[0] = 0;
    if (m > 12) m = 13;
    if (m <= 1) {
      const int n = packKeys(q + lo, (hi - lo) / 4, AACENC_VLC_QUAD, 2, 2, keys);
      cost[1] = countBits(keys, n, ctx[1]);
      cost[2] = countBits(keys, n, ctx[2]);
    }
    if (m <= 2) {
      const int n = packKeys(q + lo, (hi - lo) / 4, AACENC_VLC_QUAD, 3, 4, keys);
      cost[3] = countBits(keys, n, ctx[3]);
      cost[4] = countBits(keys, n, ctx[4]);
    }
    if (m <= 7) {
      // Books 5 to 8 share shift 4 and offset 8, so one packing serves them; the pair (2, -3)
      // becomes 2 * 16 + (-3 + 8) = 37.
      const int n = packKeys(q + lo, (hi - lo) / 2, AACENC_VLC_PAIR, 4, 8, keys);
      if (m <= 4) {
        cost[5] = countBits(keys, n, ctx[5]);
        cost[6] = countBits(keys, n, ctx[6]);
      }
      cost[7] = countBits(keys, n, ctx[7]);
      cost[8] = countBits(keys, n, ctx[8]);
    }
    if (m <= 12) {
      const int n = packKeys(q + lo, (hi - lo) / 2, AACENC_VLC_PAIR, 5, 16, keys);
      cost[9] = countBits(keys, n, ctx[9]);
      cost[10] = countBits(keys, n, ctx[10]);
    }
    int esc = 0;
    nrxsVLCCountEscBits_AAC_16s32s(q + lo, hi - lo, &esc, ctx[11]);
    cost[11] = esc;
  }
}

// Afterwards entry c of row i is the cost of the path kept for bands 0 to i with band i in book c,
// without the header of the first section, which the caller adds. run[c] counts that path's bands
// in its current length field.
void tree_build(int* costs, int* back, int bands, int lenBits) {
  const int escapeRun = (1 << lenBits) - 2;
  int run[kBooks];
  for (int c = 0; c < kBooks; ++c) run[c] = 1;
  for (int i = 0; i + 1 < bands; ++i) {
    const int* cur = costs + i * kBooks;
    int* next = costs + (i + 1) * kBooks;
    int* bp = back + i * kBooks;
    int bmin = 0;
    for (int c = 1; c < kBooks; ++c) {
      if (cur[c] < cur[bmin]) bmin = c;
    }
    // A change of book comes from the cheapest book and pays a 4-bit book number and one length
    // field. For the cheapest book itself this exceeds cont, so it continues.
    const int opening = cur[bmin] + 4 + lenBits;
    for (int c = 0; c < kBooks; ++c) {
      const int cont = cur[c];
      bool open = opening < cont;
      if (!open && run[c] == escapeRun) {
        // Continuing makes the length reach the escape value: another field.
        open = opening < cont + lenBits;
        if (!open) {
          next[c] += cont + lenBits;
          bp[c] = c;
          // The 31st band of a long section (the 7th of a short one) has just paid for a further
          // length field, so counting restarts at 0 and the next one falls due at band 62 (14).
          run[c] = 0;
          continue;
        }
      }
      if (open) {
        next[c] += opening;
        bp[c] = bmin;
        run[c] = 1;
      } else {
        next[c] += cont;
        bp[c] = c;
        run[c] += 1;
      }
    }
  }
}

int best_codebooks_search(IcsRecord* ics, const int16_t* mag, const int16_t* q, const int16_t* magAlt,
                          const int16_t* qAlt) {
  int costs[kMaxBands * kBooks];
  int altCosts[kMaxBands * kBooks];
  int back[kMaxBands * kBooks];
  int16_t altBooks[kMaxBands];
  int16_t altFlags[kMaxBands];
  const bool isShort = ics->windowSequence == AACENC_EIGHT_SHORT;
  const int lenBits = isShort ? 3 : 5;
  // Header of a group's first section, 4 + lenBits, which tree_build leaves out.
  const int h = isShort ? 7 : 9;
  const int bands = ics->maxSfb;
  int total = 0;
  for (int g = 0; g < ics->numWindowGroups; ++g) {
    const int* offsets = ics->bandOffsets + g * bands;
    int16_t* books = ics->bandCodebook + g * bands;
    bit_count(ics, mag, q, offsets, costs);
    if (magAlt == nullptr) {
      tree_build(costs, back, bands, lenBits);
      total += backTrack(costs, back, bands, books) + h;
      continue;
    }
    // The cheaper spectrum per band and codebook, the plain one on a tie.
    bit_count(ics, magAlt, qAlt, offsets, altCosts);
    int flags[kMaxBands * kBooks];
    for (int i = 0; i < bands * kBooks; ++i) {
      // The winner must be recorded now, as tree_build replaces altCosts by path sums. Plain 20
      // against alternative 17 sets the flag and keeps 17.
      flags[i] = altCosts[i] < costs[i];
      if (!flags[i]) altCosts[i] = costs[i];
    }
    tree_build(altCosts, back, bands, lenBits);
    int altCost = backTrack(altCosts, back, bands, altBooks) + h;
    bool used = false;
    for (int b = 0; b < bands; ++b) {
      altFlags[b] = static_cast<int16_t>(flags[b * kBooks + altBooks[b]]);
      used = used || altFlags[b] != 0;
    }
    bool alternative = false;
    // If no band on the merged path takes the alternative, the path holds plain costs only, so its
    // books stand and the second trellis is skipped. Otherwise the side information is charged (49
    // bands: 15 + 40 = 55 bits) before comparing with the plain path.
    if (used) {
      altCost += 15 + (bands < 40 ? bands : 40);
      tree_build(costs, back, bands, lenBits);
      const int plainCost = backTrack(costs, back, bands, books) + h;
      alternative = altCost <= plainCost;
      total += alternative ? altCost : plainCost;
    } else {
      total += altCost;
    }
    if (!used || alternative) {
      for (int b = 0; b < bands; ++b) books[b] = altBooks[b];
    }
    for (int b = 0; b < 40; ++b) ics->ltpLongUsed[b] = alternative && b < bands ? altFlags[b] : 0;
    if (ics->objectType == 4) ics->ltpDataPresent = alternative ? 1 : 0;
  }
  return total;
}

}  // extern "C"
