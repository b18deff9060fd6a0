/*
 * Models a large FFT as short sub-transforms followed by radix-4 passes over blocks of 64 columns.
 * largeTransform enters largeLevel, which recurses until a row has order 17 or less, hands it to
 * radix4Kernel, and then joins the rows with factor4. Its twiddles come from factorPassTable,
 * whose entry order must match the order in which the passes consume them. largeSizes follows the
 * same split to compute buffer sizes in bytes, so both depend on largeFactorOrder.
 */
#include "tests/support/fft/FftLargeModel.h"

#include <cstddef>
#include <cstring>

namespace fftmodel {

// The result must be even, because each radix-4 pass consumes two bits of it.
int largeFactorOrder(int order) { return order <= 20 ? 4 : 8; }

LargeSizes largeSizes(int order) {
  // Walk the levels outward from the innermost radix-4 sub-transform.
  std::vector<int> levels;
  int l = order;
  // Order 26 has levels 26 and 18 and ends at l = 14. The bound matches largeLevel, which recurses
  // when the remaining order exceeds 17.
  while (l >= 18) {
    levels.push_back(l);
    l -= largeFactorOrder(l);
  }
  const int64_t inner = int64_t{8} << l;
  LargeSizes s{inner + 64, inner};
  for (auto it = levels.rbegin(); it != levels.rend(); ++it) {
    s.context += int64_t{4} << *it;
    // One block is 2^a rows of 64 complex values at 8 bytes each. The levels share the work
    // buffer, so only the largest need counts, while their tables add up in the context.
    const int64_t block = int64_t{8} << (largeFactorOrder(*it) + 6);
    if (block > s.work) s.work = block;
  }
  if (order == 18) {
    // For order 18 the context is 131136 + 1048576 + 262208 = 1441920 bytes, and the work size
    // stays at the inner 131072.
    s.context += (int64_t{4} << 16) + 64;  // Norm table: 2^16 + 1 words, rounded up
  } else {
    s.context += (int64_t{4} << (order - 12)) + 4096 + 64;  // block offsets, swap table of order 12
    if (s.work < 65536) s.work = 65536;
  }
  return s;
}

namespace {

// sin(2*pi*x/n) for 0 <= x < n from the quarter wave S, stride s; a
// negation is 0 - v, so no entry is ever -0.
float sinQuarter(const float* S, int64_t s, int64_t n, int64_t x) {
  // S must include the peak at index s * q. With n = 16, x = 6 mirrors to S[2s], x = 10 gives 0 -
  // S[2s] and x = 13 gives 0 - S[3s].
  const int64_t q = n / 4;
  if (x <= q) return S[s * x];
  if (x <= 2 * q) return S[s * (2 * q - x)];
  if (x <= 3 * q) return 0.0f - S[s * (x - 2 * q)];
  return 0.0f - S[s * (n - x)];
}

}  // namespace

int64_t factorPassGroupBytes(int order) {
  const int a = largeFactorOrder(order);
  int64_t runs = 0;
  // Counts runs of eight floats, 32 bytes each. For a = 4 the passes need 48 and 64 runs, together
  // 3584 bytes.
  for (int t = 0, u = 1; t < a / 2; ++t, u *= 4) runs += t == a / 2 - 1 ? (u / 2) * 16 * 2 : u * 16 * 3;
  return runs * 32;
}

std::vector<float> factorPassTable(int order, const float* sine, int sineOrder, int64_t firstGroup,
                                   int64_t groupCount) {
  const int a = largeFactorOrder(order);
  const int64_t p = int64_t{1} << (order - a);
  // A negative count selects all p / 64 column groups.
  if (groupCount < 0) groupCount = p / 64;
  std::vector<float> out;
  out.reserve(static_cast<size_t>(groupCount * factorPassGroupBytes(order) / 4));
  for (int64_t g = firstGroup; g < firstGroup + groupCount; ++g) {
    for (int t = 0; t < a / 2; ++t) {
      const int64_t n = p << (2 * (t + 1));
      // The sine table must be at least as fine as the transform: with sineOrder below order the
      // last pass would get a stride of 0.
      const int64_t stride = (int64_t{1} << sineOrder) / n;
      const bool last = t == a / 2 - 1;
      // The last pass stores half the positions and only W1 and W2, since factor4 derives the rest
      // for a single block.
      const int64_t uCount = (int64_t{1} << (2 * t)) / (last ? 2 : 1);
      for (int64_t u = 0; u < uCount; ++u) {
        for (int64_t r = 0; r < 16; ++r) {
          for (int64_t m = 1; m <= (last ? 2 : 3); ++m) {
            float run[8];
            for (int64_t e = 0; e < 4; ++e) {
              // The bracket is the position within a quarter of the length-n transform: the column
              // plus p for each step of u. It stays below n / 4, so k is below 3n / 4.
              const int64_t k = m * (64 * g + 4 * r + e + p * u);
              // cos(2 pi k/n) = sin(2 pi (k + n/4)/n); -sin(x) = sin(n - x).
              run[e] = sinQuarter(sine, stride, n, (k + n / 4) % n);
              // For k = 0 the index n - k would be n, outside the range sinQuarter accepts.
              run[4 + e] = k == 0 ? 0.0f : sinQuarter(sine, stride, n, n - k);
            }
            out.insert(out.end(), run, run + 8);
          }
        }
      }
    }
  }
  return out;
}

namespace {

// Element k of quad-split data: run k/4, lane k%4.
Cf getQ(const float* d, size_t k) { return {d[8 * (k / 4) + k % 4], d[8 * (k / 4) + 4 + k % 4]}; }
void setQ(float* d, size_t k, Cf v) {
  d[8 * (k / 4) + k % 4] = v.re;
  d[8 * (k / 4) + 4 + k % 4] = v.im;
}
Cf add(Cf a, Cf b) { return {a.re + b.re, a.im + b.im}; }
Cf sub(Cf a, Cf b) { return {a.re - b.re, a.im - b.im}; }
// x w, or x conj(w) for the inverse.
Cf mul(bool inv, Cf x, Cf w) {
  if (!inv) return {x.re * w.re - x.im * w.im, x.im * w.re + x.re * w.im};
  return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
}
// -i d forward, +i d inverse.
Cf rot(bool inv, Cf d) { return inv ? Cf{-d.im, d.re} : Cf{d.im, -d.re}; }
// Twiddle t (0 = W1, 1 = W2, 2 = W3) of position j from records of 4t floats.
Cf recordTwiddle(const float* twd, size_t recFloats, size_t j, int t) {
  const float* r = twd + recFloats * (j / 4) + 8 * t;
  return {r[j % 4], r[4 + j % 4]};
}

}  // namespace

// Works in place on quad-split data. The two branches expect different twiddle layouts, 24 floats
// per four positions for several blocks and 16 for one, so blockCount must agree with how the
// table was made.
void factor4(bool inv, std::vector<float>& data, int quarterLen, int blockCount, const float* twd) {
  if (quarterLen <= 0 || blockCount <= 0) return;
  const size_t l = static_cast<size_t>(quarterLen);
  float* d = data.data();
  if (blockCount >= 2) {
    for (size_t b = 0; b < static_cast<size_t>(blockCount); ++b) {
      const size_t base = 4 * l * b;
      for (size_t j = 0; j < l; ++j) {
        const Cf x0 = getQ(d, base + j), x1 = getQ(d, base + l + j), x2 = getQ(d, base + 2 * l + j),
                 x3 = getQ(d, base + 3 * l + j);
        // The second quarter takes W2 and the third W1 because the sub-transforms arrive in
        // bit-reversed order, while the results are stored in natural order.
        const Cf z2 = mul(inv, x1, recordTwiddle(twd, 24, j, 1));
        const Cf z1 = mul(inv, x2, recordTwiddle(twd, 24, j, 0));
        const Cf z3 = mul(inv, x3, recordTwiddle(twd, 24, j, 2));
        const Cf a = add(x0, z2), bb = sub(x0, z2), c = add(z1, z3), dd = sub(z1, z3);
        setQ(d, base + j, add(a, c));
        setQ(d, base + 2 * l + j, sub(a, c));
        setQ(d, base + l + j, add(bb, rot(inv, dd)));
        setQ(d, base + 3 * l + j, sub(bb, rot(inv, dd)));
      }
    }
    return;
  }
  uint32_t bits = 0x3F3504F3u;
  float r;
  std::memcpy(&r, &bits, 4);
  for (size_t j = 0; j < l; ++j) {
    // The table covers only the first half of the positions, so quarterLen must be at least 2
    // here. Moving on by l / 2 turns W1 by an eighth of a circle and W2 by a quarter.
    const size_t h = j % (l / 2);
    Cf w1 = recordTwiddle(twd, 16, h, 0), w2 = recordTwiddle(twd, 16, h, 1);
    if (j >= l / 2) {
      w2 = {w2.im, -w2.re};  // -i W2, an exact negation
      w1 = {r * (w1.re + w1.im), r * (w1.im - w1.re)};
    }
    const Cf x0 = getQ(d, j), x1 = getQ(d, l + j), x2 = getQ(d, 2 * l + j), x3 = getQ(d, 3 * l + j);
    // Multiplying by W2 and later by W1 replaces a stored W3. This rounds differently from the
    // branch above, so the two are not interchangeable bit for bit.
    const Cf p = mul(inv, x3, w2);
    const Cf t0 = add(x2, p), t1 = sub(x2, p);
    const Cf u = mul(inv, t0, w1), v = mul(inv, t1, w1);
    const Cf rr = mul(inv, x1, w2);
    const Cf s0 = add(x0, rr), s1 = sub(x0, rr);
    setQ(d, j, add(s0, u));
    setQ(d, 2 * l + j, sub(s0, u));
    setQ(d, l + j, add(s1, rot(inv, v)));
    setQ(d, 3 * l + j, sub(s1, rot(inv, v)));
  }
}

std::vector<Cf> factor4Last(bool inv, const float* src, int quarterLen, int len, const float* twd) {
  const size_t l = static_cast<size_t>(quarterLen);
  // Positions are handled in whole groups of four: len = 5 computes 8, and len below 1 still
  // computes 4. Outputs outside these groups stay zero.
  const size_t positions = len < 1 ? 4 : (static_cast<size_t>(len) + 3) / 4 * 4;
  std::vector<Cf> out(4 * l, Cf{0.0f, 0.0f});
  for (size_t j = 0; j < positions; ++j) {
    const Cf x0 = getQ(src, j);
    // Here the quarters are in natural order, so the second takes W1 and the third W2, unlike in
    // factor4.
    const Cf u1 = mul(inv, getQ(src, l + j), recordTwiddle(twd, 24, j, 0));
    const Cf u2 = mul(inv, getQ(src, 2 * l + j), recordTwiddle(twd, 24, j, 1));
    const Cf u3 = mul(inv, getQ(src, 3 * l + j), recordTwiddle(twd, 24, j, 2));
    const Cf a = add(x0, u2), b = sub(x0, u2), c = add(u1, u3), d = sub(u1, u3);
    out[j] = add(a, c);
    out[2 * l + j] = sub(a, c);
    out[l + j] = add(b, rot(inv, d));
    out[3 * l + j] = sub(b, rot(inv, d));
  }
  return out;
}

namespace {

int log2Of(size_t n) {
  int l = 0;
  while ((size_t{1} << l) < n) ++l;
  return l;
}

std::vector<Cf> largeLevel(Direction dir, const std::vector<Cf>& x, const float* sine, int sineOrder, bool scaled,
                           float scale) {
  const int order = log2Of(x.size());
  const int a = largeFactorOrder(order);
  const size_t p = size_t{1} << (order - a), q = size_t{1} << a;
  std::vector<std::vector<Cf>> rows(q);
  const std::vector<float> twd = order - a <= 17 ? radix4Twiddles(order - a, sine, sineOrder) : std::vector<float>();
  for (size_t i = 0; i < q; ++i) {
    // Row i transforms the inputs whose low a bits reverse to i.
    std::vector<Cf> s(p);
    // With a = 4, row 1 starts at input 8 and takes every 16th sample.
    const size_t phase = reverseBits(static_cast<uint32_t>(i), a);
    for (size_t m = 0; m < p; ++m) s[m] = x[m * q + phase];
    if (order - a <= 17) {
      rows[i] = radix4Kernel(dir, s, twd.data());
      // Scaling happens only at the innermost level, so it is applied once however deep the
      // recursion goes.
      if (scaled) {
        for (Cf& v : rows[i]) v = {v.re * scale, v.im * scale};
      }
    } else {
      rows[i] = largeLevel(dir, s, sine, sineOrder, scaled, scale);
    }
  }
  const std::vector<float> table = factorPassTable(order, sine, sineOrder);
  // t runs on through all passes and column blocks without being reset, matching the
  // group-by-group layout of the table.
  const float* t = table.data();
  std::vector<Cf> out(x.size());
  for (size_t c = 0; c < p; c += 64) {
    std::vector<float> blk(2 * q * 64);
    for (size_t r = 0; r < q; ++r) {
      for (size_t k = 0; k < 64; ++k) setQ(blk.data(), r * 64 + k, rows[r][c + k]);
    }
    size_t count = q;
    for (int pass = 0; pass < a / 2; ++pass) {
      const int m = 64 << (2 * pass);
      count /= 4;
      factor4(dir == Direction::kInverse, blk, m, static_cast<int>(count), t);
      // An ordinary pass uses 24 floats per four positions, or 6m. The last uses 16 per four over
      // half the positions, or 2m. For a = 4 that is 384 + 512 = 896 floats, the 3584 bytes of one
      // group.
      t += (count == 1 ? 2 : 6) * static_cast<size_t>(m);
    }
    for (size_t r = 0; r < q; ++r) {
      for (size_t k = 0; k < 64; ++k) out[r * p + c + k] = getQ(blk.data(), r * 64 + k);
    }
  }
  return out;
}

}  // namespace

// The length of x must be a power of two, since log2Of rounds up and the rows are cut from 2^order
// samples.
std::vector<Cf> largeTransform(Direction dir, const std::vector<Cf>& x, const float* sine, int sineOrder, bool scaled,
                               float scale) {
  return largeLevel(dir, x, sine, sineOrder, scaled, scale);
}

}  // namespace fftmodel
