// Reduction of a large double modulo pi/2, for the generic sine and cosine
// kernels. Plain SSE2 double arithmetic, one operation at a time in a fixed
// order, so the head, the tail and the quadrant are the same bits on every
// build; it runs under whatever MXCSR the caller left and never touches it.
#include <cstdint>

#include "primitives/vmath/VmathKernels.h"
#include "primitives/vmath/VmathTableData.h"

namespace {

using nrx::vmath::bits;

constexpr double kF = bits(0x3FF45F306DC9C883);  // 4/pi
// pi/4 in four parts; the first three are short, so their products with the
// even multiplier n are exact.
constexpr double kA1 = bits(0x3FE921FB54000000);
constexpr double kA2 = bits(0x3E010B4612000000);
constexpr double kA3 = bits(0xBC2676733C000000);
constexpr double kA4 = bits(0x3A61701B839A2520);
// pi/4 in five shorter parts, for multipliers up to 2^31.
constexpr double kB1 = bits(0x3FE921FA00000000);
constexpr double kB2 = bits(0x3EA5444300000000);
constexpr double kB3 = bits(0xBD373DCA00000000);
constexpr double kB4 = bits(0xBBF3B39A00000000);
constexpr double kB5 = bits(0x3A845C06E0E68948);
// pi/4 as a 23-bit head and its rest, for the product with the fraction.
constexpr double kZ1 = bits(0x3FE921FB40000000);
constexpr double kZ2 = bits(0x3E64442D18469899);
constexpr double kSplitter = bits(0x4198000000000000);  // 1.5 * 2^26

constexpr double kSignFactor[2] = {1.0, -1.0};
constexpr double kParityCorrection[2] = {0.0, -1.0};

constexpr uint32_t kExponentFour = 1046;  // 2^23
constexpr uint32_t kExponentLarge = 1053;  // 2^30

using nrx::vmath::patternOf;

double clearLowBits(double d, uint32_t count) { return bits(patternOf(d) & (~uint64_t{0} << count)); }

// g += t with the rounding error of the sum collected in err.
void addTerm(double& g, double& err, double t) {
  const double sum = g + t;
  err = ((g - sum) + t) + err;
  g = sum;
}

// Cody-Waite, |x| < 2^30: q and the signed remainder of |x| - n*pi/4.
int codyWaite(double ax, uint32_t e, uint32_t s, double* pRem) {
  const double t = kF * ax;
  const int32_t m = static_cast<int32_t>(t);  // t >= 2^17 > 0: truncation is floor
  const double n = static_cast<double>(m + (m & 1));
  double hi;
  double lo;
  if (e < kExponentFour) {
    const double r1 = ax - kA1 * n;
    const double r2 = r1 - kA2 * n;
    const double e2 = (r1 - r2) - kA2 * n;
    const double r3 = r2 - kA3 * n;
    const double e3 = (r2 - r3) - kA3 * n;
    hi = r3;
    lo = (e2 + e3) - n * kA4;
  } else {
    const double r1 = ax - kB1 * n;
    const double r2 = r1 - kB2 * n;
    const double e2 = (r1 - r2) - kB2 * n;
    const double r3 = r2 - kB3 * n;
    const double e3 = (r2 - r3) - kB3 * n;
    const double sumE = e2 + e3;
    const double r4 = r3 + sumE;
    const double e4 = (r3 - r4) + sumE;
    hi = r4 - kB4 * n;
    const double e5 = (r4 - hi) - kB4 * n;
    lo = (e4 + e5) - n * kB5;
  }
  const double sigma = kSignFactor[s];
  const double h = sigma * hi;
  const double l = sigma * lo;
  const double head = h + l;
  pRem[0] = head;
  pRem[1] = l + (h - head);
  const uint32_t half = (static_cast<uint32_t>(m) + 1u) >> 1;
  return static_cast<int>(((1u - 2u * s) * half) & 3u);
}

// Payne-Hanek, |x| >= 2^30: |x| times a window of 4/pi, whole multiples of 8
// dropped, the fraction kept as a double-double and multiplied by pi/4.
int payneHanek(double ax, uint32_t e, uint32_t s, double* pRem) {
  const double* T = nrx::vmath::kFourOverPiPieces;
  // xs = ax * 2^-200, exactly, split into 26 and 27 significant bits so that
  // every product with a 25-bit table piece is exact.
  const double xs = bits((patternOf(ax) & ~(uint64_t{0x7FF} << 52)) | (uint64_t{e - 200} << 52));
  const double xh = clearLowBits(xs, 27);
  const double xl = xs - xh;

  const uint32_t k = (e - kExponentLarge) / 25;
  const uint32_t d = e - 1052 - 25 * k;
  const uint32_t b = 38 - d;
  auto X = [&](uint32_t i) { return xh * T[k + i]; };
  auto Y = [&](uint32_t i) { return T[k + i] * xl; };

  const double y0 = T[k] * xl;
  const double x1 = X(1);
  const double s1 = y0 + x1;
  double err = (y0 - s1) + x1;
  const double w = s1 + err;
  const double whole = clearLowBits(w, b);  // a multiple of 8: a whole number of turns

  const double s2 = s1 - whole;
  const double y1 = Y(1);
  const double s3 = s2 + y1;
  err = ((s2 - s3) + y1) + err;
  const double x2 = X(2);
  const double y2 = Y(2);
  const double s4 = s3 + x2;
  err = ((s3 - s4) + x2) + err;
  const double x3 = X(3);
  const double v = ((s4 + err) + y2) + x3;

  const double intPart = __builtin_floor(v);
  const uint32_t I = static_cast<uint32_t>(static_cast<int64_t>(intPart));

  const double g0 = s4 - intPart;
  double g = g0 + err;
  err = (g0 - g) + err;
  // An odd integer part counts as the next even one, as in Cody-Waite.
  g = g + kParityCorrection[I & 1u];
  addTerm(g, err, y2);
  addTerm(g, err, x3);
  addTerm(g, err, Y(3));
  addTerm(g, err, X(4));
  addTerm(g, err, Y(4));
  addTerm(g, err, X(5));
  addTerm(g, err, Y(5) + X(6));
  addTerm(g, err, Y(6) + X(7));

  const double t8 = Y(7) + X(8);
  const double G = g + t8;
  const double P = G * kSplitter;
  const double gh = (G + P) - P;
  const double gl = ((g - gh) + t8) + err;

  const double rl = gl * kZ1 + (gl + gh) * kZ2;
  const double rh = kZ1 * gh;
  const double R = rh + rl;
  const double sigma = kSignFactor[s];
  pRem[0] = sigma * R;
  pRem[1] = sigma * ((rh - R) + rl);
  const uint32_t half = (I + 1u) >> 1;
  return static_cast<int>(((1u - 2u * s) * half) & 3u);
}

}  // namespace

extern "C" int own_nrxs_reduce_pio2d(double x, double* pRem) {
  const uint64_t u = patternOf(x);
  const uint32_t s = static_cast<uint32_t>(u >> 63);
  const uint32_t e = static_cast<uint32_t>(u >> 52) & 0x7FFu;
  const double ax = bits(u & ~(uint64_t{1} << 63));
  return e < kExponentLarge ? codyWaite(ax, e, s, pRem) : payneHanek(ax, e, s, pRem);
}
