/*
 * Computes FFT tables and complex transforms in single precision, with the order of the roundings
 * spelled out so that results can be compared bit for bit. The twiddle builders read the caller's
 * quarter-wave sine table through Wave and emit packed records that the kernels find by position.
 * smallKernel handles up to 32 points from built-in constants; radix4Kernel places its input in
 * bit-reversed runs and merges them stage by stage, so it must consume records in the order
 * radix4Twiddles wrote them. Regrouping a sum or moving a scale factor can change low bits.
 */
#include "tests/support/fft/FftModel.h"

#include <cmath>
#include <cstring>

namespace fftmodel {

float fromBits(uint32_t b) {
  float f;
  std::memcpy(&f, &b, sizeof f);
  return f;
}

namespace {

// A negated table value, formed as 0.0 - v.
float neg(float v) { return 0.0f - v; }

Cf add(Cf a, Cf b) { return {a.re + b.re, a.im + b.im}; }
Cf sub(Cf a, Cf b) { return {a.re - b.re, a.im - b.im}; }
Cf scl(Cf v, float s) { return {v.re * s, v.im * s}; }
// -i v forward, +i v inverse.
Cf mulJ(Direction d, Cf v) { return d == Direction::kForward ? Cf{v.im, -v.re} : Cf{-v.im, v.re}; }
// +i v forward, -i v inverse.
Cf mulK(Direction d, Cf v) { return d == Direction::kForward ? Cf{-v.im, v.re} : Cf{v.im, -v.re}; }

// v W with c = cos, t = sin of the angle of W (forward), or v conj(W).
Cf twiddle(Direction d, Cf v, float c, float t) {
  // t is plus sin here, so forward multiplies by c - i t. product() below takes the second part
  // already negated; the two cannot be swapped.
  if (d == Direction::kForward) return {v.re * c + v.im * t, v.im * c + v.re * (-t)};
  return {v.re * c + v.im * (-t), v.im * c + v.re * t};
}

// The stored constant for cos or sin of m pi / 16: the constant of the
// kernels' table nearest in value, with the sign of the true value and
// exact 0 and 1.
float sixteenthConstant(long double value) {
  static const uint32_t kBits[] = {0x3F3504F3, 0x3F6C835E, 0x3EC3EF15, 0x3F7B14BE, 0x3E47C5C2, 0x3F54DB31, 0x3F0E39DA};
  const long double mag = std::fabs(value);
  // The computed cosine of pi/2 is tiny but not exactly 0, and 0 is not among the candidates
  // below; without this test such a value would snap to the smallest table constant.
  if (mag < 1e-9L) return 0.0f;
  // Starting from 1.0 makes 1 a candidate too, so a magnitude of 1 stays exact.
  float best = 1.0f;
  for (uint32_t b : kBits) {
    if (std::fabs(static_cast<long double>(fromBits(b)) - mag) < std::fabs(static_cast<long double>(best) - mag)) {
      best = fromBits(b);
    }
  }
  return value < 0 ? -best : best;
}

const long double kPi = 3.141592653589793238462643383279502884L;

float cos16(int m) { return sixteenthConstant(std::cos(static_cast<long double>(m) * kPi / 16)); }
float sin16(int m) { return sixteenthConstant(std::sin(static_cast<long double>(m) * kPi / 16)); }

// The 4-point butterfly, the scale optionally on a, b, c, d.
void butterfly4(Direction d, const Cf* h, Cf* o, bool scaleFirst, float s) {
  // First level pairs inputs two apart, second level combines the results. Forward on the real
  // values 1, 2, 3, 4: a = 4, c = -2, b = 6, dd = -2, jd = 2i, giving 10, -2+2i, -2, -2-2i in
  // natural order.
  Cf a = add(h[0], h[2]);
  Cf c = sub(h[0], h[2]);
  Cf b = add(h[1], h[3]);
  Cf dd = sub(h[1], h[3]);
  // Scaling between the two levels rounds differently from scaling the four outputs, so the caller
  // has to pick the place its kernel form uses.
  if (scaleFirst) {
    a = scl(a, s);
    b = scl(b, s);
    c = scl(c, s);
    dd = scl(dd, s);
  }
  const Cf jd = mulJ(d, dd);
  o[0] = add(a, b);
  o[1] = add(c, jd);
  o[2] = sub(a, b);
  o[3] = sub(c, jd);
}

// The 8-point rule with the p and q rotations.
void eightRule(Direction d, const Cf* x, Cf* y) {
  // The sums a feed a 4-point transform for the even outputs; the differences b carry the odd
  // ones.
  Cf a[4], b[4];
  for (int n = 0; n < 4; ++n) {
    a[n] = add(x[n], x[n + 4]);
    b[n] = sub(x[n], x[n + 4]);
  }
  Cf even[4];
  butterfly4(d, a, even, false, 1.0f);
  for (int m = 0; m < 4; ++m) y[2 * m] = even[m];
  const Cf f0 = add(b[0], mulJ(d, b[2]));
  const Cf g0 = sub(b[0], mulJ(d, b[2]));
  const Cf f1 = add(b[1], mulJ(d, b[3]));
  const Cf g1 = sub(b[1], mulJ(d, b[3]));
  const float r = fromBits(0x3F3504F3);
  const float nr = -r;
  Cf p, q;
  // p is f1 turned by W_8 and q is g1 turned by W_8^3, conjugated for the inverse. Each takes the
  // sum or difference first and multiplies once, which fixes the rounding.
  if (d == Direction::kForward) {
    p = {r * (f1.re + f1.im), r * (f1.im - f1.re)};
    q = {nr * (g1.re - g1.im), nr * (g1.im + g1.re)};
  } else {
    p = {r * (f1.re - f1.im), r * (f1.im + f1.re)};
    q = {nr * (g1.re + g1.im), nr * (g1.im - g1.re)};
  }
  y[1] = add(f0, p);
  y[5] = sub(f0, p);
  y[3] = add(g0, q);
  y[7] = sub(g0, q);
}

// The interleaved 32-point kernels' row transform: odd outputs from the
// differences scaled by r first.
void eightRuleFactored(Direction d, const Cf* z, Cf* y) {
  // Mathematically equal to eightRule but rounded differently: the products with r come before the
  // sums, and outputs pair as 1 with 7 and 3 with 5 instead of 1 with 5 and 3 with 7.
  Cf a[4];
  for (int n = 0; n < 4; ++n) a[n] = add(z[n], z[n + 4]);
  Cf even[4];
  butterfly4(d, a, even, false, 1.0f);
  for (int m = 0; m < 4; ++m) y[2 * m] = even[m];
  const float r = fromBits(0x3F3504F3);
  const Cf d0 = sub(z[0], z[4]);
  // This difference and the one in q are taken in reverse order, which is why the odd outputs
  // below use mulK rather than mulJ.
  const Cf d2 = sub(z[6], z[2]);
  const Cf p = scl(sub(z[1], z[5]), r);
  const Cf q = scl(sub(z[7], z[3]), r);
  const Cf A = add(d0, add(q, p));
  const Cf G = sub(d0, add(q, p));
  const Cf B = add(d2, sub(q, p));
  const Cf E = sub(sub(q, p), d2);
  y[1] = add(A, mulK(d, B));
  y[7] = sub(A, mulK(d, B));
  y[3] = add(G, mulK(d, E));
  y[5] = sub(G, mulK(d, E));
}

// The sine table read as a full wave of 2^sineOrder steps.
struct Wave {
  // Quarter wave of full() / 4 + 1 entries; the last one, the peak, is read as well.
  const float* e;
  int sineOrder;
  size_t full() const { return static_cast<size_t>(1) << sineOrder; }
  // Folds the index into the quarter wave by symmetry. With sineOrder 4 the quarter is 4 steps, so
  // index 6 reads e[2], while 10 and 14 read e[2] negated. Indices past the full wave wrap, which
  // cosAt and multiples of a twiddle index rely on.
  float sinAt(size_t i) const {
    const size_t q = full() / 4;
    i %= full();
    if (i <= q) return e[i];
    if (i <= 2 * q) return e[2 * q - i];
    if (i <= 3 * q) return neg(e[i - 2 * q]);
    return neg(e[full() - i]);
  }
  float cosAt(size_t i) const { return sinAt(i + full() / 4); }
  // W_len^m as (cos, -sin).
  Cf w(size_t m, size_t len) const {
    // len must be a power of two no larger than full(); a larger one would make the step 0 and
    // turn each factor into 1.
    const size_t i = m * (full() / len);
    return {cosAt(i), neg(sinAt(i))};
  }
};

// Radix-4 product a w forward, a conj(w) inverse.
Cf product(Direction d, Cf a, float wr, float wi) {
  // wi already holds minus sin, as the tables store it, so the plain product is the forward one.
  if (d == Direction::kForward) return {a.re * wr - a.im * wi, a.im * wr + a.re * wi};
  return {a.re * wr + a.im * wi, a.im * wr - a.re * wi};
}

}  // namespace

uint32_t reverseBits(uint32_t v, int bits) {
  // Bit i moves to bits - 1 - i: with 3 bits, 6 (110) becomes 3 (011). Zero bits give 0.
  uint32_t r = 0;
  for (int i = 0; i < bits; ++i) r |= ((v >> i) & 1u) << (bits - 1 - i);
  return r;
}

std::vector<float> sineTableFromFixed(int order, const float* fixedTable) {
  const size_t q = (static_cast<size_t>(1) << order) / 4;
  std::vector<float> t(q + 1);
  // The loop stops before q, so entry 256 of the fixed table is not read; order 8 takes entries 0,
  // 4, up to 252.
  for (size_t j = 0; j < q; ++j) t[j] = fixedTable[j << (10 - order)];
  t[q] = 1.0f;
  return t;
}

std::vector<float> sineTableAngles(int order) {
  const size_t n = static_cast<size_t>(1) << order;
  const size_t q = n / 4;
  const size_t e = n / 8;
  const double step = 6.283185307179586 / static_cast<double>(n);
  std::vector<float> t(q + 1);
  for (size_t j = 0; j <= q; ++j) {
    // Folding about N/8 keeps each angle at or below pi/4. For order 11, entry 300 holds the angle
    // of step 512 - 300 = 212, whose cosine is the wanted sine.
    const size_t m = j <= e ? j : q - j;
    t[j] = static_cast<float>(static_cast<double>(m) * step);
  }
  return t;
}

std::vector<float> radix4Twiddles(int order, const float* sine, int sineOrder) {
  std::vector<float> t;
  if (order <= 3) return t;
  const Wave wave{sine, sineOrder};
  const size_t n = static_cast<size_t>(1) << order;
  // One section per radix-4 stage, from block length 16 upward. A record serves four consecutive k
  // and holds 24 floats: four real then four imaginary parts for w, then for w^2, then for w^3.
  for (size_t len = 16; len <= n; len *= 4) {
    for (size_t k0 = 0; k0 < len / 4; k0 += 4) {
      for (size_t mult = 1; mult <= 3; ++mult) {
        for (int part = 0; part < 2; ++part) {
          for (size_t lane = 0; lane < 4; ++lane) {
            const Cf w = wave.w(mult * (k0 + lane), len);
            t.push_back(part == 0 ? w.re : w.im);
          }
        }
      }
    }
  }
  // An odd order leaves one radix-2 stage, with records of 8 floats. Order 5 gives one radix-4
  // record and four of these, 24 + 32 = 56 floats.
  if (order % 2 == 1) {
    for (size_t k0 = 0; k0 < n / 2; k0 += 4) {
      for (int part = 0; part < 2; ++part) {
        for (size_t lane = 0; lane < 4; ++lane) {
          const Cf w = wave.w(k0 + lane, n);
          t.push_back(part == 0 ? w.re : w.im);
        }
      }
    }
  }
  return t;
}

namespace {

std::vector<float> recombination(bool halved, int order, const float* sine, int sineOrder) {
  const Wave wave{sine, sineOrder};
  const size_t n = static_cast<size_t>(1) << order;
  auto entry = [&](size_t k, bool half, std::vector<float>* out) {
    const size_t i = k * (wave.full() / n);
    const float c = wave.cosAt(i);
    const float s = wave.sinAt(i);
    // The halved form stores cos/2 and (1 - sin)/2, the combined factor realRecombine applies to
    // the difference of a mirrored pair. The second part is formed in double and rounded once.
    if (half) {
      out->push_back(c * 0.5f);
      out->push_back(static_cast<float>(0.5 - static_cast<double>(s) * 0.5));
    } else {
      out->push_back(c);
      out->push_back(neg(s));
    }
  };
  std::vector<float> t;
  if (n <= 8) {
    for (size_t j = 0; j < n / 4; ++j) entry(j, halved, &t);
    return t;
  }
  // From order 20 the table splits in two: 1024 fine entries, then coarse ones at multiples of
  // 1024. A twiddle is then a product of two entries, so neither part is halved here.
  const bool large = order >= 20;
  const size_t fine = large ? 1024 : n / 4;
  // Entries are stored in pairs, larger k first: 2, 1, 4, 3 and so on. pairPosition in the real
  // model undoes this.
  for (size_t k = 1; k <= fine; k += 2) {
    entry(k + 1, halved && !large, &t);
    entry(k, halved && !large, &t);
  }
  if (large) {
    for (size_t m = 0; m < n / 4096; ++m) entry(1024 * m, false, &t);
  }
  return t;
}

}  // namespace

std::vector<float> realRecombination(int order, const float* sine, int sineOrder) {
  return recombination(true, order, sine, sineOrder);
}

std::vector<float> ccsRecombination(int order, const float* sine, int sineOrder) {
  return recombination(false, order, sine, sineOrder);
}

std::vector<uint32_t> bitRevNorm(int order) {
  if (order < 2) return {};
  const int bits = order - 2;
  std::vector<uint32_t> t;
  // Order 4 gives 0, 4, 2, 6 and then a closing 0.
  for (uint32_t i = 0; i < (1u << bits); ++i) t.push_back(2 * reverseBits(i, bits));
  t.push_back(0);
  return t;
}

std::vector<uint32_t> bitRevSwap(int order) {
  if (order < 2) return {};
  const int bits = order - 2;
  const uint32_t m = 1u << bits;
  std::vector<uint32_t> pairs, self;
  // Index 0 is left out because it maps to itself and its entry would look like the terminator.
  for (uint32_t i = 1; i < m; ++i) {
    const uint32_t j = reverseBits(i, bits);
    // Keeping just j > i lists a swap once. Order 5 yields the pairs 4,16 and 12,24, a 0, the
    // fixed points downward 28, 20, 8, and a final 0.
    if (j > i) {
      pairs.push_back(4 * i);
      pairs.push_back(4 * j);
    } else if (j == i) {
      self.push_back(4 * i);
    }
  }
  std::vector<uint32_t> t(pairs);
  t.push_back(0);
  for (auto it = self.rbegin(); it != self.rend(); ++it) t.push_back(*it);
  t.push_back(0);
  return t;
}

std::vector<uint32_t> bitRevLarge(int order, int h) {
  // order must be at least 2h. For order 10 and h = 4 the first part is 0, 32, 16, 48, followed by
  // the swap list of order 8.
  const int bits = order - 2 * h;
  std::vector<uint32_t> t;
  for (uint32_t b = 0; b < (1u << bits); ++b) t.push_back(reverseBits(b, bits) << h);
  const std::vector<uint32_t> swap = bitRevSwap(2 * h);
  t.insert(t.end(), swap.begin(), swap.end());
  return t;
}

std::vector<Cf> smallKernel(int order, Storage storage, Direction dir, bool scaled, float scale,
                            const std::vector<Cf>& x) {
  const bool split = storage == Storage::kSplit;
  const size_t n = static_cast<size_t>(1) << order;
  std::vector<Cf> y(n);
  // Whether the scale falls on the results or inside the butterflies.
  bool scaleResults = scaled;
  switch (order) {
    case 0:
      y[0] = x[0];
      break;
    case 1:
      y[0] = add(x[0], x[1]);
      y[1] = sub(x[0], x[1]);
      break;
    case 2:
      butterfly4(dir, x.data(), y.data(), scaled && split, scale);
      // For 4 points the split form scales inside the butterfly and the interleaved form scales
      // the results; the 16-point case below does the opposite.
      scaleResults = scaled && !split;
      break;
    case 3:
      eightRule(dir, x.data(), y.data());
      break;
    case 4: {
      Cf Y[4][4];
      for (int j = 0; j < 4; ++j) {
        const Cf h[4] = {x[j], x[j + 4], x[j + 8], x[j + 12]};
        butterfly4(dir, h, Y[j], false, 1.0f);
      }
      // Row and column 0 have the factor 1 and skip the multiplication. The angle 2 pi jk/16 is
      // 2jk sixteenths of pi, hence the doubled argument.
      for (int j = 1; j < 4; ++j) {
        for (int k = 1; k < 4; ++k) Y[j][k] = twiddle(dir, Y[j][k], cos16(2 * j * k), sin16(2 * j * k));
      }
      for (int k = 0; k < 4; ++k) {
        const Cf h[4] = {Y[0][k], Y[1][k], Y[2][k], Y[3][k]};
        Cf o[4];
        butterfly4(dir, h, o, scaled && !split, scale);
        for (int m = 0; m < 4; ++m) y[k + 4 * m] = o[m];
      }
      scaleResults = scaled && split;
      break;
    }
    case 5: {
      Cf Y[8][4];
      for (int j = 0; j < 8; ++j) {
        const Cf h[4] = {x[j], x[j + 8], x[j + 16], x[j + 24]};
        butterfly4(dir, h, Y[j], false, 1.0f);
      }
      for (int j = 1; j < 8; ++j) {
        // With 32 points the angle 2 pi jk/32 is jk sixteenths of pi, so nothing is doubled here.
        for (int k = 1; k < 4; ++k) Y[j][k] = twiddle(dir, Y[j][k], cos16(j * k), sin16(j * k));
      }
      for (int k = 0; k < 4; ++k) {
        Cf z[8], o[8];
        for (int j = 0; j < 8; ++j) z[j] = Y[j][k];
        if (split) {
          eightRule(dir, z, o);
        } else {
          eightRuleFactored(dir, z, o);
        }
        for (int m = 0; m < 8; ++m) y[k + 4 * m] = o[m];
      }
      break;
    }
    default:
      return {};
  }
  if (scaleResults) {
    for (Cf& v : y) v = scl(v, scale);
  }
  return y;
}

std::vector<Cf> radix4Kernel(Direction dir, const std::vector<Cf>& x, const float* twiddles) {
  const size_t len = x.size();
  if (len == 8) {
    // One unit in the last place above the constant in eightRule; using that one here would change
    // low bits.
    const float c = fromBits(0x3F3504F4);
    const float wr[4] = {1.0f, c, 0.0f, -c};
    const float wi[4] = {0.0f, -c, -1.0f, -c};
    const Cf ev[4] = {x[0], x[2], x[4], x[6]};
    const Cf od[4] = {x[1], x[3], x[5], x[7]};
    Cf e[4], o[4];
    butterfly4(dir, ev, e, false, 1.0f);
    butterfly4(dir, od, o, false, 1.0f);
    std::vector<Cf> y(8);
    for (int k = 0; k < 4; ++k) {
      const Cf p = product(dir, o[k], wr[k], wi[k]);
      y[k] = add(e[k], p);
      y[k + 4] = sub(e[k], p);
    }
    return y;
  }
  int n = 0;
  while ((static_cast<size_t>(1) << n) < len) ++n;
  const size_t quarter = len / 4;
  std::vector<Cf> w(len);
  for (size_t b = 0; b < quarter; ++b) {
    const Cf y0 = x[b], y1 = x[b + quarter], y2 = x[b + 2 * quarter], y3 = x[b + 3 * quarter];
    const Cf s = add(y0, y2), d = sub(y0, y2), t = add(y1, y3), u = sub(y1, y3);
    // Combines the first radix-4 stage with the reordering. For 16 points, b = 1 reads inputs 1,
    // 5, 9, 13 and lands in run 2, elements 8 to 11.
    const size_t run = reverseBits(static_cast<uint32_t>(b), n - 2);
    w[4 * run] = add(s, t);
    w[4 * run + 2] = sub(s, t);
    if (dir == Direction::kForward) {
      w[4 * run + 1] = {d.re + u.im, d.im - u.re};
      w[4 * run + 3] = {d.re - u.im, d.im + u.re};
    } else {
      w[4 * run + 1] = {d.re - u.im, d.im + u.re};
      w[4 * run + 3] = {d.re + u.im, d.im - u.re};
    }
  }
  // One radix-4 block of length L at element offset base, section rec0.
  auto radix4Block = [&](std::vector<Cf>& data, size_t base, size_t blockLen, const float* section) {
    const size_t S = blockLen / 4;
    for (size_t k = 0; k < S; ++k) {
      const float* rec = section + (k / 4) * 24;
      const size_t l = k % 4;
      const Cf q0 = data[base + k], q1 = data[base + S + k], q2 = data[base + 2 * S + k], q3 = data[base + 3 * S + k];
      // Because the runs are bit-reversed, the second quarter holds the inputs of residue 2 and
      // the third those of residue 1. So q1 takes w^2 and q2 takes w.
      const Cf r1 = product(dir, q1, rec[8 + l], rec[12 + l]);
      const Cf r2 = product(dir, q2, rec[l], rec[4 + l]);
      const Cf r3 = product(dir, q3, rec[16 + l], rec[20 + l]);
      const Cf T0 = add(q0, r1), T1 = sub(q0, r1), T2 = add(r2, r3), T3 = sub(r2, r3);
      data[base + k] = add(T0, T2);
      data[base + 2 * S + k] = sub(T0, T2);
      if (dir == Direction::kForward) {
        data[base + S + k] = {T1.re + T3.im, T1.im - T3.re};
        data[base + 3 * S + k] = {T1.re - T3.im, T1.im + T3.re};
      } else {
        data[base + S + k] = {T1.re - T3.im, T1.im + T3.re};
        data[base + 3 * S + k] = {T1.re + T3.im, T1.im - T3.re};
      }
    }
  };
  const float* section = twiddles;
  size_t blockLen = 16;
  for (; blockLen < len; blockLen *= 4) {
    for (size_t base = 0; base < len; base += blockLen) radix4Block(w, base, blockLen, section);
    // A stage has blockLen / 16 records, shared by its blocks, so the step is 24 floats after
    // length 16 and 96 after length 64.
    section += blockLen / 16 * 24;
  }
  // Equality means len is a power of 4 and this is the last stage. Otherwise two half-length
  // transforms remain, and section already points at the radix-2 records: 32 points run the
  // length-16 stage on two blocks, then merge the halves of 16.
  if (blockLen == len) {
    radix4Block(w, 0, len, section);
    return w;
  }
  std::vector<Cf> y(len);
  const size_t half = len / 2;
  for (size_t k = 0; k < half; ++k) {
    const float* rec = section + (k / 4) * 8;
    const Cf p = product(dir, w[k + half], rec[k % 4], rec[4 + k % 4]);
    y[k] = add(w[k], p);
    y[k + half] = sub(w[k], p);
  }
  return y;
}

}  // namespace fftmodel
