// Direct form I: set-up, the section kernels with their steps, and the one-
// and two-channel cascade drivers.
#include <smmintrin.h>

#include <nrx.h>

#include <cstddef>
#include <cstdint>

#include "primitives/audio/IirContext.h"
#include "primitives/audio/IirContexts.h"
#include "primitives/audio/IirDf1.h"
#include "primitives/audio/IirRealPasses.h"
#include "primitives/core/Access.h"

namespace {

using nrx::isAligned;
using nrx::iir::broadcast;
using nrx::iir::loadFloat;
using nrx::iir::storeFloat;

// The four history values, each in all four lanes.
struct History {
  __m128 p;  // x[n-2]
  __m128 q;  // x[n-1]
  __m128 u;  // y[n-2]
  __m128 v;  // y[n-1]
};

// The plain recurrence's taps, lane 0 of rows 0, 1, 2, 6 and 7, broadcast.
struct StepTaps {
  __m128 b2, b1, b0, a2, a1;  // a2, a1 hold A2 = 0 - a2 and A1 = 0 - a1
};

// Lane 0 of a row holds what one history value or input adds to the first output of a block, so
// those five entries are exactly the taps of the plain recurrence and no second tap array is
// needed here.
StepTaps stepTaps(const float* table) {
  return {_mm_set1_ps(table[0]), _mm_set1_ps(table[4]), _mm_set1_ps(table[8]), _mm_set1_ps(table[24]),
          _mm_set1_ps(table[28])};
}

struct Rows {
  __m128 r[8];
};

// The loads are aligned ones, so the table must sit on a 16-byte boundary; an address off it can
// fault.
Rows rowsOf(const float* table) {
  Rows rows;
  for (int i = 0; i < 8; ++i) rows.r[i] = _mm_load_ps(table + 4 * i);
  return rows;
}

// Spreads each of the four stored floats over all lanes, because the block kernels multiply one
// history value by a whole row at once.
History loadState(const float* s) {
  return {_mm_set1_ps(loadFloat(s)), _mm_set1_ps(loadFloat(s + 1)), _mm_set1_ps(loadFloat(s + 2)),
          _mm_set1_ps(loadFloat(s + 3))};
}

// Reading lane 0 is enough because step, advance and blocks all leave the four lanes of each
// history value equal.
void storeState(float* s, const History& h) {
  storeFloat(s, _mm_cvtss_f32(h.p));
  storeFloat(s + 1, _mm_cvtss_f32(h.q));
  storeFloat(s + 2, _mm_cvtss_f32(h.u));
  storeFloat(s + 3, _mm_cvtss_f32(h.v));
}

History loadHistory(const float* h) {
  return {_mm_load_ps(h), _mm_load_ps(h + 4), _mm_load_ps(h + 8), _mm_load_ps(h + 12)};
}

void storeHistory(float* h, const History& v) {
  _mm_store_ps(h, v.p);
  _mm_store_ps(h + 4, v.q);
  _mm_store_ps(h + 8, v.u);
  _mm_store_ps(h + 12, v.v);
}

// The order matters: p and u must take the old q and v before those are overwritten by the newest
// input and output.
void shift(History& h, __m128 s, __m128 y) {
  h.p = h.q;
  h.q = s;
  h.u = h.v;
  h.v = y;
}

// y = (((p b2 + q b1) + u A2) + v A1) + s b0; every lane holds y.
inline void step(History& h, const StepTaps& t, const float*& src, float*& dst) {
  // The input is read before the output is stored, which is what lets src and dst be the same
  // array.
  const __m128 s = _mm_set1_ps(loadFloat(src));
  const __m128 y = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(h.p, t.b2), _mm_mul_ps(h.q, t.b1)), _mm_mul_ps(h.u, t.a2)),
                 _mm_mul_ps(h.v, t.a1)),
      _mm_mul_ps(s, t.b0));
  storeFloat(dst, _mm_cvtss_f32(y));
  // The history takes s from the register, not from memory, since in place the store above has
  // already replaced that input with y.
  shift(h, s, y);
  ++src;
  ++dst;
}

