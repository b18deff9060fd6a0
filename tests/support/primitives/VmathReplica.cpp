/*
 * Computes one sine or cosine element in plain double steps. element sorts out NaN, infinity and
 * zero by their bits, sends magnitudes below 2^17 straight to mainPath, and passes larger ones
 * through replicaReduce first, whose quadrant, head and tail mainPath then takes. Both stages read
 * tables that are built once, on first use. The order and grouping of the operations decide the
 * last bit of the result, so expressions must not be rearranged or contracted.
 */
#include "tests/support/primitives/VmathReplica.h"

#include <cmath>
#include <cstring>

#include "tests/support/primitives/VmathReference.h"

namespace nrxtest {

namespace {

double d(uint64_t u) { return doubleFromBits(u); }

// The tables, from their rules, once.
struct Tables {
  double row[64][4];
  // The largest finite double has e = 2046, which gives k = 39 in replicaReduce and 47 as the
  // highest index read.
  double piece[50];
  Tables() {
    for (int j = 0; j < 64; ++j) {
      const GenericRowRule r = genericValueRowRule(j);
      row[j][0] = r.t0;
      row[j][1] = r.t1;
      row[j][2] = r.t2;
      row[j][3] = r.t3;
    }
    for (int i = 0; i < 50; ++i) piece[i] = fourOverPiPieceRule(i);
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

double withLowBitsCleared(double v, int count) {
  return doubleFromBits(doubleBits(v) & ~((uint64_t{1} << count) - 1));
}

// The quadrant from the integer part in units of pi/4, an odd one counting
// as the next even one, with the sign of x.
int quadrant(bool negative, uint32_t integerPart) {
  // integerPart 5 gives quarter 3, hence quadrant 3 for positive x and -3 & 3 = 1 for negative x.
  const uint32_t quarter = (integerPart + 1u) >> 1;
  return static_cast<int>((negative ? 0u - quarter : quarter) & 3u);
}

// The Cody-Waite result: the sign back, then head and tail.
ReplicaReduction finish(bool negative, double hi, double lo, uint32_t integerPart) {
  const double sigma = negative ? -1.0 : 1.0;
  ReplicaReduction r;
  r.q = quadrant(negative, integerPart);
  // The sign goes on before the addition, so a directed rounding mode acts on the signed sum.
  const double H = sigma * hi;
  const double L = sigma * lo;
  r.head = H + L;
  // Recovers what rounding H + L lost; this relies on |H| being at least |L|.
  r.tail = L + (H - r.head);
  return r;
}

}  // namespace

ReplicaReduction replicaReduce(double x) {
  const bool negative = std::signbit(x);
  const double ax = std::fabs(x);
  const int e = static_cast<int>((doubleBits(x) >> 52) & 0x7FF);

  if (e < 1053) {
    const double t = d(0x3FF45F306DC9C883) * ax;
    // Here ax is below 2^30, so it is under 1.38e9 in units of pi/4 and fits an int32_t.
    const uint32_t m = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(t)));
    // An odd m moves up to the next even number, in step with quadrant(): m = 5 gives n = 6 and a
    // remainder between -pi/4 and 0.
    const double n = static_cast<double>(m + (m & 1u));
    double hi;
    double lo;
    if (e < 1046) {
      const double a1 = d(0x3FE921FB54000000), a2 = d(0x3E010B4612000000);
      const double a3 = d(0xBC2676733C000000), a4 = d(0x3A61701B839A2520);
      // The first three constants end in at least 25 zero bits and n is even and below 2^24, so
      // their products with n are exact. Only the subtractions round, and err2 and err3 catch
      // that.
      const double r1 = ax - a1 * n;
      const double r2 = r1 - a2 * n;
      const double err2 = (r1 - r2) - a2 * n;
      const double r3 = r2 - a3 * n;
      const double err3 = (r2 - r3) - a3 * n;
      hi = r3;
      lo = (err2 + err3) - n * a4;
    } else {
      // n can now take 31 bits, so the constants are shorter and there are five of them. The
      // errors gathered so far are folded into r4 before the fourth subtraction.
      const double b[5] = {d(0x3FE921FA00000000), d(0x3EA5444300000000), d(0xBD373DCA00000000),
                           d(0xBBF3B39A00000000), d(0x3A845C06E0E68948)};
      const double r1 = ax - b[0] * n;
      const double r2 = r1 - b[1] * n;
      const double err2 = (r1 - r2) - b[1] * n;
      const double r3 = r2 - b[2] * n;
      const double err3 = (r2 - r3) - b[2] * n;
      const double sum23 = err2 + err3;
      const double r4 = r3 + sum23;
      const double err4 = (r3 - r4) + sum23;
      hi = r4 - b[3] * n;
      const double err5 = (r4 - hi) - b[3] * n;
      lo = (err4 + err5) - n * b[4];
    }
    return finish(negative, hi, lo, m);
  }

  // Payne-Hanek with the window of pieces that matters for this exponent.
  const double* T = tables().piece;
  const double xs = std::ldexp(ax, -200);
  // xh keeps at most 26 significant bits and xl at most 27. Each piece has 25, so the products X
  // and Y fit a double exactly.
  const double xh = withLowBitsCleared(xs, 27);
  const double xl = xs - xh;
  // The pieces before k are skipped because their products with xs are multiples of 16 in units of
  // pi/4, two whole turns, which change neither quadrant nor remainder.
  const int k = (e - 1053) / 25;
  // Falls from 37 to 13 as e moves through the 25 exponents that share one k. For e = 1100, k is 1
  // and width 15.
  const int width = 38 - (e - 1052 - 25 * k);
  double X[9];
  double Y[9];
  for (int i = 0; i <= 8; ++i) {
    X[i] = xh * T[k + i];
    Y[i] = T[k + i] * xl;
  }

