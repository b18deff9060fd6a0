// The complex contexts' normalised taps, MA, AR and one-sample tables.
#include <nrx.h>

#include <cstddef>

#include "primitives/audio/IirComplexPasses.h"
#include "primitives/audio/IirComplexTaps.h"
#include "primitives/audio/IirContext.h"

namespace {

using nrx::iir::cadd;
using nrx::iir::cmul;

// Minus zero compares equal to zero, so (-0, 0) counts as zero too.
bool isZero(nrx32fc v) { return v.re == 0.0f && v.im == 0.0f; }

// c = -t, formed by subtraction from zero.
nrx32fc negated(nrx32fc t) { return {0.0f - t.re, 0.0f - t.im}; }

// The first four floats multiply (re, im) pairs and the last four multiply the same pairs with
// their parts swapped. For t = (2, 3) and x = (1, 4) the halves are (2, 8) and (-12, 3), and their
// sum is t x = (-10, 11).
void writeMaRow(float* row, nrx32fc t) {
  for (int l = 0; l < 4; ++l) row[l] = t.re;
  row[4] = -t.im;
  row[5] = t.im;
  row[6] = -t.im;
  row[7] = t.im;
}

// The imaginary-row halves of an AR row whose real-row entries are set.
void completeArRow(float* row) {
  // Each half holds two coefficients. An entry (a, b) becomes (-b, a), the entry times i, which is
  // what the imaginary part of an output has to be multiplied by.
  for (int half = 0; half < 16; half += 8) {
    row[half + 4] = -row[half + 1];
    row[half + 5] = row[half + 0];
    row[half + 6] = -row[half + 3];
    row[half + 7] = row[half + 2];
  }
}

// A row whose first coefficient is 1: its fifth float, -R0.im, is +0.
void writeUnitArRow(float* row, nrx32fc r1, nrx32fc r2, nrx32fc r3) {
  row[0] = 1.0f;
  row[1] = 0.0f;
  row[2] = r1.re;
  row[3] = r1.im;
  row[8] = r2.re;
  row[9] = r2.im;
  row[10] = r3.re;
  row[11] = r3.im;
  completeArRow(row);
  // This has to follow completeArRow, which stores -0 here by negating row[1].
  row[4] = 0.0f;
}

// The four coefficients of a row sit at floats 0, 2, 8 and 10; floats 4 to 7 and 12 to 15 stay
// stale until completeArRow fills them.
void setEntry(float* row, int j, nrx32fc v) {
  static constexpr int kPos[4] = {0, 2, 8, 10};
  row[kPos[j]] = v.re;
  row[kPos[j] + 1] = v.im;
}

nrx32fc entry(const float* row, int j) {
  static constexpr int kPos[4] = {0, 2, 8, 10};
  return {row[kPos[j]], row[kPos[j] + 1]};
}

}  // namespace

extern "C" {

nrxStatus ownsIIRSetTaps_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext) {
  const int n = pContext->order;
  const size_t nn = static_cast<size_t>(n);
  const nrx32fc* a = pTaps + nn + 1;
  if (isZero(a[0])) return nrxStatusDivideByZero;
  // r = 1 / a0 in double, the negation of a0.im done before widening.
  const double re = a[0].re;
  const double im = a[0].im;
  // Squares of floats can neither overflow nor vanish in double, so s is finite for any finite
  // nonzero a0. For a0 = (0, 2), s is 0.25 and r is (0, -0.5).
  const double s = 1.0 / (re * re + im * im);
  const double rre = re * s;
  const double rim = static_cast<double>(0.0f - a[0].im) * s;
  auto norm = [&](nrx32fc t) -> nrx32fc {
    const double tr = t.re;
    const double ti = t.im;
    return {static_cast<float>(tr * rre - ti * rim), static_cast<float>(tr * rim + ti * rre)};
  };
  nrx32fc* taps = reinterpret_cast<nrx32fc*>(pContext->pTaps);
  for (size_t i = 0; i <= nn; ++i) taps[i] = norm(pTaps[i]);
  // a'0 is not stored, so a'1 directly follows b'N and the region holds 2N + 1 values.
  for (size_t i = 1; i <= nn; ++i) taps[nn + i] = norm(a[i]);
  for (size_t i = 0; i <= nn; ++i) writeMaRow(pContext->pMaTable + 8 * i, taps[i]);

  const nrx32fc zero{0.0f, 0.0f};
  // Zero past the order lets the columns below use c(2) and c(3) at orders 1 and 2 without reading
  // beyond the taps.
  auto c = [&](int k) { return k <= n ? negated(taps[nn + static_cast<size_t>(k)]) : zero; };
  float* ar = pContext->pArTable;
  auto row = [&](int i) { return ar + 16 * static_cast<size_t>(i); };
  for (int i = 0; i < n; ++i) setEntry(row(i), 0, c(i + 1));
  for (int i = 0; i < n; ++i) {
    // Entry (i, j) is the weight of the output i + 1 samples before the group in the group's
    // output j. Each column applies the recursion to the columns before it, so the loops must run
    // in this order.
    nrx32fc v = cmul(c(1), entry(row(i), 0));
    if (i <= n - 2) v = cadd(v, c(i + 2));
    setEntry(row(i), 1, v);
  }
  for (int i = 0; i < n; ++i) {
    nrx32fc v = cadd(cmul(c(1), entry(row(i), 1)), cmul(c(2), entry(row(i), 0)));
    if (i <= n - 3) v = cadd(v, c(i + 3));
    setEntry(row(i), 2, v);
  }
  for (int i = 0; i < n; ++i) {
    nrx32fc v = cadd(cadd(cmul(c(1), entry(row(i), 2)), cmul(c(2), entry(row(i), 1))), cmul(c(3), entry(row(i), 0)));
    if (i <= n - 4) v = cadd(v, c(i + 4));
    setEntry(row(i), 3, v);
  }
  for (int i = 0; i < n; ++i) completeArRow(row(i));
  // Row N carries the group's first input: weight 1 in its own output, then the weights that
  // output has in the next three, which row 0 already holds.
  writeUnitArRow(row(n), c(1), entry(row(0), 1), entry(row(0), 2));

  // One-sample table: b'0, then a block of 16 floats per pair of taps.
  float* one = pContext->pOneTable;
  one[0] = taps[0].re;
  one[1] = taps[0].re;
  one[2] = -taps[0].im;
  one[3] = taps[0].im;
  // Taps k and k + 1 share a block, starting at float 4 for k = 1 and float 20 for k = 3. With an
  // odd order the last block's second slots are not written.
  for (int k = 1; k <= n; k += 2) {
    float* b = one + 4 + 8 * static_cast<size_t>(k - 1);
    const bool pair = k + 1 <= n;
    for (int l = 0; l < (pair ? 2 : 1); ++l) {
      const nrx32fc bk = taps[static_cast<size_t>(k + l)];
      const nrx32fc ck = c(k + l);
      const int o = 2 * l;
      b[o] = bk.re;
      b[o + 1] = bk.re;
      b[4 + o] = -bk.im;
      b[5 + o] = bk.im;
      b[8 + o] = ck.re;
      b[9 + o] = ck.im;
      b[12 + o] = -ck.im;
      b[13 + o] = ck.re;
    }
  }
  return nrxStatusOk;
}