// The two-channel association: y = ((v A1 + u A2) + (p b2 + q b1)) + s b0.
inline __m128 stepValue2(const History& h, const StepTaps& t, __m128 s) {
  // The grouping differs from the one in step, and float addition is not associative, so the one-
  // and two-channel results can differ in the last bits. Sharing one expression between them would
  // change outputs.
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(h.v, t.a1), _mm_mul_ps(h.u, t.a2)),
                               _mm_add_ps(_mm_mul_ps(h.p, t.b2), _mm_mul_ps(h.q, t.b1))),
                    _mm_mul_ps(s, t.b0));
}

inline void step2(History& h1, History& h2, const StepTaps& t1, const StepTaps& t2, const float*& src1,
                  const float*& src2, float*& dst1, float*& dst2) {
  // Both inputs are read before either output is stored, so each channel can run in place.
  const __m128 s1 = _mm_set1_ps(loadFloat(src1));
  const __m128 s2 = _mm_set1_ps(loadFloat(src2));
  const __m128 y1 = stepValue2(h1, t1, s1);
  const __m128 y2 = stepValue2(h2, t2, s2);
  storeFloat(dst1, _mm_cvtss_f32(y1));
  storeFloat(dst2, _mm_cvtss_f32(y2));
  shift(h1, s1, y1);
  shift(h2, s2, y2);
  ++src1;
  ++src2;
  ++dst1;
  ++dst2;
}

// A float pointer that a few one-sample steps bring to a 16-byte boundary.
bool offBoundaryByFloats(const float* p) {
  // Offsets such as 2 or 6 are left out because steps of four bytes would never reach the boundary
  // and the caller's loop would use up the whole signal one sample at a time.
  const uintptr_t a = nrx::misalignment(p, 16);
  return a == 4 || a == 8 || a == 12;
}


template <bool AlignedLoad>
inline __m128 load4(const float* p) {
  return AlignedLoad ? _mm_load_ps(p) : _mm_loadu_ps(p);
}

template <bool AlignedStore>
inline void store4(float* p, __m128 v) {
  if (AlignedStore) {
    _mm_store_ps(p, v);
  } else {
    _mm_storeu_ps(p, v);
  }
}

// Lanes 2 and 3 are the two newest samples of the block just done, so they become the n-2 and n-1
// values of the next one.
inline void advance(History& h, __m128 s, __m128 y) {
  h.p = broadcast<2>(s);
  h.q = broadcast<3>(s);
  h.u = broadcast<2>(y);
  h.v = broadcast<3>(y);
}

// Y = ((((p R0 + q R1) + u R6) + v R7) + (s0 R2 + s1 R3)) + (s2 R4 + s3 R5).
inline __m128 blockValue(const History& h, const __m128* r, __m128 s0, __m128 s1, __m128 s2, __m128 s3) {
  // Row 0 belongs to x[n-2], row 1 to x[n-1], rows 2 to 5 to the four inputs of the block and rows
  // 6 and 7 to y[n-2] and y[n-1]. Lane i of each product is that value's share of output i, so all
  // four outputs come from the old history without waiting for one another.
  const __m128 hist = _mm_add_ps(
      _mm_add_ps(_mm_add_ps(_mm_mul_ps(h.p, r[0]), _mm_mul_ps(h.q, r[1])), _mm_mul_ps(h.u, r[6])),
      _mm_mul_ps(h.v, r[7]));
  const __m128 in01 = _mm_add_ps(_mm_mul_ps(s0, r[2]), _mm_mul_ps(s1, r[3]));
  const __m128 in23 = _mm_add_ps(_mm_mul_ps(s2, r[4]), _mm_mul_ps(s3, r[5]));
  return _mm_add_ps(_mm_add_ps(hist, in01), in23);
}