  const double s1 = Y[0] + X[1];
  double E = (Y[0] - s1) + X[1];
  // Taking the leading bits off early leaves room in s2 for the fraction. From here on E collects
  // the rounding error of each addition.
  const double s2 = s1 - withLowBitsCleared(s1 + E, width);
  const double s3 = s2 + Y[1];
  E = ((s2 - s3) + Y[1]) + E;
  const double s4 = s3 + X[2];
  E = ((s3 - s4) + X[2]) + E;
  const double v = ((s4 + E) + Y[2]) + X[3];
  const double whole = std::floor(v);
  // Only the low three bits matter to quadrant(), so cutting the 64-bit integer to 32 bits loses
  // nothing.
  const uint32_t integerPart = static_cast<uint32_t>(static_cast<int64_t>(whole));

  const double g0 = s4 - whole;
  double g = g0 + E;
  E = (g0 - g) + E;
  // With an odd integer part the remainder is measured from the next even one: 5.3 leaves -0.7 and
  // quadrant 3.
  g = g + ((integerPart & 1u) != 0 ? -1.0 : 0.0);
  const double terms[8] = {Y[2], X[3], Y[3], X[4], Y[4], X[5], Y[5] + X[6], Y[6] + X[7]};
  for (double term : terms) {
    const double next = g + term;
    E = ((g - next) + term) + E;
    g = next;
  }
  const double t8 = Y[7] + X[8];
  const double G = g + t8;
  const double P = G * d(0x4198000000000000);
  // Adding and subtracting the far larger P leaves only the leading bits of G in Gh, which makes
  // z1 * Gh exact. Gl takes the part cut off, together with t8 and E.
  const double Gh = (G + P) - P;
  const double Gl = ((g - Gh) + t8) + E;

  const double z1 = d(0x3FE921FB40000000);
  const double z2 = d(0x3E64442D18469899);
  const double rl = Gl * z1 + (Gl + Gh) * z2;
  const double rh = z1 * Gh;
  const double R = rh + rl;
  // The head/tail split of the Payne-Hanek path: R and its rounding error.
  ReplicaReduction r;
  const double sigma = negative ? -1.0 : 1.0;
  // Unlike finish, this path applies the sign after the rounding of R.
  r.head = sigma * R;
  r.tail = sigma * ((rh - R) + rl);
  r.q = quadrant(negative, integerPart);
  return r;
}

namespace {

float mainPath(double r, double rlo, int q, bool cosine) {
  const double H = d(0x4338000000000000);
  const double t = d(0x40245F306DC9C883) * r + H;
  const double N = t - H;
  // Adding H rounds to an integer and leaves it in the low bits of t, in two's complement, so
  // negative values index correctly too.
  const uint32_t n = static_cast<uint32_t>(doubleBits(t));
  // Rows are pi/32 apart, so 16 of them make a quarter turn; the cosine is the sine one quarter
  // further on. With n = 2 and q = 3 the cosine index is 66 & 63 = 2.
  const double* row = tables().row[(n + 16u * static_cast<uint32_t>(q) + (cosine ? 16u : 0u)) & 63u];

  const double p1 = d(0x3FB921FB54400000), p2 = d(0x3D90B4611A600000), p3 = d(0x3B63198A2E037073);
  const double y1 = r - p1 * N;
  const double y = y1 - p2 * N;
  const double c = (((y1 - y) - p2 * N) - N * p3) + rlo;
  const double u = y * y;

  const double A3 = d(0xBFC5555555555555), A5 = d(0x3F81111111111111);
  const double A7 = d(0xBF2A01A01A01A01A), A9 = d(0x3EC71DE3A556C734);
  const double B2 = d(0xBFE0000000000000), B4 = d(0x3FA5555555555555);
  const double B6 = d(0xBF56C16C16C16C17), B8 = d(0x3EFA01A01A01A01A);
  // sinPoly stands for sin y - y and cosPoly for cos y - 1; the leading terms are added separately
  // below to keep their precision.
  const double sinPoly = ((((A9 * u + A7) * u + A5) * u + A3) * u) * y;
  const double cosPoly = u * ((((B8 * u + B6) * u + B4) * u) + B2);

  const double t0 = row[0], t1 = row[1], t2 = row[2], t3 = row[3];
  const double cj = t0 + t3;
  // t3 is a signed power of two or a zero, so t3 * y is exact and err1 holds the rounding error of
  // this sum alone.
  const double h1 = t3 * y + t1;
  const double h = h1 + t0 * y;
  const double err1 = (t1 - h1) + t3 * y;
  const double err2 = t0 * y + (h1 - h);
  // (cj - y * t1) is the slope near the reduced point; it carries the reduction's leftover c into
  // the result.
  const double tail = (sinPoly * cj + cosPoly * t1) + ((cj - y * t1) * c + t2);
  return static_cast<float>(h + ((err1 + tail) + err2));
}

float element(float x, bool cosine) {
  const uint32_t u = floatBits(x);
  const uint32_t mag = u & 0x7FFFFFFFu;
  if (mag > 0x7F800000u) return floatFromBits(u | 0x00400000u);  // NaN made quiet
  if (mag == 0x7F800000u) return floatFromBits(0xFFC00000u);     // the default NaN
  // Returning x itself keeps the sign of a zero sine.
  if (mag == 0) return cosine ? 1.0f : x;
  if (mag < 0x48000000u) return mainPath(x, 0.0, 0, cosine);
  const ReplicaReduction red = replicaReduce(x);
  return mainPath(red.head, red.tail, red.q, cosine);
}

}  // namespace

float replicaSin(float x) { return element(x, false); }
float replicaCos(float x) { return element(x, true); }

}  // namespace nrxtest
