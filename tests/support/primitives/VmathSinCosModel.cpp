/*
 * Models single sine and cosine elements for three accuracy classes and for fused and unfused
 * arithmetic. A main routine handles |x| up to 10000, and modelElement then picks between a
 * special value, that main value and the big path. The big path turns x into a table row plus a
 * small rest of a turn (turnRest), converts the rest to radians (radians) and combines it with the
 * row (recombine). The tables are computed from their rules on first use. Each written operation
 * is one rounding, so regrouping an expression changes result bits.
 */
#include "tests/support/primitives/VmathSinCosModel.h"

#include <gmp.h>
#include <mpfr.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "tests/support/primitives/VmathReference.h"

namespace nrxtest {

namespace {

float f32(uint32_t u) { return floatFromBits(u); }
uint32_t u32(float f) { return floatBits(f); }
double f64(uint64_t u) { return doubleFromBits(u); }

// ---- Tables from their rules ---------------------------------------------------

uint32_t storedBits(float f) { return f == 0.0f ? 0u : u32(f); }

// Row j of the value table of f (sin, or cos when cosine), D = f'.
ModelValueRow valueRowByRule(int j, bool cosine) {
  // At whole quarter turns sin and cos are 0 and +-1 exactly.
  if (j % 64 == 0) {
    static const float kSin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    static const float kCos[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    const int quarter = j / 64;
    const float v = cosine ? kCos[quarter] : kSin[quarter];
    const float d = cosine ? -kSin[quarter] : kCos[quarter];
    // D is 0 or +-1 here, so w3 holds it whole and both corrections are zero. storedBits also
    // turns a -0, such as -kSin[0], into plain zero bits.
    return {0u, storedBits(v), 0u, storedBits(d)};
  }
  mpfr_t a, s, c, v, d, rest;
  // The argument list is variadic and ends at a null pointer, which has to carry the type
  // mpfr_ptr.
  mpfr_inits2(320, a, s, c, v, d, rest, static_cast<mpfr_ptr>(nullptr));
  mpfr_const_pi(a, MPFR_RNDN);
  // 2 * j * pi / 256 is j/256 of a whole turn.
  mpfr_mul_ui(a, a, static_cast<unsigned long>(2 * j), MPFR_RNDN);
  mpfr_div_ui(a, a, 256, MPFR_RNDN);
  mpfr_sin_cos(s, c, a, MPFR_RNDN);
  if (cosine) {
    mpfr_set(v, c, MPFR_RNDN);
    mpfr_neg(d, s, MPFR_RNDN);
  } else {
    mpfr_set(v, s, MPFR_RNDN);
    mpfr_set(d, c, MPFR_RNDN);
  }
  const float w1 = mpfr_get_flt(v, MPFR_RNDN);
  // w2 is the float nearest to what w1 missed, so the pair holds the value to about twice float
  // precision.
  mpfr_sub_d(rest, v, w1, MPFR_RNDN);
  const float w2 = mpfr_get_flt(rest, MPFR_RNDN);
  // k = floor(log2 |D| + 1/2); |D| = sqrt(2)/2 at odd multiples of pi/4 is
  // the tie, where the rule takes the larger power, 2^0.
  long k;
  if (j % 64 == 32) {
    k = 0;
  } else {
    mpfr_abs(rest, d, MPFR_RNDN);
    mpfr_log2(rest, rest, MPFR_RNDN);
    mpfr_add_d(rest, rest, 0.5, MPFR_RNDN);
    mpfr_floor(rest, rest);
    k = mpfr_get_si(rest, MPFR_RNDN);
  }
  // For the sine at j = 16, D = cos(pi/8) is about 0.924; log2 plus one half is about 0.39, so k =
  // 0, w3 = 1 and w0 is about -0.076.
  const float w3 = std::ldexp(mpfr_sgn(d) < 0 ? -1.0f : 1.0f, static_cast<int>(k));
  mpfr_sub_d(rest, d, w3, MPFR_RNDN);
  const float w0 = mpfr_get_flt(rest, MPFR_RNDN);
  mpfr_clears(a, s, c, v, d, rest, static_cast<mpfr_ptr>(nullptr));
  return {storedBits(w0), storedBits(w1), storedBits(w2), storedBits(w3)};
}

// floor(2^(e - 55) / pi) mod 2^96.
ModelReductionRow reductionRowByRule(int e) {
  mpfr_t f;
  mpfr_init2(f, 1024);
  mpfr_const_pi(f, MPFR_RNDN);
  mpfr_si_div(f, 1, f, MPFR_RNDN);
  mpfr_mul_2si(f, f, e - 55, MPFR_RNDN);
  mpz_t z;
  mpz_init(z);
  mpfr_get_z(z, f, MPFR_RNDD);
  mpfr_clear(f);
  uint32_t w[3];
  // Words come off the low end, w[2] first. Whatever is left in z after three words is dropped,
  // which is the reduction modulo 2^96. For e up to 56 the floor is 0 and so are all three words.
  for (int k = 2; k >= 0; --k) {
    w[k] = static_cast<uint32_t>(mpz_fdiv_ui(z, 1ul << 32));
    mpz_fdiv_q_2exp(z, z, 32);
  }
  mpz_clear(z);
  return {w[0], w[1], w[2]};
}

struct Tables {
  ModelValueRow sin[256];
  ModelValueRow cos[256];
  ModelReductionRow reduction[256];
  Tables() {
    for (int j = 0; j < 256; ++j) {
      sin[j] = valueRowByRule(j, false);
      cos[j] = valueRowByRule(j, true);
      // The index is a float's biased exponent, so all 256 values have a row.
      reduction[j] = reductionRowByRule(j);
    }
  }
};

const Tables& tables() {
  static const Tables t;
  return t;
}

// ---- Constants by their bits ------------------------------------------------------

const float kK3 = f32(0xBE2AAAAB);
const float kK5 = f32(0x3C08885C);
const float kK2 = f32(0xBF000000);
const float kK4 = f32(0x3D2AAA7C);
const float kTwoPiHi = f32(0x40C91000);
const float kTwoPiLo = f32(0xB795777A);
const float kTwoPi = f32(0x40C90FDB);
const float kRowShifter = f32(0x47400000);  // 49152.0

const double kPiHi = f64(0x400921FB54440000);
const double kPiLo = f64(0x3D968C234C4C6629);
const double kC1 = f64(0xBFC55554BC836587);
const double kC2 = f64(0x3F8110ED3804CA96);
const double kC3 = f64(0xBF29F6FFEEA73463);
const double kC4 = f64(0x3EC5DBDF0E4C7DEE);
const float kInvPi = f32(0x3EA2F983);
const float kShifter = f32(0x4B400000);
const float kPiO2 = f32(0x3FC90FDB);
const float kHalf = f32(0x3F000000);

}  // namespace

const ModelValueRow& modelSinValueRow(int j) { return tables().sin[j]; }
const ModelValueRow& modelCosValueRow(int j) { return tables().cos[j]; }
const ModelReductionRow& modelReductionRow(int e) { return tables().reduction[e]; }

void modelTurnFraction(float x, uint32_t* a, uint32_t* b) {
  // With biased exponent e and 24-bit significand m, |x| is m * 2^(e - 150). The row holds 2^(e -
  // 55) / pi, so m times the row is |x| / (2 * pi) in units of 2^-96 of a turn. Whole turns fall
  // away modulo 2^96, and a and b receive the top 64 bits of the fraction. The sign of x plays no
  // part.
  const uint32_t xb = u32(x);
  const uint32_t e = (xb >> 23) & 0xFFu;
  // The implicit leading bit is set unconditionally, which fits normal numbers only.
  const uint64_t m = (xb & 0x7FFFFFu) | 0x800000u;
  const uint64_t mh = m >> 16;
  const uint64_t ml = m & 0xFFFFu;
  const ModelReductionRow& w = modelReductionRow(static_cast<int>(e));
  uint64_t d[6];
  const uint32_t words[3] = {w.lo, w.mid, w.hi};
  // Splits the row into 16-bit digits, lowest first, so d[k] has weight 2^(16 * k).
  for (int k = 0; k < 6; ++k) d[k] = (words[k / 2] >> (16 * (k % 2))) & 0xFFFFu;
  // The digit products of weight 2^32 and more, modulo 2^96; of the two
  // products of weight 2^16 only their upper halves, at 2^32; ml * d0 not.
  unsigned __int128 sum = 0;
  for (int k = 0; k < 6; ++k) {
    if (16 * k >= 32) sum += static_cast<unsigned __int128>(ml * d[k]) << (16 * k);
    if (16 * k + 16 >= 32) sum += static_cast<unsigned __int128>(mh * d[k]) << (16 * k + 16);
  }
  sum += static_cast<unsigned __int128>((ml * d[1]) >> 16) << 32;
  sum += static_cast<unsigned __int128>((mh * d[0]) >> 16) << 32;
  *a = static_cast<uint32_t>(sum >> 64);
  *b = static_cast<uint32_t>(sum >> 32);
}

namespace {

// Steps 7.2 to 7.4: the row j of the nearest 1/256 turn and the rest of
// the turn as a head tHi of 12 bits, its tail tLo and the error e1.
struct TurnRest {
  int j;
  float tHi;
  float tLo;
  float e1;
};

TurnRest turnRest(float x) {
  uint32_t A;
  uint32_t B;
  modelTurnFraction(x, &A, &B);
  const uint32_t sigma = u32(x) & 0x80000000u;
  // The signed turn plus one whole turn, in three exact pieces.
  const float hi = f32(sigma | 0x3F800000u | (A >> 9));
  // Each bit pattern carries a forced leading one; subtracting the bare pattern removes it and
  // leaves just the fraction bits. The pieces hold 23, 23 and 18 of the 64 bits.
  const float mid = f32(sigma | 0x34000000u | ((A & 0x1FFu) << 14) | (B >> 18)) - f32(sigma | 0x34000000u);
  const float lo = f32(sigma | 0x28800000u | ((B & 0x3FFFFu) << 5)) - f32(sigma | 0x28800000u);
  // Floats near 49152 are 1/256 apart, so this addition rounds the turn to the nearest row and
  // leaves the row number in the low byte. A quarter turn gives hi = 1.25, which is 320 steps, and
  // 320 & 255 = 64. For negative x, -320 lands on row 192. The extra whole turn vanishes in the
  // mask.
  const float s = hi + kRowShifter;
  const int j = static_cast<int>(u32(s) & 0xFFu);
  const float n = s - kRowShifter;
  const float h = hi - n;
  const float t = h + mid;
  // Clearing 12 bits leaves tHi with at most 12 significant bits, which radians relies on.
  const float tHi = f32(u32(t) & 0xFFFFF000u);
  const float tLo = t - tHi;
  // Collects the rounding error of h + mid and the piece lo, which has not been used until now.
  const float e1 = (mid + (h - t)) + lo;
  return {j, tHi, tLo, e1};
}

// Step 7.5: the rest in radians, u + uLo.
void radians(const TurnRest& r, ModelForm form, float* u, float* uLo) {
  // kTwoPiHi and tHi have at most 12 significant bits each, so P is exact and all rounding falls
  // into Q.
  const float P = kTwoPiHi * r.tHi;
  float Q;
  // Only kAvx2Block fuses these sums, whereas recombine fuses for every form but kSse2. The two
  // tests are not interchangeable.
  if (form == ModelForm::kAvx2Block) {
    const float r1 = kTwoPiLo * r.tHi;
    const float r2 = kTwoPiLo * r.tLo;
    Q = std::fma(kTwoPiHi, r.tLo, r1) + std::fma(kTwoPi, r.e1, r2);
  } else {
    Q = (kTwoPiHi * r.tLo + kTwoPiLo * r.tHi) + (kTwoPi * r.e1 + kTwoPiLo * r.tLo);
  }
  *u = P + Q;
  *uLo = (P - *u) + Q;
}

// Step 7.6: f(a + u) from row j of f's table.
float recombine(const ModelValueRow& row, float u, float uLo, ModelForm form) {
  const float w0 = f32(row.w0);
  const float w1 = f32(row.w1);
  const float w2 = f32(row.w2);
  const float w3 = f32(row.w3);
  if (form == ModelForm::kSse2) {
    // w3 is a signed power of two or zero, so u * w3 is exact and err1 is purely the error of the
    // addition. The smaller part w0 of the slope follows in a second step.
    const float S = w1 + u * w3;
    const float err1 = (w1 - S) + u * w3;
    const float S2 = S + u * w0;
    const float err2 = (S - S2) + u * w0;
    const float err = err2 + err1;
    const float u2 = u * u;
    // ps approximates sin u - u, and pc approximates cos u - 1 multiplied by w1.
    const float ps = ((kK5 * u2 + kK3) * u2) * u;
    const float pc = ((kK4 * u2 + kK2) * u2) * w1;
    // dm is the slope of f near a + u, since the second derivative of f is -f. It scales both uLo
    // and ps.
    const float dm = (w0 + w3) - u * w1;
    const float c1 = w2 + uLo * dm;
    const float c2 = ps * dm + err;
    return S2 + ((pc + c1) + c2);
  }
  // Same scheme as above, with each product and addition sharing one rounding.
  const float S = std::fma(u, w3, w1);
  const float err1 = std::fma(u, w3, w1 - S);
  const float S2 = std::fma(u, w0, S);
  const float err2 = std::fma(u, w0, S - S2);
  const float err = err2 + err1;
  const float u2 = u * u;
  const float ps = (std::fma(kK5, u2, kK3) * u2) * u;
  const float pcNoW1 = std::fma(kK4, u2, kK2) * u2;
  const float dm = std::fma(-w1, u, w0 + w3);
  const float c1 = std::fma(dm, uLo, w2);
  const float c2 = std::fma(dm, ps, err);
  return S2 + (std::fma(w1, pcNoW1, c1) + c2);
}

}  // namespace

float modelBigPath(float x, bool cosine, ModelForm form) {
  // Expects a finite x. modelElement filters out infinities and NaNs before it comes here.
  const TurnRest r = turnRest(x);
  float u;
  float uLo;
  radians(r, form, &u, &uLo);
  return recombine(cosine ? modelCosValueRow(r.j) : modelSinValueRow(r.j), u, uLo, form);
}

float modelHaMain(float x, bool cosine, bool fused) {
  float t;
  double r;
  if (cosine) {
    // cos x = sin(x + pi/2), so the cosine looks for the multiple of pi nearest to x + pi/2. The
    // sine works on |x| and puts the sign back at the end.
    t = x + kPiO2;
    t = fused ? std::fma(t, kInvPi, kShifter) : t * kInvPi + kShifter;
  } else {
    const float a = std::fabs(x);
    t = fused ? std::fma(a, kInvPi, kShifter) : a * kInvPi + kShifter;
  }
  // The shifter leaves the rounded integer in the low bits of t, so bit 0 tells whether n is odd,
  // in which case the result changes sign.
  const uint32_t q = u32(t) & 1u;
  const float n = t - kShifter;
  // The half step puts the cosine's quarter turn into the reduction itself, in double, so the
  // rounded sum x + kPiO2 serves only to choose n. For x = 3, n = 1 and k = 0.5; r is about
  // 1.4292, its sine 0.98999, and the odd n makes it -0.98999.
  const double k = cosine ? static_cast<double>(n - kHalf) : static_cast<double>(n);
  const double base = cosine ? static_cast<double>(x) : static_cast<double>(std::fabs(x));
  if (fused) {
    r = std::fma(-k, kPiHi, base);
    r = std::fma(-k, kPiLo, r);
  } else {
    r = base - k * kPiHi;
    r = r - k * kPiLo;
  }
  const double r2 = r * r;
  double y;
  // The fused form ends in one rounding of p * r + r; the other multiplies by r first and then
  // adds, rounding twice.
  if (fused) {
    double p = std::fma(kC4, r2, kC3);
    p = std::fma(p, r2, kC2);
    p = std::fma(p, r2, kC1);
    p = p * r2;
    y = std::fma(p, r, r);
  } else {
    double p = kC4 * r2;
    p = p + kC3;
    p = p * r2;
    p = p + kC2;
    p = p * r2;
    p = p + kC1;
    p = p * r2;
    p = p * r;
    y = p + r;
  }
  // For the sine at x = 3, n = 1 and r is about -0.1416; the odd n flips sin r to +0.1411. A
  // negative x flips it once more.
  const uint32_t sign = cosine ? q : q ^ (u32(x) >> 31);
  return f32(u32(static_cast<float>(y)) ^ (sign << 31));
}

namespace {

// The start of every main path: base = |x| (sine) or x (cosine), t = u/pi + S
// for u = |x| or x + pi/2, and n = t - S, less one half for the cosine.
struct Nearest {
  float base;
  float t;
  float n;
};

Nearest nearest(float x, bool cosine, bool fused) {
  const float a = std::fabs(x);
  const float u = cosine ? x + kPiO2 : a;
  const float t = fused ? std::fma(u, kInvPi, kShifter) : u * kInvPi + kShifter;
  // For |x| up to 10000 n is at most 3184, so both subtractions are exact in float.
  return {cosine ? x : a, t, cosine ? (t - kShifter) - kHalf : t - kShifter};
}

// The sine's sign of x on y; the cosine's y as it is.
float signForSine(float y, float x, bool cosine) { return cosine ? y : f32(u32(y) ^ (u32(x) & 0x80000000u)); }

}  // namespace

float modelLaMain(float x, bool cosine, bool fused) {
  const Nearest m = nearest(x, cosine, fused);
  const float base = m.base;
  const float t = m.t;
  const float n = m.n;
  float r;
  // The fused steps need no exact products, so three full-width constants do. The other branch
  // uses four, the first three with at most 11 significant bits; n needs at most 13, so those
  // products fit a float exactly.
  if (fused) {
    r = std::fma(-n, f32(0x40490FDB), base);
    r = std::fma(-n, f32(0xB3BBBD2E), r);
    r = std::fma(-n, f32(0xA7772CED), r);
  } else {
    r = base - n * f32(0x40490000);
    r = r - n * f32(0x3A7DA000);
    r = r - n * f32(0x34222000);
    r = r - n * f32(0x2CB4611A);
  }
  const float z = r * r;
  // Shifting bit 0 of t into the sign position negates r for odd n. The polynomial is odd in r, so
  // this negates the result.
  const float rs = f32(u32(r) ^ (u32(t) << 31));
  float y;
  // Sine and cosine have slightly different coefficients in the fused form only; the unfused form
  // uses the sine's for both.
  if (fused) {
    const float c4 = f32(cosine ? 0x362EC335 : 0x362EDEF8);
    const float c3 = f32(cosine ? 0xB94FB6CF : 0xB94FB7FF);
    const float c2 = f32(cosine ? 0x3C088768 : 0x3C08876A);
    float q = std::fma(c4, z, c3);
    q = std::fma(q, z, c2);
    q = std::fma(q, z, f32(0xBE2AAAA6));
    q = q * z;
    y = std::fma(rs, q, rs);
  } else {
    float q = f32(0x362EDEF8) * z;
    q = q + f32(0xB94FB7FF);
    q = q * z;
    q = q + f32(0x3C08876A);
    q = q * z;
    q = q + f32(0xBE2AAAA6);
    q = q * z;
    y = rs * q + rs;
  }
  return signForSine(y, x, cosine);
}

float modelEpMain(float x, bool cosine, bool fused) {
  const Nearest m = nearest(x, cosine, fused);
  const float base = m.base;
  const float t = m.t;
  const float n = m.n;
  float r;
  if (fused) {
    r = std::fma(-n, f32(0x40490FDB), base);
    r = std::fma(-n, f32(0xB3BBBD2E), r);
  } else {
    r = base - n * f32(0x40490000);
    r = r - n * f32(0x3A7DA000);
    // The last of three constants is full width, so this product rounds, whereas the two before it
    // are exact.
    r = r - n * f32(0x34222169);
  }
  const float z = r * r;
  const float rs = f32(u32(r) ^ (u32(t) << 31));
  const float c1 = f32(0x3F7FF87C);
  const float c3 = f32(0xBE29E710);
  const float c5 = f32(0x3BF84524);
  // The linear coefficient is a little below 1, so even a tiny r is scaled and does not pass
  // through unchanged.
  const float w = rs * c1;
  float y;
  if (fused) {
    y = std::fma(c5, z, c3);
    y = y * z;
    y = std::fma(y, rs, w);
  } else {
    y = ((c5 * z + c3) * z) * rs;
    y = y + w;
  }
  return signForSine(y, x, cosine);
}

float modelElement(float x, float mainValue, bool cosine, ModelForm form) {
  const uint32_t xb = u32(x);
  // This has to come first: a NaN fails the comparison with 10000 below and would otherwise enter
  // the big path.
  if ((xb & 0x7F800000u) == 0x7F800000u) {
    // An infinity gives the default NaN, a NaN itself made quiet.
    return (xb & 0x7FFFFFu) == 0 ? f32(0xFFC00000u) : f32(xb | 0x00400000u);
  }
  // The limit itself belongs to the main path. mainValue is ignored in the other cases, so callers
  // may pass anything there.
  if (std::fabs(x) <= 10000.0f) return mainValue;
  return modelBigPath(x, cosine, form);
}

float modelHaSin(float x, ModelForm form) {
  const bool fused = form != ModelForm::kSse2;
  const bool ordinary = std::fabs(x) <= 10000.0f;
  // For large, infinite or NaN x the main routine is not run, and the 0.0f is never used.
  return modelElement(x, ordinary ? modelHaMain(x, false, fused) : 0.0f, false, form);
}

float modelHaCos(float x, ModelForm form) {
  const bool fused = form != ModelForm::kSse2;
  const bool ordinary = std::fabs(x) <= 10000.0f;
  return modelElement(x, ordinary ? modelHaMain(x, true, fused) : 0.0f, true, form);
}

float modelSinCos(ModelClass cls, bool cosine, float x, ModelForm form) {
  if (cls == ModelClass::kHA) return cosine ? modelHaCos(x, form) : modelHaSin(x, form);
  const bool fused = form != ModelForm::kSse2;
  float mainValue = 0.0f;
  if (std::fabs(x) <= 10000.0f) {
    // A class other than kHA and kLA takes modelEpMain. Above 10000 the class no longer matters,
    // because modelElement uses one big path for all.
    mainValue = cls == ModelClass::kLA ? modelLaMain(x, cosine, fused) : modelEpMain(x, cosine, fused);
  }
  return modelElement(x, mainValue, cosine, form);
}

void modelHaSinCos(float x, ModelForm form, float* s, float* c) {
  const uint32_t xb = u32(x);
  if ((xb & 0x7F800000u) == 0x7F800000u || std::fabs(x) <= 10000.0f) {
    *s = modelHaSin(x, form);
    *c = modelHaCos(x, form);
    return;
  }
  // One reduction serves both results. It depends on x alone, so the bits equal those of two
  // separate calls.
  const TurnRest r = turnRest(x);
  float u;
  float uLo;
  radians(r, form, &u, &uLo);
  *s = recombine(modelSinValueRow(r.j), u, uLo, form);
  *c = recombine(modelCosValueRow(r.j), u, uLo, form);
}

void modelHaSinCosBothForms(float x, float sse2[2], float avx2Block[2]) {
  const uint32_t xb = u32(x);
  if ((xb & 0x7F800000u) == 0x7F800000u || std::fabs(x) <= 10000.0f) {
    modelHaSinCos(x, ModelForm::kSse2, &sse2[0], &sse2[1]);
    modelHaSinCos(x, ModelForm::kAvx2Block, &avx2Block[0], &avx2Block[1]);
    return;
  }
  // The reduction does not depend on the form either, so it is shared by all four results; radians
  // has to run again for each form. In both arrays index 0 is the sine and index 1 the cosine.
  const TurnRest r = turnRest(x);
  const ModelValueRow& sinRow = modelSinValueRow(r.j);
  const ModelValueRow& cosRow = modelCosValueRow(r.j);
  float u;
  float uLo;
  radians(r, ModelForm::kSse2, &u, &uLo);
  sse2[0] = recombine(sinRow, u, uLo, ModelForm::kSse2);
  sse2[1] = recombine(cosRow, u, uLo, ModelForm::kSse2);
  radians(r, ModelForm::kAvx2Block, &u, &uLo);
  avx2Block[0] = recombine(sinRow, u, uLo, ModelForm::kAvx2Block);
  avx2Block[1] = recombine(cosRow, u, uLo, ModelForm::kAvx2Block);
}

}  // namespace nrxtest