// Lanes 2 and 3 of every row, each spread over four lanes: the same sums
// with these rows give Y[2] and Y[3] already broadcast, so the next
// block's history does not wait for a shuffle of Y.
struct LaneRows {
  __m128 lane2[8];
  __m128 lane3[8];
};

// Entry i of lane2 is column 2 of row i, for example P2 for row 2, repeated four times.
LaneRows laneRowsOf(const float* table) {
  LaneRows l;
  for (int i = 0; i < 8; ++i) {
    l.lane2[i] = _mm_set1_ps(table[4 * i + 2]);
    l.lane3[i] = _mm_set1_ps(table[4 * i + 3]);
  }
  return l;
}

// Takes whole blocks only and leaves 0 to 3 samples in len; src, dst and len are references, so
// the caller's tail loop carries on from where this stops.
template <bool AlignedLoad, bool AlignedStore>
void blocks(History& h, const Rows& r, const LaneRows& l, const float*& src, float*& dst, int& len) {
  for (; len >= 4; len -= 4, src += 4, dst += 4) {
    const __m128 s = load4<AlignedLoad>(src);
    const __m128 s0 = broadcast<0>(s), s1 = broadcast<1>(s), s2 = broadcast<2>(s), s3 = broadcast<3>(s);
    const __m128 y = blockValue(h, r.r, s0, s1, s2, s3);
    // u and v go through the same blockValue as y, so they round exactly like lanes 2 and 3 of y.
    // A different grouping here would let the history drift from the stored output.
    const __m128 u = blockValue(h, l.lane2, s0, s1, s2, s3);
    const __m128 v = blockValue(h, l.lane3, s0, s1, s2, s3);
    store4<AlignedStore>(dst, y);
    h = {s2, s3, u, v};
  }
}

// Y = (((((v R7 + u R6) + (p R0 + q R1)) + s0 R2) + s1 R3) + s2 R4) + s3 R5.
inline __m128 blockValue2(const History& h, const Rows& r, __m128 s) {
  __m128 y = _mm_add_ps(_mm_add_ps(_mm_mul_ps(h.v, r.r[7]), _mm_mul_ps(h.u, r.r[6])),
                        _mm_add_ps(_mm_mul_ps(h.p, r.r[0]), _mm_mul_ps(h.q, r.r[1])));
  y = _mm_add_ps(y, _mm_mul_ps(broadcast<0>(s), r.r[2]));
  y = _mm_add_ps(y, _mm_mul_ps(broadcast<1>(s), r.r[3]));
  y = _mm_add_ps(y, _mm_mul_ps(broadcast<2>(s), r.r[4]));
  return _mm_add_ps(y, _mm_mul_ps(broadcast<3>(s), r.r[5]));
}

// One len counts both channels, and one pair of alignment flags covers both, so an aligned variant
// needs both pointers of that kind on a boundary.
template <bool AlignedLoad, bool AlignedStore>
void blocks2(History& h1, History& h2, const Rows& r1, const Rows& r2, const float*& src1, const float*& src2,
             float*& dst1, float*& dst2, int& len) {
  for (; len >= 4; len -= 4, src1 += 4, src2 += 4, dst1 += 4, dst2 += 4) {
    const __m128 s1 = load4<AlignedLoad>(src1);
    const __m128 s2 = load4<AlignedLoad>(src2);
    const __m128 y1 = blockValue2(h1, r1, s1);
    const __m128 y2 = blockValue2(h2, r2, s2);
    store4<AlignedStore>(dst1, y1);
    store4<AlignedStore>(dst2, y2);
    // The history is shuffled out of y1 here, where the one-channel loop computes it separately
    // through LaneRows.
    advance(h1, s1, y1);
    advance(h2, s2, y2);
  }
}

