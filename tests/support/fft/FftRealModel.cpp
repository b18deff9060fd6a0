// The model of the real transforms: the small real kernels written out
// from their formulas with named scalars, the recombination one k at a
// time with its twiddle located by k, and the public transforms composed
// from those and the complex kernels' model.
#include <cstring>

#include "tests/support/fft/FftModel.h"

namespace fftmodel {

namespace {

// The constants by their bits.
const float kR = fromBits(0x3F3504F3u);
// kC1 and kS1 weight the odd inputs of the 16-point odd bins; both directions use them.
const float kC1 = fromBits(0x3F6C835Eu);
const float kS1 = fromBits(0x3EC3EF15u);
// The bits of kR with the exponent one higher, so exactly twice kR. The inverse uses it to fold
// the doubling of mirrored bins into the rotation.
const float kQ2 = fromBits(0x3FB504F3u);

// First-level values are multiplied by s in the scaled members.
struct Level {
  bool scaled;
  float s;
  // Applied to first-level sums and differences, not to outputs, so the later additions round
  // already scaled values.
  float operator()(float v) const { return scaled ? v * s : v; }
};

float dbl(float v) { return v + v; }

std::vector<float> forwardSmall(int order, const Level& L, const std::vector<float>& x) {
  const size_t n = static_cast<size_t>(1) << order;
  std::vector<float> y(n);
  if (n == 1) {
    if (L.scaled) {
      y[0] = x[0] * L.s;
    } else {
      // Without scaling the single value is copied as raw bits, with no arithmetic on it.
      std::memcpy(&y[0], &x[0], sizeof(float));
    }
    return y;
  }
  if (n == 2) {
    y[0] = L(x[0] + x[1]);
    y[1] = L(x[0] - x[1]);
    return y;
  }
  if (n == 4) {
    // Perm order: X(0), X(n/2), then the real and imaginary parts of bin 1. d is x[3] - x[1]
    // because forward multiplies x[1] - x[3] by -i.
    const float a = L(x[0] + x[2]), c = L(x[0] - x[2]), b = L(x[3] + x[1]), d = L(x[3] - x[1]);
    y = {a + b, a - b, c, d};
    return y;
  }
  // Sums a lead to the even bins, differences b to the odd ones.
  std::vector<float> a(n / 2), b(n / 2);
  for (size_t i = 0; i < n / 2; ++i) {
    a[i] = L(x[i] + x[i + n / 2]);
    b[i] = L(x[i] - x[i + n / 2]);
  }
  auto put = [&](size_t k, float re, float im) {
    y[2 * k] = re;
    y[2 * k + 1] = im;
  };
  if (n == 8) {
    y[0] = (a[0] + a[2]) + (a[1] + a[3]);
    y[1] = (a[0] + a[2]) - (a[1] + a[3]);
    // Subtracting from 0.0f yields +0 for a zero difference, where a unary minus would yield -0.
    put(2, a[0] - a[2], 0.0f - (a[1] - a[3]));
    const float p = kR * (b[1] - b[3]);
    const float q = (-kR) * (b[1] + b[3]);
    put(1, b[0] + p, q - b[2]);
    put(3, b[0] - p, b[2] + q);
    return y;
  }
  // 16 points: even bins from the sums, odd bins from the differences.
  float A[4], B[4];
  for (int i = 0; i < 4; ++i) {
    A[i] = a[i] + a[i + 4];
    B[i] = a[i] - a[i + 4];
  }
  y[0] = (A[0] + A[2]) + (A[1] + A[3]);
  y[1] = (A[0] + A[2]) - (A[1] + A[3]);
  put(4, A[0] - A[2], A[3] - A[1]);
  // Here the two products are rounded before they are added, while e and f below add first and
  // multiply once. The results can differ in the last bit, so keep both forms.
  const float g = kR * B[1] + (-kR) * B[3];
  const float h = (-kR) * B[3] - kR * B[1];
  put(2, g + B[0], h - B[2]);
  put(6, B[0] - g, h + B[2]);
  const float e = kR * (b[2] - b[6]);
  const float f = kR * (b[2] + b[6]);
  // u1 + u3 and v1 + v3 serve bins 1 and 7, their differences bins 3 and 5; which bin of a pair is
  // meant shows in the signs alone.
  const float u1 = kC1 * b[1] - kS1 * b[5];
  const float u3 = kS1 * b[3] - kC1 * b[7];
  const float v1 = kS1 * b[1] + kC1 * b[5];
  const float v3 = kC1 * b[3] + kS1 * b[7];
  put(1, (b[0] + e) + (u1 + u3), -((b[4] + f) + (v1 + v3)));
  put(7, (b[0] + e) - (u1 + u3), (b[4] + f) - (v1 + v3));
  put(3, (b[0] - e) - (v3 - v1), (u3 - u1) - (f - b[4]));
  put(5, (b[0] - e) + (v3 - v1), (u3 - u1) + (f - b[4]));
  return y;
}

std::vector<float> inverseSmall(int order, const Level& L, const std::vector<float>& p) {
  const size_t n = static_cast<size_t>(1) << order;
  // For one and two points the inverse is the same sum and difference as the forward transform.
  if (n <= 2) return forwardSmall(order, L, p);
  std::vector<float> x(n);
  // Reads a real part from Perm, where bin n/2 sits in slot 1. I() below is valid just for bins 1
  // to n/2 - 1, since those two end bins have no stored imaginary part.
  auto R = [&](size_t k) { return k == 0 ? p[0] : k == n / 2 ? p[1] : p[2 * k]; };
  auto I = [&](size_t k) { return p[2 * k + 1]; };
  if (n == 4) {
    // Bin 1 is doubled because its conjugate, bin 3, is not stored but contributes the same amount
    // to the real output.
    const float u = L(R(0) + R(2)), v = L(R(0) - R(2)), w = L(dbl(R(1))), wi = L(dbl(I(1)));
    x = {u + w, v - wi, u - w, v + wi};
    return x;
  }
  if (n == 8) {
    const float u = L(R(0) + R(4)), v = L(R(0) - R(4)), w = L(dbl(R(2))), wi = L(dbl(I(2)));
    const float sr = L(R(1) + R(3)), dr = L(R(1) - R(3)), si = L(I(1) + I(3)), di = L(I(1) - I(3));
    const float e0 = u + w, e2 = u - w, e1 = v - wi, e3 = v + wi;
    const float S = dbl(sr), D = dbl(di);
    const float P = kQ2 * (dr - si), Q = (-kQ2) * (dr + si);
    x = {e0 + S, e1 + P, e2 - D, e3 + Q, e0 - S, e1 - P, e2 + D, e3 - Q};
    return x;
  }
  const float u = L(R(0) + R(8)), v = L(R(0) - R(8)), w = L(dbl(R(4))), wp = L(dbl(I(4)));
  // Bins k and 8 - k are merged first, and those sums and differences are what the scale is
  // applied to. The remaining lines build outputs i and i + 8 as an even part plus and minus an
  // odd part.
  const float SR2 = L(R(2) + R(6)), DR2 = L(R(2) - R(6)), SI2 = L(I(2) + I(6)), DI2 = L(I(2) - I(6));
  const float SR1 = L(R(1) + R(7)), DR1 = L(R(1) - R(7)), SI1 = L(I(1) + I(7)), DI1 = L(I(1) - I(7));
  const float SR5 = L(R(5) + R(3)), DR5 = L(R(5) - R(3)), SI5 = L(I(5) + I(3)), DI5 = L(I(5) - I(3));
  auto pair = [&](size_t i, float E, float O) {
    x[i] = E + O;
    x[i + 8] = E - O;
  };
  pair(0, (u + w) + dbl(SR2), dbl(SR1 + SR5));
  {
    const float E = (u + w) - dbl(SR2), t = dbl(DI1 + DI5);
    x[4] = E - t;
    x[12] = E + t;
  }
  pair(2, (u - w) - dbl(DI2), dbl(kR * ((SR1 - SR5) - (DI1 - DI5))));
  {
    const float E = (u - w) + dbl(DI2), t = dbl(kR * ((SR1 - SR5) + (DI1 - DI5)));
    x[6] = E - t;
    x[14] = E + t;
  }
  pair(1, (v - wp) + kQ2 * (DR2 - SI2), dbl(kC1 * (DR1 - SI5) + (-kS1) * (SI1 + DR5)));
  {
    const float E = (v - wp) - kQ2 * (DR2 - SI2);
    const float T = kC1 * (SI1 + DR5) - (-kS1) * (DR1 - SI5);
    x[5] = E - dbl(T);
    x[13] = E + dbl(T);
  }
  pair(3, (v + wp) + (-kQ2) * (DR2 + SI2), dbl(kS1 * (DR1 + SI5) + (-kC1) * (SI1 - DR5)));
  {
    const float E = (v + wp) - (-kQ2) * (DR2 + SI2);
    const float T = kS1 * (SI1 - DR5) - (-kC1) * (DR1 + SI5);
    x[7] = E - dbl(T);
    x[15] = E + dbl(T);
  }
  return x;
}

// Counted in complex points, so it corresponds to real order 20, where recombination() switches to
// the two-part table. The two limits must change together.
constexpr size_t kLarge = static_cast<size_t>(1) << 19;

// Position of the entry of k among pairs stored larger k first.
size_t pairPosition(size_t k) { return k % 2 == 1 ? k : k - 2; }

// The twiddle of k: the table entry, or from 2^19 values c(j) f(m) with
// k = 1024 j + m, m = 1..1024.
Cf twiddleOf(size_t n, size_t k, const float* t) {
  // k must be at least 1: pairPosition(0) would wrap around. Positions run 1, 0, 3, 2 for k = 1,
  // 2, 3, 4.
  if (n < kLarge) {
    const size_t p = pairPosition(k);
    return {t[2 * p], t[2 * p + 1]};
  }
  // Subtracting 1 first keeps m in 1..1024: k = 1024 gives j = 0, m = 1024, and k = 1025 gives j =
  // 1, m = 1.
  const size_t j = (k - 1) / 1024, m = k - 1024 * j;
  const size_t p = pairPosition(m);
  const Cf f{t[2 * p], t[2 * p + 1]};
  // The coarse entries follow the 1024 fine pairs, hence the offset of 2048 floats.
  const Cf c{t[2 * 1024 + 2 * j], t[2 * 1024 + 2 * j + 1]};
  return {c.re * f.re - c.im * f.im, c.re * f.im + c.im * f.re};
}

std::vector<Cf> asComplex(const std::vector<float>& v, size_t n) {
  std::vector<Cf> z(n);
  // Takes the first 2n floats as re, im pairs; v must hold at least that many.
  std::memcpy(z.data(), v.data(), n * sizeof(Cf));
  return z;
}
std::vector<float> asFloats(const std::vector<Cf>& z) {
  std::vector<float> v(2 * z.size());
  std::memcpy(v.data(), z.data(), v.size() * sizeof(float));
  return v;
}

// Pack or CCS to Perm (N floats).
std::vector<float> toPerm(RealLayout layout, const std::vector<float>& x, size_t n) {
  std::vector<float> p(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(n));
  if (layout == RealLayout::kPack && n >= 2) {
    // Pack keeps X(n/2) last. For n = 8 the result is x[0], x[7], then x[1] to x[6].
    p[1] = x[n - 1];
    for (size_t i = 1; i + 1 < n; ++i) p[i + 1] = x[i];
  } else if (layout == RealLayout::kCcs && n >= 2) {
    // CCS keeps X(n/2) at index n, so x needs more than n floats here; it replaces the zero
    // imaginary part of bin 0.
    p[1] = x[n];
  }
  return p;
}

std::vector<Cf> complexKernel(int order, Direction dir, bool scaled, float scale, const std::vector<Cf>& z,
                              const float* sine, int sineOrder) {
  if (order <= 5) return smallKernel(order, Storage::kInterleaved, dir, scaled, scale, z);
  // The temporary table lives until the end of this statement, long enough for the call.
  std::vector<Cf> y = radix4Kernel(dir, z, radix4Twiddles(order, sine, sineOrder).data());
  if (scaled) {
    for (Cf& v : y) v = {v.re * scale, v.im * scale};
  }
  return y;
}

}  // namespace

std::vector<float> smallRealKernel(int order, Direction dir, bool scaled, float scale, const std::vector<float>& x) {
  const Level L{scaled, scale};
  return dir == Direction::kForward ? forwardSmall(order, L, x) : inverseSmall(order, L, x);
}

void realRecombine(std::vector<Cf>* z, const float* twiddles) {
  std::vector<Cf>& v = *z;
  const size_t n = v.size();
  for (size_t k = 1; k <= n / 2; ++k) {
    // Both values are copied before either slot is written. At k = n/2 they are the same element,
    // and the second store is the one that stays.
    const Cf A = v[k], B = v[n - k];
    const Cf w = twiddleOf(n, k, twiddles);
    // The smaller tables are halved and include the 1 - sin term, so T is added straight to the
    // conjugate of B. The two-part table is plain, so the other branch halves the data instead.
    if (n < kLarge) {
      const Cf D{A.re - B.re, A.im + B.im};
      const Cf T{w.im * D.re + w.re * D.im, w.im * D.im - w.re * D.re};
      v[k] = {B.re + T.re, -B.im + T.im};
      v[n - k] = {A.re - T.re, -A.im + T.im};
    } else {
      const Cf a{0.5f * A.re, 0.5f * A.im}, b{0.5f * B.re, 0.5f * B.im};
      const Cf d{a.re - b.re, a.im + b.im}, s{a.re + b.re, a.im - b.im};
      const Cf T{w.im * d.re + w.re * d.im, w.im * d.im - w.re * d.re};
      v[k] = {s.re + T.re, s.im + T.im};
      v[n - k] = {s.re - T.re, -s.im + T.im};
    }
  }
}

std::vector<Cf> ccsRecombine(const std::vector<Cf>& src, std::vector<Cf> dst, const float* twiddles) {
  const size_t n = src.size();
  for (size_t k = 1; k <= n / 2; ++k) {
    const Cf A = src[k], B = src[n - k];
    const Cf w = twiddleOf(n, k, twiddles);
    const Cf S{A.re + B.re, A.im - B.im}, D{A.re - B.re, A.im + B.im};
    // Compared with the forward step the sign of w.re is flipped, which conjugates the twiddle.
    // Nothing is halved, hence the factor 2 in the result.
    const Cf T{w.im * D.re - w.re * D.im, w.im * D.im + w.re * D.re};
    dst[k] = {S.re + T.re, S.im + T.im};
    dst[n - k] = {S.re - T.re, -S.im + T.im};
  }
  return dst;
}

std::vector<float> realTransform(int order, RealLayout layout, Direction dir, bool scaled, float scale,
                                 const std::vector<float>& x, const float* sine, int sineOrder) {
  const size_t n = static_cast<size_t>(1) << order;
  if (dir == Direction::kForward) {
    std::vector<float> y;
    if (order <= 4) {
      y = smallRealKernel(order, dir, scaled, scale, x);
    } else {
      std::vector<Cf> z = complexKernel(order - 1, dir, scaled, scale, asComplex(x, n / 2), sine, sineOrder);
      const float a = z[0].re, b = z[0].im;
      // X(0) and X(N/2) are both real and share element 0, which already is their Perm place;
      // realRecombine starts at k = 1 and leaves them alone.
      z[0] = {a + b, a - b};
      realRecombine(&z, realRecombination(order, sine, sineOrder).data());
      y = asFloats(z);
    }
    // With two points Pack and Perm coincide, so there is nothing to move.
    if (layout == RealLayout::kPack && n >= 4) {
      const float t = y[1];
      y.erase(y.begin() + 1);
      y.push_back(t);
    } else if (layout == RealLayout::kCcs) {
      const float last = y.size() > 1 ? y[1] : 0.0f;
      // X(N/2) moves to the end with a zero imaginary part. A single point has no such bin and
      // becomes the value followed by 0; the append must precede the write to y[1], which would
      // otherwise be out of range.
      if (n >= 2) {
        y.push_back(last);
        y.push_back(0.0f);
      } else {
        y.push_back(0.0f);
      }
      y[1] = 0.0f;
    }
    return y;
  }
  const std::vector<float> perm = toPerm(layout, x, n);
  if (order <= 4) return smallRealKernel(order, dir, scaled, scale, perm);
  std::vector<Cf> z(n / 2, Cf{0.0f, 0.0f});
  const float a = perm[0], b = perm[1];
  // This is 2 Z(0), matching the doubled values ccsRecombine fills in at 1 to N/2 - 1, so the
  // half-length inverse yields the unnormalized result of N points.
  z[0] = {a + b, a - b};
  // Perm and CCS hold X(1..N/2-1) at the same floats; Pack was moved there.
  z = ccsRecombine(asComplex(perm, n / 2), z, ccsRecombination(order, sine, sineOrder).data());
  return asFloats(complexKernel(order - 1, dir, scaled, scale, z, sine, sineOrder));
}

}  // namespace fftmodel
