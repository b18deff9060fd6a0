/*
 * Models IIR filters in single precision, with the order of every addition fixed by brackets
 * because float sums depend on it. Each fromTaps divides by a0, builds the coefficient tables and
 * clears the delay line d, which later calls carry forward. The direct form runs long blocks as a
 * feed-forward pass followed by a feedback pass that yields four outputs at a time. Biquads run
 * section by section as direct form I, starting from and returning to the two-value state in d.
 * The complex models advance one sample at a time, and convert16 rounds a float result to 16 bits.
 */
#include "tests/support/audio/IirModels.h"

#include <cmath>

namespace nrxtest {
namespace iir {

namespace {

nrx32fc cmul(nrx32fc p, nrx32fc q) { return {p.re * q.re - p.im * q.im, p.re * q.im + p.im * q.re}; }
nrx32fc cadd(nrx32fc p, nrx32fc q) { return {p.re + q.re, p.im + q.im}; }
// Subtracting from zero maps +0 to +0, where a unary minus would give -0.
nrx32fc neg0(nrx32fc p) { return {0.0f - p.re, 0.0f - p.im}; }

// The sixteen floats of four coefficients in the interleaved row form.
void arRow(float* row, nrx32fc r0, nrx32fc r1, nrx32fc r2, nrx32fc r3) {
  // Each pair of coefficients appears as (re, im) and then as (-im, re). Scaling the first by the
  // real part of a sample and the second by its imaginary part, then adding, gives the complex
  // product.
  const float v[16] = {r0.re, r0.im, r1.re, r1.im, -r0.im, r0.re, -r1.im, r1.re,
                       r2.re, r2.im, r3.re, r3.im, -r2.im, r2.re, -r3.im, r3.re};
  for (int i = 0; i < 16; ++i) row[i] = v[i];
}

void maRow(float* row, nrx32fc t) {
  // The real part multiplies a sample as it stands and the signed imaginary part multiplies it
  // with re and im swapped. The row covers two complex samples.
  const float v[8] = {t.re, t.re, t.re, t.re, -t.im, t.im, -t.im, t.im};
  for (int i = 0; i < 8; ++i) row[i] = v[i];
}

}  // namespace

// ---- Real direct form ---------------------------------------------------

DirectModel DirectModel::fromTaps(const float* taps, int order) {
  DirectModel m;
  m.n = order;
  const int n = order;
  const float a0 = taps[n + 1];
  // The taps are b0 to bn, then a0 to an, so a0 sits at n + 1 and must not be 0. Multiplying by
  // the reciprocal can round differently from dividing each tap.
  const float r = 1.0f / a0;
  m.b.resize(n + 1);
  m.a.assign(n + 1, 0.0f);
  // The spare zeros let the rows below read c[2] and c[3] even when the order is 1.
  m.c.assign(n + 5, 0.0f);
  for (int i = 0; i <= n; ++i) m.b[i] = taps[i] * r;
  for (int k = 1; k <= n; ++k) {
    m.a[k] = taps[n + 1 + k] * r;
    m.c[k] = (0.0f - r) * taps[n + 1 + k];
  }
  const std::vector<float>& c = m.c;
  m.ar.assign(4 * (n + 3), 0.0f);
  // Row i holds the weights of the output i + 1 samples back in each of the next four outputs, one
  // per column. With order 1 and c[1] = 0.5, row 0 becomes 0.5, 0.25, 0.125, 0.0625.
  auto R = [&](int i, int j) -> float& { return m.ar[4 * i + j]; };
  for (int i = 0; i < n; ++i) {
    R(i, 0) = c[i + 1];
    R(i, 1) = c[1] * R(i, 0);
    // The last row has no further coefficient to add. Adding a zero there instead could change a
    // -0 into +0.
    if (i <= n - 2) R(i, 1) = R(i, 1) + c[i + 2];
  }
  for (int i = 0; i < n; ++i) {
    R(i, 2) = c[1] * R(i, 1) + c[2] * R(i, 0);
    if (i <= n - 3) R(i, 2) = R(i, 2) + c[i + 3];
  }
  for (int i = 0; i < n; ++i) {
    R(i, 3) = (c[1] * R(i, 2) + c[2] * R(i, 1)) + c[3] * R(i, 0);
    if (i <= n - 4) R(i, 3) = R(i, 3) + c[i + 4];
  }
  // Rows n to n + 2 carry the first three feed-forward values of a group into the outputs after
  // them. In the order 1 example row n is 0, 0.5, 0.25, 0.125.
  R(n, 1) = c[1];
  R(n, 2) = R(0, 1);
  R(n, 3) = R(0, 2);
  R(n + 1, 2) = c[1];
  R(n + 1, 3) = R(0, 1);
  R(n + 2, 3) = c[1];
  // The extra last element stays 0, so step can read d[k + 1] for its last k.
  m.d.assign(n + 1, 0.0f);
  return m;
}

float DirectModel::step(float x) {
  const float y = (b[0] * x) + d[0];
  // k must rise, because each d[k] needs the old value of d[k + 1].
  for (int k = 0; k < n; ++k) d[k] = ((b[k + 1] * x) - (a[k + 1] * y)) + d[k + 1];
  return y;
}

void DirectModel::maPass(const float* x, float* w, int len, bool serial) const {
  for (int k = 0; k < len; ++k) {
    // x begins n samples before the position of w[0], so the pass reads len + n inputs.
    auto p = [&](int j) { return b[j] * x[k + n - j]; };
    float s;
    if (n == 1) {
      s = p(1) + p(0);
    } else if (n == 2) {
      s = (p(2) + p(1)) + p(0);
    } else if (serial) {
      s = 0.0f;
      for (int j = n; j >= 0; --j) s = s + p(j);
    } else {
      // The grouping the library settled on: four taps from the oldest,
      // ((pa + pb) + (pc + pd)), a last group of one to three added last.
      int j = n;
      // The first group needs an order of at least 3. Order 5 sums taps 5 to 2 here and leaves 1
      // and 0 for the j == 1 line, while order 3 ends with j = -1 and adds nothing more.
      s = (p(j) + p(j - 1)) + (p(j - 2) + p(j - 3));
      for (j -= 4; j >= 3; j -= 4) s = s + ((p(j) + p(j - 1)) + (p(j - 2) + p(j - 3)));
      if (j == 0) s = s + p(0);
      if (j == 1) s = s + (p(1) + p(0));
      if (j == 2) s = s + ((p(2) + p(1)) + p(0));
    }
    w[k] = s;
  }
}

void DirectModel::arPass(const float* w, float* y, int len) const {
  // y must already hold n outputs in front, and w[k] belongs to y[n + k].
  auto R = [&](int i, int j) { return ar[4 * i + j]; };
  int k = 0;
  for (; k + 4 <= len; k += 4) {
    const int pos = n + k;
    // The four results are held back until all are done. Each uses only outputs before pos, and
    // their effect on one another is already folded into the table.
    float out[4];
    for (int j = 0; j < 4; ++j) {
      auto p = [&](int i) { return y[pos - 1 - i] * R(i, j); };
      const float m = w[k + j];
      // Weights of 0 are multiplied and added all the same, so an infinite w[k + 1] makes even the
      // first output of the group NaN.
      const float M0 = w[k] * R(n, j);
      const float M1 = w[k + 1] * R(n + 1, j);
      const float M2 = w[k + 2] * R(n + 2, j);
      float v = 0.0f;
      if (n == 1) {
        v = (p(0) + M0) + ((M1 + M2) + m);
      } else if (n == 2) {
        v = (p(1) + p(0)) + ((M0 + M1) + (M2 + m));
      } else if (n == 3) {
        v = ((p(2) + p(1)) + m) + ((p(0) + M0) + (M1 + M2));
      } else if (n == 4) {
        v = ((p(3) + p(2)) + (p(1) + p(0))) + ((M0 + M1) + (M2 + m));
      } else {
        float s = 0.0f;
        int rem = n;
        // Full groups of four go from the oldest output and stop with one to four left, so exactly
        // one of the tails below applies: order 5 leaves 1, order 8 leaves 4.
        for (; rem > 4; rem -= 4) s = s + ((p(rem - 1) + p(rem - 2)) + (p(rem - 3) + p(rem - 4)));
        if (rem == 1) v = s + (((p(0) + M0) + m) + (M1 + M2));
        if (rem == 2) v = s + ((p(1) + p(0)) + ((M0 + M1) + (M2 + m)));
        if (rem == 3) v = (s + m) + ((M1 + M2) + ((p(2) + p(1)) + (p(0) + M0)));
        if (rem == 4) v = s + (((p(3) + p(2)) + (p(1) + p(0))) + ((M0 + M1) + (M2 + m)));
      }
      out[j] = v;
    }
    for (int j = 0; j < 4; ++j) y[pos + j] = out[j];
  }
  // The last one to three samples use the plain recursion on c, where each output depends on the
  // one just written.
  for (; k < len; ++k) {
    const int pos = n + k;
    auto cy = [&](int j) { return c[j] * y[pos - j]; };
    const float m = w[k];
    float v;
    if (n == 1) {
      v = cy(1) + m;
    } else if (n == 2) {
      v = cy(1) + (m + cy(2));
    } else if (n == 3) {
      v = (cy(1) + cy(2)) + (m + cy(3));
    } else if (n == 4) {
      v = (cy(1) + cy(2)) + ((cy(3) + cy(4)) + m);
    } else {
      float s = 0.0f;
      for (int j = n; j >= 1; --j) s = s + cy(j);
      v = s + m;
    }
    y[pos] = v;
  }
}

void DirectModel::block(const float* x, float* y, int blk, bool serialMa) {
  // Blocks of up to 4n samples run wholly by step, which also keeps d up to date by itself.
  if (blk <= 4 * n) {
    for (int i = 0; i < blk; ++i) y[i] = step(x[i]);
    return;
  }
  const int m = blk - n;
  std::vector<float> xs(x, x + blk);  // the inputs, kept for in-place calls
  std::vector<float> w(m);
  maPass(xs.data(), w.data(), m, serialMa);
  // The first n outputs come from the saved state and become the history that arPass starts from.
  for (int i = 0; i < n; ++i) y[i] = step(xs[i]);
  // Rebuilds the state from the block's last n inputs, replacing what step left behind. For order
  // 2, d[0] is b[2] * xs[blk - 2] + b[1] * xs[blk - 1] and d[1] is b[2] * xs[blk - 1].
  for (int i = 0; i < n; ++i) {
    float s = 0.0f;
    for (int k = n; k >= i + 1; --k) s = s + b[k] * xs[blk + i - k];
    d[i] = s;
  }
  arPass(w.data(), y, m);
  // The feedback share can be subtracted only now, as it needs the block's final outputs.
  for (int i = 0; i < n; ++i) {
    float s = d[i];
    for (int k = n; k >= i + 1; --k) s = s - a[k] * y[blk + i - k];
    d[i] = s;
  }
}

void DirectModel::filter(const float* x, float* y, int len, bool serialMa) {
  for (int done = 0; done < len;) {
    // 2500 samples run as 1024, 1024 and 452. The cut affects rounding, because each block begins
    // with the stepped samples again.
    const int blk = len - done < 1024 ? len - done : 1024;
    block(x + done, y + done, blk, serialMa);
    done += blk;
  }
}

// ---- Biquads and direct form I ------------------------------------------

std::array<float, 5> df1Taps(const float* six) {
  // Input order is b0, b1, b2, a0, a1, a2, and a0 is dropped from the result. {2, 4, 2, 2, 1, 0.5}
  // becomes {1, 2, 1, 0.5, 0.25}.
  std::array<float, 5> t{six[0], six[1], six[2], six[4], six[5]};
  if (six[3] != 1.0f) {
    const float r = 1.0f / six[3];
    for (float& v : t) v = v * r;
  }
  return t;
}

std::array<float, 32> df1Table(const std::array<float, 5>& t) {
  const float b0 = t[0], b1 = t[1], b2 = t[2];
  // The feedback taps are negated once, so that the kernels only add.
  const float A1 = 0.0f - t[3];
  const float A2 = 0.0f - t[4];
  const float R1 = b2 * A1;
  const float R2 = A1 * R1 + b2 * A2;
  const float R3 = R1 * A2 + R2 * A1;
  const float Q1 = b1 * A1 + b2;
  const float Q2 = b1 * A2 + A1 * Q1;
  const float Q3 = Q1 * A2 + Q2 * A1;
  const float P1 = b0 * A1 + b1;
  const float P2 = (b2 + b0 * A2) + A1 * P1;
  const float P3 = A2 * P1 + A1 * P2;
  const float T2 = A2 * A2 + A1 * (A1 * A2);
  const float T3 = (A1 * A2) * A2 + T2 * A1;
  const float S1 = A1 * A1 + A2;
  const float U2 = (A2 + S1) * A1;
  const float U3 = A2 * S1 + A1 * U2;
  // Eight rows of four, one column for each output of a group. Rows 0 and 1 weight the inputs two
  // and one samples back, rows 2 to 5 the four new inputs, rows 6 and 7 the outputs two and one
  // samples back. With b0 = 1, A1 = 0.5 and the rest 0, row 2 is 1, 0.5, 0.25, 0.125.
  return {b2, R1, R2, R3, b1, Q1, Q2, Q3, b0, P1, P2, P3, 0, b0, P1, P2,
          0,  0,  b0, P1, 0,  0,  0,  b0, A2, A1 * A2, T2, T3, A1, S1, U2, U3};
}

BiquadSectionTables biquadTables(const float* six) {
  BiquadSectionTables s;
  s.taps = df1Taps(six);
  s.df1 = df1Table(s.taps);
  // These coefficients are always scaled by r, while df1Taps leaves them alone when a0 is 1.
  // six[3] must not be 0.
  const float r = 1.0f / six[3];
  const float b0 = six[0] * r, b1 = six[1] * r, b2 = six[2] * r;
  const float c1 = (0.0f - r) * six[4];
  const float c2 = (0.0f - r) * six[5];
  s.ma = {b0, b0, b0, b0, b1, b1, b1, b1, b2, b2, b2, b2};
  const float e1 = c1 * c1 + c2;
  const float e2 = (e1 + c2) * c1;
  const float e3 = e1 * c2 + c1 * e2;
  const float f1 = c1 * c2;
  const float g = c2 * c2 + c1 * f1;
  const float h = c2 * f1 + g * c1;
  // Rows of four weights for the last output, the one before it, and the three feed-forward values
  // carried onward. With c1 = c2 = 1 the first row is 1, 2, 3, 5 and the second 1, 1, 2, 3.
  s.ar = {c1, e1, e2, e3, c2, f1, g, h, 0, c1, e1, e2, 0, 0, c1, e1, 0, 0, 0, c1};
  s.one = {b0, b1, b2, 0, c1, c2, 0, 0};
  return s;
}

namespace {

struct Hist {
  float p, q, u, v;
};

float stepOne(Hist& h, const std::array<float, 32>& t, float s) {
  // In the table the first column alone serves a single sample: elements 0, 4, 24 and 28 weight
  // the history and 8 the new input.
  const float y = (((h.p * t[0] + h.q * t[4]) + h.u * t[24]) + h.v * t[28]) + s * t[8];
  h = {h.q, s, h.v, y};
  return y;
}

float stepTwo(Hist& h, const std::array<float, 32>& t, float s) {
  // The same five products as stepOne, but outputs are summed before inputs, so the last bit can
  // differ.
  const float y = ((h.v * t[28] + h.u * t[24]) + (h.p * t[0] + h.q * t[4])) + s * t[8];
  h = {h.q, s, h.v, y};
  return y;
}

void blockOne(Hist& h, const std::array<float, 32>& t, const float* s, float* y) {
  float out[4];
  for (int k = 0; k < 4; ++k) {
    auto R = [&](int r) { return t[4 * r + k]; };
    // The history is summed first, then the new inputs join in two pairs. blockTwo adds them one
    // after another instead.
    out[k] = ((((h.p * R(0) + h.q * R(1)) + h.u * R(6)) + h.v * R(7)) + (s[0] * R(2) + s[1] * R(3))) +
             (s[2] * R(4) + s[3] * R(5));
  }
  // The next group sees the last two inputs and outputs of this one. out has to be complete first,
  // since every column reads the old history.
  h = {s[2], s[3], out[2], out[3]};
  for (int k = 0; k < 4; ++k) y[k] = out[k];
}

void blockTwo(Hist& h, const std::array<float, 32>& t, const float* s, float* y) {
  float out[4];
  for (int k = 0; k < 4; ++k) {
    auto R = [&](int r) { return t[4 * r + k]; };
    out[k] = (((((h.v * R(7) + h.u * R(6)) + (h.p * R(0) + h.q * R(1))) + s[0] * R(2)) + s[1] * R(3)) +
              s[2] * R(4)) +
             s[3] * R(5);
  }
  h = {s[2], s[3], out[2], out[3]};
  for (int k = 0; k < 4; ++k) y[k] = out[k];
}

int prologueSteps(uintptr_t address, int len) {
  int steps = 0;
  // Counts the samples up to the next 16-byte boundary: an address ending 4 past one gives 3
  // steps, 8 gives 2, 12 gives 1. An aligned address, or one that is not a multiple of 4, gives 0.
  while (steps < len && (address % 16 == 4 || address % 16 == 8 || address % 16 == 12)) {
    ++steps;
    address += 4;
  }
  return steps;
}

}  // namespace

void df1Kernel(Df1Section& s, const float* x, float* y, int len, uintptr_t dstAddress) {
  Hist h{s.state[0], s.state[1], s.state[2], s.state[3]};
  // The split follows the address passed in, not where y lies. With dstAddress 8 past a boundary
  // and 11 samples, two go singly, eight in two groups, and one is left for the final loop.
  const int pro = prologueSteps(dstAddress, len);
  int i = 0;
  for (; i < pro; ++i) y[i] = stepOne(h, s.table, x[i]);
  for (; i + 4 <= len; i += 4) {
    // The inputs are copied before any output is written, so x and y may be the same buffer.
    float in[4] = {x[i], x[i + 1], x[i + 2], x[i + 3]};
    blockOne(h, s.table, in, y + i);
  }
  for (; i < len; ++i) y[i] = stepOne(h, s.table, x[i]);
  s.state = {h.p, h.q, h.u, h.v};
}

void df1Kernel2(Df1Section& s1, Df1Section& s2, const float* x1, const float* x2, float* y1, float* y2, int len,
                uintptr_t dst1Address) {
  Hist h1{s1.state[0], s1.state[1], s1.state[2], s1.state[3]};
  Hist h2{s2.state[0], s2.state[1], s2.state[2], s2.state[3]};
  // The first destination alone sets the split for both channels.
  const int pro = prologueSteps(dst1Address, len);
  int i = 0;
  for (; i < pro; ++i) {
    // Both inputs are read before either output is stored, so writing y1 cannot disturb the x2
    // value of the same step.
    const float a = x1[i], b = x2[i];
    y1[i] = stepTwo(h1, s1.table, a);
    y2[i] = stepTwo(h2, s2.table, b);
  }
  for (; i + 4 <= len; i += 4) {
    float in1[4] = {x1[i], x1[i + 1], x1[i + 2], x1[i + 3]};
    float in2[4] = {x2[i], x2[i + 1], x2[i + 2], x2[i + 3]};
    blockTwo(h1, s1.table, in1, y1 + i);
    blockTwo(h2, s2.table, in2, y2 + i);
  }
  for (; i < len; ++i) {
    const float a = x1[i], b = x2[i];
    y1[i] = stepTwo(h1, s1.table, a);
    y2[i] = stepTwo(h2, s2.table, b);
  }
  s1.state = {h1.p, h1.q, h1.u, h1.v};
  s2.state = {h2.p, h2.q, h2.u, h2.v};
}

void df1Cascade(std::vector<Df1Section>& sections, const float* x, float* y, int len, uintptr_t dstAddress) {
  // Each section filters the whole length before the next starts, and from the second on it works
  // in place on y.
  for (size_t k = 0; k < sections.size(); ++k) df1Kernel(sections[k], k == 0 ? x : y, y, len, dstAddress);
}

BiquadModel BiquadModel::fromTaps(const float* taps, int numBq) {
  BiquadModel m;
  // Each section takes six taps, and its state is the pair d[2k], d[2k + 1].
  for (int k = 0; k < numBq; ++k) m.tables.push_back(biquadTables(taps + 6 * k));
  m.d.assign(2 * numBq, 0.0f);
  return m;
}

namespace {

struct Start {
  float d0, d1;
};

// Reads the section's input ends before the first output is written.
Start sectionStart(const BiquadSectionTables& t, const float* d, const float* in, float* out, int len,
                   bool subtractFirst, Df1Section& sec) {
  const float b0 = t.taps[0], b1 = t.taps[1], b2 = t.taps[2], a1 = t.taps[3];
  // in and out may be the same buffer. With len = 3, in[len - 2] is in[1], which the second output
  // overwrites.
  const float x0 = in[0], x1 = in[1], xl1 = in[len - 1], xl2 = in[len - 2];
  // The input share of the state after the block. sectionEnd subtracts the output share once the
  // last two outputs exist.
  const Start st{(b1 * xl1) + (b2 * xl2), b2 * xl1};
  const float y0 = (b0 * x0) + d[0];
  // Both forms have the same terms and differ only in whether a1 * y0 is subtracted before or
  // after b1 * x0 is added.
  const float y1 = subtractFirst ? ((b0 * x1 + d[1]) - (a1 * y0)) + (b1 * x0) : ((b0 * x1 + d[1]) + (b1 * x0)) - (a1 * y0);
  out[0] = y0;
  out[1] = y1;
  sec.taps = t.taps;
  sec.table = t.df1;
  // Two inputs and two outputs are now known, which is all the history the kernel needs to take
  // over from d.
  sec.state = {x0, x1, y0, y1};
  return st;
}

void sectionEnd(const BiquadSectionTables& t, float* d, const float* out, int len, Start st) {
  // Together with the start values this gives d[0] = b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2, where
  // 1 and 2 count back from the end of the block.
  d[0] = (st.d0 - (t.taps[3] * out[len - 1])) - (t.taps[4] * out[len - 2]);
  d[1] = st.d1 - (t.taps[4] * out[len - 1]);
}

void shortPath(BiquadModel& m, const float* x, float* y, int len) {
  // len must be 1 or 2, as any value but 1 takes the two-sample path and reads x[1]. Blocks this
  // short cannot supply the two starting samples plus a kernel run.
  if (len == 1) {
    float v = x[0];
    for (size_t k = 0; k < m.tables.size(); ++k) {
      const auto& t = m.tables[k].taps;
      float* d = &m.d[2 * k];
      const float out = (t[0] * v) + d[0];
      // d[0] takes the old d[1], so it has to be updated first.
      d[0] = ((t[1] * v) + d[1]) - (t[3] * out);
      d[1] = (t[2] * v) - (t[4] * out);
      v = out;
    }
    y[0] = v;
    return;
  }
  float x0 = x[0], x1 = x[1];
  for (size_t k = 0; k < m.tables.size(); ++k) {
    const auto& t = m.tables[k].taps;
    float* d = &m.d[2 * k];
    const float y0 = (t[0] * x0) + d[0];
    const float y1 = ((t[0] * x1 + t[1] * x0) + d[1]) - (t[3] * y0);
    // The state after both samples is written in one go, without the state in between.
    d[0] = ((t[1] * x1 + t[2] * x0) - (t[3] * y1)) - (t[4] * y0);
    d[1] = (t[2] * x1) - (t[4] * y1);
    x0 = y0;
    x1 = y1;
  }
  y[0] = x0;
  y[1] = x1;
}

}  // namespace

void BiquadModel::filter(const float* x, float* y, int len, uintptr_t dstAddress, bool firstFormEverywhere) {
  if (len <= 2) {
    shortPath(*this, x, y, len);
    return;
  }
  for (size_t k = 0; k < tables.size(); ++k) {
    const float* in = k == 0 ? x : y;
    Df1Section sec;
    // The first section always subtracts before adding, and later ones do so only with
    // firstFormEverywhere.
    const Start st = sectionStart(tables[k], &d[2 * k], in, y, len, firstFormEverywhere || k == 0, sec);
    // Two outputs are already written, so the kernel starts 8 bytes further on, and its alignment
    // steps are counted from there.
    df1Kernel(sec, in + 2, y + 2, len - 2, dstAddress + 8);
    sectionEnd(tables[k], &d[2 * k], y, len, st);
  }
}

float BiquadModel::one(float x) {
  for (size_t k = 0; k < tables.size(); ++k) {
    // Holds b0, b1, b2 and the negated feedback taps, so the state lines add where shortPath
    // subtracts. The state means the same in both, and calls to one and filter can alternate on d.
    const auto& o = tables[k].one;
    float* dd = &d[2 * k];
    const float y = (o[0] * x) + dd[0];
    dd[0] = ((o[1] * x) + dd[1]) + (o[4] * y);
    dd[1] = (o[2] * x) + (o[5] * y);
    x = y;
  }
  return x;
}

void biquadPair(BiquadModel& m1, BiquadModel& m2, const float* x1, const float* x2, float* y1, float* y2, int len,
                uintptr_t dst1Address, uintptr_t dst2Address) {
  if (len <= 2) {
    shortPath(m1, x1, y1, len);
    shortPath(m2, x2, y2, len);
    return;
  }
  // Models with 3 and 1 sections run section 0 as a pair, then sections 1 and 2 of the longer one
  // alone. Both need at least one section, because rest takes y as its input.
  const size_t common = m1.tables.size() < m2.tables.size() ? m1.tables.size() : m2.tables.size();
  for (size_t k = 0; k < common; ++k) {
    const float* in1 = k == 0 ? x1 : y1;
    const float* in2 = k == 0 ? x2 : y2;
    Df1Section s1, s2;
    const Start st1 = sectionStart(m1.tables[k], &m1.d[2 * k], in1, y1, len, true, s1);
    const Start st2 = sectionStart(m2.tables[k], &m2.d[2 * k], in2, y2, len, true, s2);
    // Paired sections take their alignment from the first destination only, while rest uses each
    // channel's own address.
    df1Kernel2(s1, s2, in1 + 2, in2 + 2, y1 + 2, y2 + 2, len - 2, dst1Address + 8);
    sectionEnd(m1.tables[k], &m1.d[2 * k], y1, len, st1);
    sectionEnd(m2.tables[k], &m2.d[2 * k], y2, len, st2);
  }
  auto rest = [&](BiquadModel& m, float* y, uintptr_t address) {
    for (size_t k = common; k < m.tables.size(); ++k) {
      Df1Section s;
      const Start st = sectionStart(m.tables[k], &m.d[2 * k], y, y, len, true, s);
      df1Kernel(s, y + 2, y + 2, len - 2, address + 8);
      sectionEnd(m.tables[k], &m.d[2 * k], y, len, st);
    }
  };
  rest(m1, y1, dst1Address);
  rest(m2, y2, dst2Address);
}

// ---- Complex ------------------------------------------------------------

ComplexDirectModel ComplexDirectModel::fromTaps(const nrx32fc* taps, int order) {
  ComplexDirectModel m;
  const int n = order;
  m.n = n;
  const nrx32fc a0 = taps[n + 1];
  const double re = a0.re, im = a0.im;
  // 1 / a0 is the conjugate over the squared magnitude, kept in double so that each tap is rounded
  // to float only at the end. For a0 = 2i, s is 0.25 and the inverse is -0.5i.
  const double s = 1.0 / (re * re + im * im);
  const double rre = re * s;
  const double rim = static_cast<double>(0.0f - a0.im) * s;
  auto norm = [&](nrx32fc t) {
    return nrx32fc{static_cast<float>(double(t.re) * rre - double(t.im) * rim),
                   static_cast<float>(double(t.re) * rim + double(t.im) * rre)};
  };
  for (int i = 0; i <= n; ++i) m.taps.push_back(norm(taps[i]));
  // The a taps follow b0 to bn without a0, which puts a_k at taps[n + k].
  for (int k = 1; k <= n; ++k) m.taps.push_back(norm(taps[n + 1 + k]));
  m.ma.resize(8 * (n + 1));
  for (int i = 0; i <= n; ++i) maRow(&m.ma[8 * i], m.taps[i]);
  std::vector<nrx32fc> c(n + 5, nrx32fc{0.0f, 0.0f});
  for (int k = 1; k <= n; ++k) c[k] = neg0(m.taps[n + k]);
  std::vector<std::array<nrx32fc, 4>> R(n);
  // The same recurrence as in the real direct form: row i weights the output i + 1 samples back in
  // four successive outputs.
  for (int i = 0; i < n; ++i) {
    R[i][0] = c[i + 1];
    R[i][1] = cmul(c[1], R[i][0]);
    if (i <= n - 2) R[i][1] = cadd(R[i][1], c[i + 2]);
  }
  for (int i = 0; i < n; ++i) {
    R[i][2] = cadd(cmul(c[1], R[i][1]), cmul(c[2], R[i][0]));
    if (i <= n - 3) R[i][2] = cadd(R[i][2], c[i + 3]);
  }
  for (int i = 0; i < n; ++i) {
    R[i][3] = cadd(cadd(cmul(c[1], R[i][2]), cmul(c[2], R[i][1])), cmul(c[3], R[i][0]));
    if (i <= n - 4) R[i][3] = cadd(R[i][3], c[i + 4]);
  }
  m.ar.resize(16 * (n + 1));
  for (int i = 0; i < n; ++i) arRow(&m.ar[16 * i], R[i][0], R[i][1], R[i][2], R[i][3]);
  arRow(&m.ar[16 * n], nrx32fc{1.0f, 0.0f}, c[1], R[0][1], R[0][2]);
  // Negating the zero imaginary part of 1 left a -0 here, which is set to +0.
  m.ar[16 * n + 4] = 0.0f;
  // Four floats for b0, then 16 for every two taps. Order 3 needs 36, and the unused half of its
  // last group stays zero.
  m.one.assign(4 + 16 * ((n + 1) / 2), 0.0f);
  const nrx32fc b0 = m.taps[0];
  m.one[0] = b0.re;
  m.one[1] = b0.re;
  m.one[2] = -b0.im;
  m.one[3] = b0.im;
  for (int k = 1; k <= n; ++k) {
    float* blk = &m.one[4 + 16 * ((k - 1) / 2)];
    // Odd k fill the first two of each four floats, even k the last two.
    const int o = (k - 1) % 2 == 0 ? 0 : 2;
    const nrx32fc bk = m.taps[k];
    blk[o] = bk.re;
    blk[o + 1] = bk.re;
    blk[4 + o] = -bk.im;
    blk[5 + o] = bk.im;
    blk[8 + o] = c[k].re;
    blk[9 + o] = c[k].im;
    blk[12 + o] = -c[k].im;
    blk[13 + o] = c[k].re;
  }
  m.d.assign(n + 1, nrx32fc{0.0f, 0.0f});
  return m;
}

nrx32fc ComplexDirectModel::step(nrx32fc x) {
  const nrx32fc b0 = taps[0];
  nrx32fc y;
  y.re = (b0.re * x.re + b0.im * (0.0f - x.im)) + d[0].re;
  y.im = (b0.re * x.im + b0.im * x.re) + d[0].im;
  // As in the real step, k rises so that d[k + 1] is still the old value, and the last element of
  // d stays 0.
  for (int k = 0; k < n; ++k) {
    const nrx32fc b = taps[k + 1];
    const nrx32fc a = taps[n + k + 1];
    d[k].re = ((b.re * x.re + b.im * (0.0f - x.im)) - (a.re * y.re + a.im * (0.0f - y.im))) + d[k + 1].re;
    d[k].im = ((b.re * x.im + b.im * x.re) - (a.re * y.im + a.im * y.re)) + d[k + 1].im;
  }
  return y;
}

ComplexBiquadModel ComplexBiquadModel::fromTaps(const nrx32fc* taps, int numBq) {
  ComplexBiquadModel m;
  for (int k = 0; k < numBq; ++k) {
    const nrx32fc* s = taps + 6 * k;
    // The squared magnitude is rounded to float before the division, unlike the all-double inverse
    // of the direct form, so the two can differ in the last bit.
    const float q = static_cast<float>(double(s[3].re) * double(s[3].re) + double(s[3].im) * double(s[3].im));
    const nrx32fc r{s[3].re / q, (0.0f - s[3].im) / q};
    // Each section keeps five normalised taps: b0, b1, b2, a1, a2.
    for (int i : {0, 1, 2, 4, 5}) m.taps.push_back(cmul(s[i], r));
  }
  for (int k = 0; k < numBq; ++k) {
    const nrx32fc* t = &m.taps[5 * k];
    float ma[24];
    for (int i = 0; i < 3; ++i) maRow(ma + 8 * i, t[i]);
    m.ma.insert(m.ma.end(), ma, ma + 24);
    const nrx32fc c1 = neg0(t[3]);
    const nrx32fc c2 = neg0(t[4]);
    const nrx32fc e1 = cadd(cmul(c1, c1), c2);
    const nrx32fc e2 = cmul(c1, cadd(e1, c2));
    const nrx32fc e3 = cadd(cmul(c2, e1), cmul(c1, e2));
    const nrx32fc f1 = cmul(c1, c2);
    const nrx32fc g = cadd(cmul(c2, c2), cmul(c1, f1));
    const nrx32fc h = cadd(cmul(c2, f1), cmul(c1, g));
    float ar[48];
    arRow(ar, c1, e1, e2, e3);
    arRow(ar + 16, c2, f1, g, h);
    // The last row starts with 1, so the current feed-forward value enters its own output
    // unchanged.
    arRow(ar + 32, nrx32fc{1.0f, 0.0f}, c1, e1, e2);
    ar[36] = 0.0f;
    m.ar.insert(m.ar.end(), ar, ar + 48);
    const float one[20] = {t[0].re, t[0].im, -t[0].im, t[0].re, t[1].re, t[1].im, t[2].re, t[2].im, -t[1].im, t[1].re,
                           -t[2].im, t[2].re, c1.re, c1.im, c2.re, c2.im, -c1.im, c1.re, -c2.im, c2.re};
    m.one.insert(m.one.end(), one, one + 20);
  }
  m.d.assign(2 * numBq, nrx32fc{0.0f, 0.0f});
  return m;
}

nrx32fc ComplexBiquadModel::step(nrx32fc x) {
  for (size_t k = 0; k * 5 < taps.size(); ++k) {
    const nrx32fc b0 = taps[5 * k], b1 = taps[5 * k + 1], b2 = taps[5 * k + 2], a1 = taps[5 * k + 3],
                  a2 = taps[5 * k + 4];
    nrx32fc& d0 = d[2 * k];
    nrx32fc& d1 = d[2 * k + 1];
    nrx32fc y;
    y.re = (b0.re * x.re + d0.re) + b0.im * (0.0f - x.im);
    y.im = (b0.re * x.im + d0.im) + b0.im * x.re;
    // Both new state values are worked out before either is stored, as this one needs the old d1.
    const nrx32fc n0{((b1.re * x.re + d1.re) + b1.im * (0.0f - x.im)) - (a1.re * y.re - a1.im * y.im),
                     ((b1.re * x.im + d1.im) + b1.im * x.re) - (a1.im * y.re + a1.re * y.im)};
    const nrx32fc n1{(b2.re * x.re + b2.im * (0.0f - x.im)) - (a2.re * y.re - a2.im * y.im),
                     (b2.re * x.im + b2.im * x.re) - (a2.im * y.re + a2.re * y.im)};
    d0 = n0;
    d1 = n1;
    x = y;
  }
  return x;
}

int16_t convert16(float y, int scaleFactor) {
  // A positive scaleFactor divides by that power of two.
  const float r = y * std::ldexp(1.0f, -scaleFactor);
  // NaN is caught first because it would slip past both comparisons below, and converting it to an
  // integer is undefined.
  if (std::isnan(r)) return -32768;
  // Follows the current rounding mode. By default ties go to the even number: y = 5 with
  // scaleFactor 1 is 2.5 and gives 2.
  const float rounded = std::nearbyint(r);
  if (rounded > 32767.0f) return 32767;
  if (rounded < -32768.0f) return -32768;
  return static_cast<int16_t>(rounded);
}

}  // namespace iir
}  // namespace nrxtest