// Rows of one section's block table from its normalised taps.
void writeTable(float* t, float b0, float b1, float b2, float a1, float a2) {
  // From here on the feedback taps are negated, so every term of the kernels is an addition.
  // Subtracting from 0.0f turns a zero tap into +0, where a plain negation would give -0.
  const float A1 = 0.0f - a1;
  const float A2 = 0.0f - a2;
  // Each row is the response of the next four outputs to a single value: an entry is A1 times the
  // one before plus A2 times the one before that, plus any direct tap. For b2 alone that gives b2,
  // b2 A1, then A1 R1 + b2 A2.
  const float R1 = b2 * A1;
  const float R2 = A1 * R1 + b2 * A2;
  const float R3 = R1 * A2 + R2 * A1;
  const float Q1 = b1 * A1 + b2;
  const float Q2 = b1 * A2 + A1 * Q1;
  const float Q3 = Q1 * A2 + Q2 * A1;
  // The P values are the first impulse response samples after b0. With b0 = 1, b1 = b2 = 0, a1 =
  // -0.5 and a2 = 0, A1 is 0.5 and P1, P2, P3 are 0.5, 0.25, 0.125.
  const float P1 = b0 * A1 + b1;
  const float P2 = (b2 + b0 * A2) + A1 * P1;
  const float P3 = A2 * P1 + A1 * P2;
  const float A12 = A1 * A2;
  const float T2 = A2 * A2 + A1 * A12;
  const float T3 = A12 * A2 + T2 * A1;
  const float S1 = A1 * A1 + A2;
  const float U2 = (A2 + S1) * A1;
  const float U3 = A2 * S1 + A1 * U2;
  // Rows 3 to 5 are row 2 delayed by one, two and three lanes; their leading zeros keep an input
  // from affecting outputs that come before it.
  const float rows[32] = {b2,   R1,   R2,   R3,  b1,   Q1,   Q2,   Q3, b0, P1,  P2,  P3, 0.0f, b0, P1, P2,
                          0.0f, 0.0f, b0,   P1,  0.0f, 0.0f, 0.0f, b0, A2, A12, T2, T3, A1,   S1, U2, U3};
  for (int i = 0; i < 32; ++i) t[i] = rows[i];
}

}  // namespace