nrxStatus ownsIIRSetTaps_BiQuad_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext) {
  const size_t sections = static_cast<size_t>(pContext->numBq);
  nrx32fc* taps = reinterpret_cast<nrx32fc*>(pContext->pTaps);
  // All sections are checked and normalised before the second loop touches a table.
  for (size_t k = 0; k < sections; ++k) {
    const nrx32fc* s = pTaps + 6 * k;
    if (isZero(s[3]) || isZero(s[0])) return nrxStatusDivideByZero;
    const double are = s[3].re;
    const double aim = s[3].im;
    const float q = static_cast<float>(are * are + aim * aim);
    const nrx32fc r{s[3].re / q, (0.0f - s[3].im) / q};
    // s[3] is a0 and is left out, so a section keeps five taps out of six.
    const nrx32fc in[5] = {s[0], s[1], s[2], s[4], s[5]};
    for (size_t i = 0; i < 5; ++i) taps[5 * k + i] = cmul(in[i], r);
  }
  for (size_t k = 0; k < sections; ++k) {
    const nrx32fc* t = taps + 5 * k;
    float* ma = pContext->pMaTable + nrx::iir::kCbqMaFloats * k;
    for (size_t i = 0; i < 3; ++i) writeMaRow(ma + 8 * i, t[i]);
    const nrx32fc c1 = negated(t[3]);
    const nrx32fc c2 = negated(t[4]);
    // e1 to e3 follow the newest past output through the group, f1, g and h the one before it.
    // With c1 = c2 = 1 the rows are 1, 2, 3, 5 and 1, 1, 2, 3.
    const nrx32fc e1 = cadd(cmul(c1, c1), c2);
    const nrx32fc e2 = cmul(c1, cadd(e1, c2));
    const nrx32fc e3 = cadd(cmul(c2, e1), cmul(c1, e2));
    const nrx32fc f1 = cmul(c1, c2);
    const nrx32fc g = cadd(cmul(c2, c2), cmul(c1, f1));
    const nrx32fc h = cadd(cmul(c2, f1), cmul(c1, g));
    float* ar = pContext->pArTable + nrx::iir::kCbqArFloats * k;
    const nrx32fc row0[4] = {c1, e1, e2, e3};
    const nrx32fc row1[4] = {c2, f1, g, h};
    for (int j = 0; j < 4; ++j) {
      setEntry(ar, j, row0[j]);
      setEntry(ar + 16, j, row1[j]);
    }
    completeArRow(ar);
    completeArRow(ar + 16);
    writeUnitArRow(ar + 32, c1, e1, e2);
    // Here b'0 is stored as (re, im, -im, re), unlike the direct form's (re, re, -im, im), so the
    // two one-sample tables are not interchangeable.
    const float one[20] = {t[0].re, t[0].im, -t[0].im, t[0].re, t[1].re, t[1].im, t[2].re,
                           t[2].im, -t[1].im, t[1].re, -t[2].im, t[2].re, c1.re,   c1.im,
                           c2.re,   c2.im,    -c1.im,   c1.re,   -c2.im,  c2.re};
    float* o = pContext->pOneTable + nrx::iir::kCbqOneFloats * k;
    for (int i = 0; i < 20; ++i) o[i] = one[i];
  }
  return nrxStatusOk;
}

}  // extern "C"
