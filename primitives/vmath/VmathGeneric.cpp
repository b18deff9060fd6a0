// The generic sine and cosine kernels. Every element is computed on the x87
// unit in long double under a control word of 53-bit precision and round to
// nearest, so each operation rounds exactly as one double operation would,
// whatever the caller's SSE mode; the result is rounded once to float.
#include <cstdint>
#include <cstring>

#include "primitives/core/ArgChecks.h"
#include "primitives/core/FpControl.h"
#include "primitives/vmath/VmathKernels.h"
#include "primitives/vmath/VmathTableData.h"

namespace {

using nrx::vmath::bits;
using nrx::vmath::GenericRow;
using nrx::vmath::kGenericValueTable;
namespace fpenv = nrx::fpenv;

constexpr double kK = bits(0x40245F306DC9C883);  // 32/pi
constexpr double kH = bits(0x4338000000000000);  // 1.5 * 2^52: rounds to an integer
// pi/32 in three parts; p1 and p2 are short enough that p1*N and p2*N are
// exact for every |N| < 2^21.
constexpr double kP1 = bits(0x3FB921FB54400000);
constexpr double kP2 = bits(0x3D90B4611A600000);
constexpr double kP3 = bits(0x3B63198A2E037073);
// Taylor coefficients of sin y - y and cos y - 1.
constexpr double kA3 = bits(0xBFC5555555555555);
constexpr double kA5 = bits(0x3F81111111111111);
constexpr double kA7 = bits(0xBF2A01A01A01A01A);
constexpr double kA9 = bits(0x3EC71DE3A556C734);
constexpr double kB2 = bits(0xBFE0000000000000);
constexpr double kB4 = bits(0x3FA5555555555555);
constexpr double kB6 = bits(0xBF56C16C16C16C17);
constexpr double kB8 = bits(0x3EFA01A01A01A01A);

// x87 control: all six exceptions masked, 53-bit precision, round to nearest.
constexpr uint16_t kControlFields = 0x0F3F;
constexpr uint16_t kControlWanted = 0x023F;
constexpr uint16_t kControlKept = 0xF0C0;

constexpr uint32_t kFloatExponent = 0x7F800000u;
constexpr uint32_t kFloatMagnitude = 0x7FFFFFFFu;
constexpr uint32_t kFloatReduceFrom = 0x48000000u;  // 2^17

// The magnitude handed to the error hook for an infinite element.
const double kInfiniteMagnitude = __builtin_inf();

// Steps of the main path for sin(q*pi/2 + r + rlo), or the cosine, a
// further quarter turn on. Every value is a double held in a long double,
// so storing one in a double and loading it back changes nothing.

// The table row j of the nearest multiple N*pi/32 and the remainder y + c.
struct Remainder {
  uint32_t row;
  long double y;
  long double c;
};

template <bool kCosine>
inline Remainder remainderOf(long double r, long double rlo, uint32_t q) {
  const long double t = kK * r + kH;
  // Stored as a double (exactly: t is a double value), whose low word is N.
  const uint32_t n = static_cast<uint32_t>(nrx::vmath::patternOf(static_cast<double>(t)));
  const long double N = t - kH;
  const long double y1 = r - kP1 * N;
  const long double y = y1 - kP2 * N;
  const long double c = (((y1 - y) - kP2 * N) - N * kP3) + rlo;
  return {(n + 16u * q + (kCosine ? 16u : 0u)) & 63u, y, c};
}

// sin y - y and cos y - 1.
inline long double sinPolynomial(long double y) {
  const long double u = y * y;
  return ((((kA9 * u + kA7) * u + kA5) * u + kA3) * u) * y;
}

inline long double cosPolynomial(long double y) {
  const long double u = y * y;
  return u * ((((kB8 * u + kB6) * u + kB4) * u) + kB2);
}

// sin(a + y + c) from the row of a, with compensated sums.
inline long double recombine(const GenericRow& row, long double y, long double c, long double ps, long double pc) {
  const long double t0 = row.t0;
  const long double t1 = row.t1;
  const long double t2 = row.t2;
  const long double t3 = row.t3;
  const long double cj = t0 + t3;
  const long double h1 = t3 * y + t1;
  const long double h = h1 + t0 * y;
  const long double e1 = (t1 - h1) + t3 * y;
  const long double e2 = t0 * y + (h1 - h);
  const long double tail = (ps * cj + pc * t1) + ((cj - y * t1) * c + t2);
  return h + ((e1 + tail) + e2);
}

// An x87 load of a float: exact for subnormals too, whatever the caller's
// denormals-are-zero setting, which an SSE conversion would obey.
inline long double loadFloat(const float* p) {
  long double v;
  asm("flds %1" : "=t"(v) : "m"(*p));
  return v;
}

inline uint32_t bitsOf(const float* p) {
  uint32_t b;
  std::memcpy(&b, p, sizeof b);
  return b;
}

// r, rlo and q of a finite, nonzero element.
struct Argument {
  long double r;
  long double rlo;
  uint32_t q;
};

inline Argument argumentOf(const float* p) {
  if ((bitsOf(p) & kFloatMagnitude) < kFloatReduceFrom) return {loadFloat(p), 0.0L, 0};
  double rem[2];
  const uint32_t q = static_cast<uint32_t>(own_nrxs_reduce_pio2d(static_cast<double>(*p), rem));
  return {rem[0], rem[1], q};
}

// One element, in order: its result is stored before the hook hears of an
// infinity, and nothing after it is touched.
template <bool kCosine>
void oneElement(const float* pSrc, float* pDst, int i, nrxStatus& status) {
  const uint32_t xBits = bitsOf(pSrc + i);
  const long double x = loadFloat(pSrc + i);
  if ((xBits & kFloatExponent) == kFloatExponent) {
    if ((xBits & 0x007FFFFFu) == 0) {
      // Infinity: the invalid product gives the default NaN.
      pDst[i] = static_cast<float>(x * 0.0L);
      own_nrxs_sError(nrxStatusInfiniteInput, i, pSrc, pSrc, pDst, pDst, kCosine ? "vsCos" : "vsSin",
                      &kInfiniteMagnitude);
      status = nrxStatusInfiniteInput;
    } else {
      pDst[i] = static_cast<float>(x * x);  // the same NaN, made quiet
    }
    return;
  }
  if ((xBits & kFloatMagnitude) == 0) {
    if (kCosine) {
      pDst[i] = 1.0f;
    } else {
      std::memcpy(pDst + i, &xBits, sizeof xBits);  // keeps the sign of zero
    }
    return;
  }
  const Argument a = argumentOf(pSrc + i);
  const Remainder rm = remainderOf<kCosine>(a.r, a.rlo, a.q);
  pDst[i] = static_cast<float>(
      recombine(kGenericValueTable[rm.row], rm.y, rm.c, sinPolynomial(rm.y), cosPolynomial(rm.y)));
}

// The x87 unit finishes about one operation per cycle, and one element is
// some fifty operations in long dependent chains; so a block of ordinary
// elements goes through each step for all of its elements before the next
// step, which keeps many independent operations in flight. The values between the steps
// are doubles, so every element gets exactly the bits it gets alone.
constexpr int kBlock = 8;

inline bool ordinaryBlock(const float* p) {
  bool ordinary = true;
  for (int k = 0; k < kBlock; ++k) {
    const uint32_t b = bitsOf(p + k);
    ordinary &= (b & kFloatExponent) != kFloatExponent && (b & kFloatMagnitude) != 0;
  }
  return ordinary;
}

template <bool kCosine>
void ordinaryBlockOf(const float* pSrc, float* pDst) {
  uint32_t row[kBlock];
  double y[kBlock];
  double c[kBlock];
  double ps[kBlock];
  double pc[kBlock];
  for (int k = 0; k < kBlock; ++k) {
    const Argument a = argumentOf(pSrc + k);
    const Remainder rm = remainderOf<kCosine>(a.r, a.rlo, a.q);
    row[k] = rm.row;
    y[k] = static_cast<double>(rm.y);
    c[k] = static_cast<double>(rm.c);
  }
  for (int k = 0; k < kBlock; ++k) {
    ps[k] = static_cast<double>(sinPolynomial(y[k]));
    pc[k] = static_cast<double>(cosPolynomial(y[k]));
  }
  for (int k = 0; k < kBlock; ++k) {
    pDst[k] = static_cast<float>(recombine(kGenericValueTable[row[k]], y[k], c[k], ps[k], pc[k]));
  }
}

template <bool kCosine>
nrxStatus genericKernel(const float* pSrc, float* pDst, int len) {
  if (nrxStatus st = nrx::checkLength(len)) return st;
  if (nrxStatus st = nrx::checkPointers(pSrc, pDst)) return st;

  const uint16_t saved = fpenv::readX87Control();
  const bool changed = (saved & kControlFields) != kControlWanted;
  if (changed) fpenv::writeX87Control(static_cast<uint16_t>((saved & kControlKept) | kControlWanted));

  nrxStatus status = nrxStatusOk;
  int i = 0;
  for (; i <= len - kBlock; i += kBlock) {
    if (ordinaryBlock(pSrc + i)) {
      ordinaryBlockOf<kCosine>(pSrc + i, pDst + i);
    } else {
      for (int k = 0; k < kBlock; ++k) oneElement<kCosine>(pSrc, pDst, i + k, status);
    }
  }
  for (; i < len; ++i) oneElement<kCosine>(pSrc, pDst, i, status);

  fpenv::clearX87Exceptions();
  if (changed) fpenv::writeX87Control(saved);
  return status;
}

}  // namespace

extern "C" {

nrxStatus own_nrxs_sSin_GenHA(const float* pSrc, float* pDst, int len) { return genericKernel<false>(pSrc, pDst, len); }

nrxStatus own_nrxs_sCos_GenHA(const float* pSrc, float* pDst, int len) { return genericKernel<true>(pSrc, pDst, len); }

}  // extern "C"