extern "C" {

nrxStatus ownsIIRGetStateSize_BiQuad_DF1_32f(int numBq, int* pSize) {
  const int64_t bytes = nrx::iir::stateSize(nrx::iir::Kind::kDf1, numBq);
  // When the size does not fit, the function returns before the store, so *pSize keeps its old
  // value.
  if (!nrx::context::fits(bytes)) return nrxStatusBadFilterOrder;
  *pSize = static_cast<int>(bytes);
  return nrxStatusOk;
}

nrxStatus ownsIIRInit_BiQuad_DF1_32f(nrxsIIRContext_32f** ppContext, const float* pTaps, int numBq,
                                     const float* pDlyLine, uint8_t* pBuf) {
  const nrx::iir::Regions r = nrx::iir::regionsOf(nrx::iir::Kind::kDf1, static_cast<size_t>(numBq));
  // The delay line holds four floats per section, hence 4 * numBq: three sections need 12.
  nrxsIIRContext_32f* c = nrx::iir::placeHeader(ppContext, pBuf, nrx::iir::kIdDf1, r, 4 * numBq, numBq);
  // pWork has to be set before the tap set-up below, which writes the block tables through it. If
  // that set-up fails, its status is returned with the header and delay line already written.
  c->pWork = nrx::iir::regionAt(c, r.work);
  ownsIIRSetDlyLine_32f(c, pDlyLine);
  return ownsIIRSetTaps_BiQuad_DF1_32f(pTaps, c);
}

// A section is checked before it is written, so a failure at section k leaves sections 0 to k-1
// updated and the later ones untouched. A count of zero or less writes nothing and returns
// nrxStatusOk.
nrxStatus ownsIIRSetTaps_BiQuad_DF1_32f(const float* pTaps, nrxsIIRContext_32f* pContext) {
  const size_t sections = pContext->numBq > 0 ? static_cast<size_t>(pContext->numBq) : 0;
  for (size_t k = 0; k < sections; ++k) {
    const float* s = pTaps + 6 * k;
    if (s[0] == 0.0f) return nrxStatusDivideByZero;
    // Each input section is six floats, b0, b1, b2, a0, a1, a2; a0 at index 3 is dropped, since it
    // is 1 after normalising.
    float t[5] = {s[0], s[1], s[2], s[4], s[5]};
    if (s[3] != 1.0f) {
      if (s[3] == 0.0f) return nrxStatusDivideByZero;
      // Scaling is by the reciprocal: a0 = 4 and b0 = 2 give r = 0.25 and a stored b0 of 0.5. An
      // a0 of exactly 1 skips this and keeps the taps bit for bit.
      const float r = 1.0f / s[3];
      for (float& v : t) v = v * r;
    }
    float* taps = pContext->pTaps + 5 * k;
    for (int i = 0; i < 5; ++i) taps[i] = t[i];
    writeTable(pContext->pWork + nrx::iir::kDf1TableFloats * k, t[0], t[1], t[2], t[3], t[4]);
  }
  return nrxStatusOk;
}

void ownsIIRBQDF1Step_32f(const float** ppSrc, float** ppDst, const float* pTable, float* pHistory) {
  History h = loadHistory(pHistory);
  // The caller's own pointers are passed by reference, so step moves them on by one sample.
  step(h, stepTaps(pTable), *ppSrc, *ppDst);
  storeHistory(pHistory, h);
}

void ownsIIRBQDF1Step_ch2_32f(const float** ppSrc1, const float** ppSrc2, float** ppDst1, float** ppDst2,
                              const float* pTable1, const float* pTable2, float* pHistory1, float* pHistory2) {
  History h1 = loadHistory(pHistory1);
  History h2 = loadHistory(pHistory2);
  step2(h1, h2, stepTaps(pTable1), stepTaps(pTable2), *ppSrc1, *ppSrc2, *ppDst1, *ppDst2);
  storeHistory(pHistory1, h1);
  storeHistory(pHistory2, h2);
}

// Runs single steps until pDst is aligned, then blocks of four, then single steps for the rest.
// The history stays in registers throughout and reaches pSectionState only at the end, so the next
// call continues the signal from there.
void onwsIIRBQDF1_32f(const float* pSrc, float* pDst, int len, const float* pTable, float* pSectionState) {
  History h = loadState(pSectionState);
  const StepTaps t = stepTaps(pTable);
  // A pDst 4 bytes past a boundary takes three steps to reach the next one. The split between
  // steps and blocks thus depends on the address, and so can the last bits of the result.
  for (; len > 0 && offBoundaryByFloats(pDst); --len) step(h, t, pSrc, pDst);
  if (len > 0) {
    const Rows r = rowsOf(pTable);
    const LaneRows l = laneRowsOf(pTable);
    // Still unaligned here means no number of float steps would help, so both loads and stores
    // must be the unaligned kind.
    if (!isAligned(pDst, 16)) {
      blocks<false, false>(h, r, l, pSrc, pDst, len);
    } else if (!isAligned(pSrc, 16)) {
      blocks<false, true>(h, r, l, pSrc, pDst, len);
    } else {
      blocks<true, true>(h, r, l, pSrc, pDst, len);
    }
    for (; len > 0; --len) step(h, t, pSrc, pDst);
  }
  storeState(pSectionState, h);
}

void onwsIIRBQDF1_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                          const float* pTable1, const float* pTable2, float* pSectionState1,
                          float* pSectionState2) {
  History h1 = loadState(pSectionState1);
  History h2 = loadState(pSectionState2);
  const StepTaps t1 = stepTaps(pTable1);
  const StepTaps t2 = stepTaps(pTable2);
  // Only pDst1 steers the stepping. If pDst1 starts at offset 4 and pDst2 at 8, three steps align
  // the first and leave the second at 4, so the unaligned variant below is used.
  for (; len > 0 && offBoundaryByFloats(pDst1); --len) step2(h1, h2, t1, t2, pSrc1, pSrc2, pDst1, pDst2);
  if (len > 0) {
    const Rows r1 = rowsOf(pTable1);
    const Rows r2 = rowsOf(pTable2);
    if (!isAligned(pDst1, 16) || !isAligned(pDst2, 16)) {
      blocks2<false, false>(h1, h2, r1, r2, pSrc1, pSrc2, pDst1, pDst2, len);
    } else if (!isAligned(pSrc1, 16) || !isAligned(pSrc2, 16)) {
      blocks2<false, true>(h1, h2, r1, r2, pSrc1, pSrc2, pDst1, pDst2, len);
    } else {
      blocks2<true, true>(h1, h2, r1, r2, pSrc1, pSrc2, pDst1, pDst2, len);
    }
    for (; len > 0; --len) step2(h1, h2, t1, t2, pSrc1, pSrc2, pDst1, pDst2);
  }
  storeState(pSectionState1, h1);
  storeState(pSectionState2, h2);
}

