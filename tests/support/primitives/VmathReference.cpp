/*
 * Produces reference values in two ways. For sine and cosine, a long double result goes through
 * decide, which keeps its float rounding or recomputes the value in MPFR when it sits too close to
 * a rounding boundary. The reduction and the table rules work in MPFR throughout, and an
 * ExactReduction from reduceModPiOver2 is what reductionErrorUnits measures a head and tail
 * against.
 */
#include "tests/support/primitives/VmathReference.h"

#include <gmp.h>
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nrxtest {

namespace {

// An mpfr_t that clears itself.
class Big {
 public:
  explicit Big(mpfr_prec_t prec) { mpfr_init2(mV, prec); }
  ~Big() { mpfr_clear(mV); }
  Big(const Big&) = delete;
  Big& operator=(const Big&) = delete;
  mpfr_ptr get() { return mV; }
  operator mpfr_ptr() { return mV; }

 private:
  mpfr_t mV;
};

// True when the long double v lies within 2^-60 (relative) of a midpoint
// between f = (float)v and one of its neighbours, where rounding v could
// differ from rounding the exact value.
bool nearFloatBoundary(long double v, float f) {
  const long double window = std::fabs(v) * 0x1p-60L;
  // Sines and cosines stay within [-1, 1], so 2.0f and -2.0f merely give nextafter a direction.
  // For f = 1 the midpoints are 1 + 2^-24 and 1 - 2^-25, both exact in long double.
  const long double up = (static_cast<long double>(f) + std::nextafter(f, 2.0f)) / 2;
  const long double down = (static_cast<long double>(f) + std::nextafter(f, -2.0f)) / 2;
  return std::fabs(v - up) <= window || std::fabs(v - down) <= window;
}

float mpfrRounded(float x, bool cosine) {
  // 24 bits is a float's significand, so x enters exactly and MPFR rounds the function value once,
  // directly to float precision.
  Big in(24);
  Big out(24);
  mpfr_set_flt(in, x, MPFR_RNDN);
  if (cosine) {
    mpfr_cos(out, in, MPFR_RNDN);
  } else {
    mpfr_sin(out, in, MPFR_RNDN);
  }
  return mpfr_get_flt(out, MPFR_RNDN);
}

float decide(float x, long double v, bool cosine, bool* usedMpfr) {
  const float f = static_cast<float>(v);
  const bool close = nearFloatBoundary(v, f);
  if (usedMpfr != nullptr) *usedMpfr = close;
  return close ? mpfrRounded(x, cosine) : f;
}

}  // namespace

float correctlyRoundedSin(float x, bool* usedMpfr) {
  return decide(x, sinl(static_cast<long double>(x)), false, usedMpfr);
}

float correctlyRoundedCos(float x, bool* usedMpfr) {
  return decide(x, cosl(static_cast<long double>(x)), true, usedMpfr);
}

void correctlyRoundedSinCos(float x, float* s, float* c) {
  const SinCosReference r = sinCosReference(x);
  *s = r.sinRounded;
  *c = r.cosRounded;
}

SinCosReference sinCosReference(float x) {
  SinCosReference r{};
  sincosl(static_cast<long double>(x), &r.sin, &r.cos);
  r.sinRounded = decide(x, r.sin, false, nullptr);
  r.cosRounded = decide(x, r.cos, true, nullptr);
  return r;
}

double ulpError(float y, long double s) {
  if (s == 0.0L) return y == 0.0f ? 0.0 : HUGE_VAL;
  // For s = 0.75, e is -1 and the unit 2^-24. The floor of -126 keeps the unit at 2^-149 for
  // subnormal s.
  const int e = std::max(std::ilogb(static_cast<double>(s)), -126);
  return static_cast<double>(std::fabs(static_cast<long double>(y) - s) / std::ldexp(1.0L, e - 23));
}

namespace {

// A double lies below 2^1024, so k is held exactly, and even for the largest x the product k *
// pi/2 is off by only about 2^-476.
constexpr mpfr_prec_t kReducePrec = 1500;
constexpr mpfr_prec_t kExactPrec = 2200;  // holds any sum of a few doubles exactly

}  // namespace

ExactReduction reduceModPiOver2(double x) {
  Big halfPi(kReducePrec);
  Big k(kReducePrec);
  Big rem(kReducePrec);
  mpfr_const_pi(halfPi, MPFR_RNDN);
  mpfr_div_2ui(halfPi, halfPi, 1, MPFR_RNDN);
  mpfr_set_d(rem, x, MPFR_RNDN);
  mpfr_div(k, rem, halfPi, MPFR_RNDN);
  mpfr_rint(k, k, MPFR_RNDN);
  Big prod(kReducePrec);
  mpfr_mul(prod, k, halfPi, MPFR_RNDN);
  mpfr_sub(rem, rem, prod, MPFR_RNDN);

  mpz_t kz;
  mpz_init(kz);
  mpfr_get_z(kz, k, MPFR_RNDN);
  ExactReduction r{};
  // The floor remainder is never negative, so k = -1 gives quadrant 3.
  r.quadrant = static_cast<int>(mpz_fdiv_ui(kz, 4));
  mpz_clear(kz);

  r.hi = mpfr_get_d(rem, MPFR_RNDN);
  // Taking hi off is exact at this precision, so mid and then lo pick up the bits that the earlier
  // roundings left behind.
  mpfr_sub_d(rem, rem, r.hi, MPFR_RNDN);
  r.mid = mpfr_get_d(rem, MPFR_RNDN);
  mpfr_sub_d(rem, rem, r.mid, MPFR_RNDN);
  r.lo = mpfr_get_d(rem, MPFR_RNDN);
  return r;
}

double reductionErrorUnits(double head, double tail, const ExactReduction& exact) {
  Big diff(kExactPrec);
  mpfr_set_d(diff, head, MPFR_RNDN);
  mpfr_add_d(diff, diff, tail, MPFR_RNDN);
  mpfr_sub_d(diff, diff, exact.hi, MPFR_RNDN);
  mpfr_sub_d(diff, diff, exact.mid, MPFR_RNDN);
  mpfr_sub_d(diff, diff, exact.lo, MPFR_RNDN);
  mpfr_abs(diff, diff, MPFR_RNDN);
  mpfr_mul_2ui(diff, diff, 80, MPFR_RNDN);
  // Rounding upwards keeps the conversion from understating the error. A difference of 2^-81 comes
  // out as 0.5.
  return mpfr_get_d(diff, MPFR_RNDU);
}

GenericRowRule genericValueRowRule(int j) {
  GenericRowRule row{};
  // The four rows at whole quarter turns are exact; everything else comes
  // from a = j*pi/32 in wide arithmetic.
  if (j % 16 == 0) {
    static const double kSin[4] = {0.0, 1.0, 0.0, -1.0};
    static const double kCos[4] = {1.0, 0.0, -1.0, 0.0};
    // j must be 0 to 63, or quarter runs past the four entries. For j = 16 the row is t1 = 1, t3 =
    // -0.0 and t0 = 0.
    const int quarter = j / 16;
    row.t1 = kSin[quarter];
    row.t2 = 0.0;
    row.t3 = kCos[quarter] == 0.0 ? -0.0 : kCos[quarter];
    row.t0 = quarter == 3 ? -0.0 : 0.0;
    return row;
  }
  Big a(400);
  Big s(400);
  Big c(400);
  Big rest(400);
  mpfr_const_pi(a, MPFR_RNDN);
  mpfr_mul_si(a, a, j, MPFR_RNDN);
  mpfr_div_ui(a, a, 32, MPFR_RNDN);
  mpfr_sin_cos(s, c, a, MPFR_RNDN);

  row.t1 = mpfr_get_d(s, MPFR_RNDN);
  mpfr_sub_d(rest, s, row.t1, MPFR_RNDN);
  // Cut to 24 bits first, so t2 carries float precision although it is stored as a double.
  mpfr_prec_round(rest, 24, MPFR_RNDN);
  row.t2 = mpfr_get_d(rest, MPFR_RNDN);

  // The power of two nearest |cos a| by ratio is 2^round(log2 |cos a|);
  // |cos a| = sqrt(2)/2 (j = 8 mod 16) is the tie, settled downwards.
  double power;
  if (j % 16 == 8) {
    power = 0.5;
  } else {
    Big lg(400);
    mpfr_abs(lg, c, MPFR_RNDN);
    mpfr_log2(lg, lg, MPFR_RNDN);
    // At j = 4, cos(pi/8) is about 0.924 and its log2 about -0.11, so e = 0, t3 = 1 and t0 is
    // about -0.076.
    const long e = mpfr_get_si(lg, MPFR_RNDN);
    power = std::ldexp(1.0, static_cast<int>(e));
  }
  row.t3 = mpfr_sgn(c.get()) < 0 ? -power : power;
  Big cosRest(400);
  mpfr_sub_d(cosRest, c, row.t3, MPFR_RNDN);
  row.t0 = mpfr_get_d(cosRest, MPFR_RNDN);
  return row;
}

double fourOverPiPieceRule(int i) {
  if (i == 0) return 0.0;
  // At i = 49 the scaled value has 1225 integer bits, so 1600 bits still leave a fraction and the
  // floor below is right.
  Big f(1600);
  mpfr_const_pi(f, MPFR_RNDN);
  mpfr_ui_div(f, 4, f, MPFR_RNDN);
  mpfr_mul_2si(f, f, 25 * i - 1, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, f, MPFR_RNDD);
  // Keeps the lowest 25 bits of the floor. For i = 1 the floor is 21361414, already below 2^25, so
  // T[1] = 21361414 * 2^176.
  mpz_fdiv_r_2exp(z, z, 25);
  Big piece(64);
  mpfr_set_z_2exp(piece, z, 201 - 25 * i, MPFR_RNDN);
  mpz_clear(z);
  return mpfr_get_d(piece, MPFR_RNDN);
}

}  // namespace nrxtest