// Runs the cascade one section at a time over the full length, not sample by sample through all
// sections.
nrxStatus nrxsIIRBQDF1_32f(const float* pSrc, float* pDst, int len, nrxsIIRContext_32f* pContext) {
  const size_t sections = static_cast<size_t>(pContext->numBq);
  for (size_t k = 0; k < sections; ++k) {
    // The first section reads pSrc and writes pDst; the later ones filter pDst in place, so pSrc
    // is left unchanged unless it is the same array.
    onwsIIRBQDF1_32f(k == 0 ? pSrc : pDst, pDst, len, pContext->pWork + nrx::iir::kDf1TableFloats * k,
                     pContext->pDlyLine + 4 * k);
  }
  return nrxStatusOk;
}

nrxStatus nrxsIIRBQDF1_ch2_32f(const float* pSrc1, const float* pSrc2, float* pDst1, float* pDst2, int len,
                               nrxsIIRContext_32f* pContext1, nrxsIIRContext_32f* pContext2) {
  const size_t n1 = static_cast<size_t>(pContext1->numBq);
  const size_t n2 = static_cast<size_t>(pContext2->numBq);
  // The contexts may differ in section count. With n1 = 3 and n2 = 2, sections 0 and 1 run as
  // pairs, then section 2 of channel 1 runs alone in place on pDst1, which holds the output of
  // section 1.
  const size_t common = n1 < n2 ? n1 : n2;
  for (size_t k = 0; k < common; ++k) {
    onwsIIRBQDF1_ch2_32f(k == 0 ? pSrc1 : pDst1, k == 0 ? pSrc2 : pDst2, pDst1, pDst2, len,
                         pContext1->pWork + nrx::iir::kDf1TableFloats * k,
                         pContext2->pWork + nrx::iir::kDf1TableFloats * k, pContext1->pDlyLine + 4 * k,
                         pContext2->pDlyLine + 4 * k);
  }
  for (size_t k = common; k < n1; ++k) {
    onwsIIRBQDF1_32f(pDst1, pDst1, len, pContext1->pWork + nrx::iir::kDf1TableFloats * k,
                     pContext1->pDlyLine + 4 * k);
  }
  for (size_t k = common; k < n2; ++k) {
    onwsIIRBQDF1_32f(pDst2, pDst2, len, pContext2->pWork + nrx::iir::kDf1TableFloats * k,
                     pContext2->pDlyLine + 4 * k);
  }
  return nrxStatusOk;
}

}  // extern "C"
