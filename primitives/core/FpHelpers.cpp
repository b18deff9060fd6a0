// The exported x87 and SSE control helpers and the double classifiers.
#include "primitives/core/FpHelpers.h"

#include <cstdint>

#include "primitives/core/FpControl.h"

namespace {

namespace fp = nrx::fpenv;

// Reads and writes the x87 control and status words and MXCSR through the fpenv accessors, and
// classifies doubles by their bit patterns. The masked setters return the word they found, so a
// caller can hand it back later to restore the mode. The three 87 entry points speak an abstract
// layout instead, and kExceptionBits serves both directions of that translation.
struct BitMap {
  uint32_t hardware;
  uint32_t abstract;
};

// x87 exception bits (masks in CW, flags in SW) and their abstract bits.
constexpr BitMap kExceptionBits[] = {
    {0x01, fp::kAbsInvalid},    {0x02, fp::kAbsDenormal},  {0x04, fp::kAbsZeroDivide},
    {0x08, fp::kAbsOverflow},   {0x10, fp::kAbsUnderflow}, {0x20, fp::kAbsInexact},
};

// nrx_control87 rebuilds exactly these bits, 0x1F3F, and carries the others over from the current
// word.
constexpr uint32_t kCwMapped = fp::kX87ExceptionMasks | fp::kX87PrecisionMask | fp::kX87RoundMask |
                               fp::kX87InfinityControl;

uint32_t exceptionsToAbstract(uint32_t hw) {
  uint32_t a = 0;
  for (const BitMap& m : kExceptionBits) {
    if ((hw & m.hardware) != 0) a |= m.abstract;
  }
  return a;
}

uint32_t controlToAbstract(uint32_t cw) {
  uint32_t a = exceptionsToAbstract(cw);
  a |= (cw & fp::kX87RoundMask) >> 2;  // 0x400 -> 0x100, 0x800 -> 0x200
  switch (cw & fp::kX87PrecisionMask) {
    case 0x000:
      a |= fp::kAbsPrecision24;
      break;
    case 0x200:
      a |= fp::kAbsPrecision53;
      break;
    default:  // 0x300 (64 bits) and the reserved 0x100
      a |= fp::kAbsPrecision64;
      break;
  }
  if ((cw & fp::kX87InfinityControl) != 0) a |= fp::kAbsInfinity;
  return a;
}

// Inverse of controlToAbstract, except that the reserved precision 0x100 comes back as 0x300. For
// example 0x8001F gives 0x33F: all six exception masks, 64-bit precision, round to nearest.
uint32_t abstractToControl(uint32_t a) {
  uint32_t cw = 0;
  for (const BitMap& m : kExceptionBits) {
    if ((a & m.abstract) != 0) cw |= m.hardware;
  }
  cw |= (a & fp::kAbsRoundMask) << 2;
  switch (a & fp::kAbsPrecisionMask) {
    case fp::kAbsPrecision64:
      cw |= 0x300;
      break;
    case fp::kAbsPrecision53:
      cw |= 0x200;
      break;
    default:  // 24 bits, and both precision bits together
      break;
  }
  if ((a & fp::kAbsInfinity) != 0) cw |= fp::kX87InfinityControl;
  return cw;
}

uint64_t bitsOf(double x) {
  uint64_t b;
  __builtin_memcpy(&b, &x, sizeof b);
  return b;
}

constexpr uint64_t kExponentMask = 0x7FF0000000000000ull;
constexpr uint64_t kFractionMask = 0x000FFFFFFFFFFFFFull;

}  // namespace

extern "C" {

uint32_t ps_get_cw_fpu(void) { return fp::readX87Control(); }

uint32_t ps_set_cw_fpu(uint32_t value, uint32_t mask) {
  const uint16_t prev = fp::readX87Control();
  fp::writeX87Control(static_cast<uint16_t>((prev & ~mask) | (value & mask)));
  return prev;
}

uint32_t ps_get_sw_fpu(void) { return fp::readX87Status(); }

uint32_t ps_clear_fpu(void) {
  // The flags must be read first, because fnclex erases them.
  const uint16_t sw = fp::readX87Status();
  fp::clearX87Exceptions();
  return sw;
}

void nrx_set_cw_fpu(uint32_t cw) { fp::writeX87Control(static_cast<uint16_t>(cw)); }

// value must lie within mask, since it is ORed in unmasked. The control word is loaded only when
// the field differs.
uint32_t nrx_set_rcpc_fpu(uint32_t value, uint32_t mask) {
  const uint16_t prev = fp::readX87Control();
  if ((prev & mask) != value) fp::writeX87Control(static_cast<uint16_t>((prev & ~mask) | value));
  return prev;
}

uint32_t ps_get_ssx(void) { return fp::readMxcsr(); }

uint32_t ps_set_ssx(uint32_t value, uint32_t mask) {
  const uint32_t prev = fp::readMxcsr();
  fp::writeMxcsr((prev & ~mask) | (value & mask));
  return prev;
}

// Replaces the whole word, sticky flags included; a reserved bit set in mxcsr makes ldmxcsr fault.
void nrx_set_cw_ssx(uint32_t mxcsr) { fp::writeMxcsr(mxcsr); }

// rc is given in place, as 0x2000 and not 1. With MXCSR at 0x7F80, rc 0 loads 0x1F80 and returns
// 0x7F80.
uint32_t nrx_set_rc_ssx(uint32_t rc) {
  const uint32_t prev = fp::readMxcsr();
  if ((prev & fp::kRoundMask) != rc) fp::writeMxcsr((prev & ~fp::kRoundMask) | rc);
  return prev;
}

uint32_t nrx_clear_ssx(void) {
  const uint32_t prev = fp::readMxcsr();
  fp::writeMxcsr(fp::kMxcsrDefault);
  return prev;
}

// Tells whether the processor supports DAZ, not whether it is on. fxsave needs a 16-byte aligned
// 512-byte area and puts the mask of writable MXCSR bits at bytes 28 to 31; a zero mask means a
// processor without DAZ.
int32_t nrx_tst_daz_ssx(void) {
  alignas(16) uint8_t area[512];
  for (uint8_t& b : area) b = 0;
  asm volatile("fxsave %0" : "=m"(area) : : "memory");
  const uint32_t mxcsrMask = static_cast<uint32_t>(area[28]) | (static_cast<uint32_t>(area[29]) << 8) |
                             (static_cast<uint32_t>(area[30]) << 16) | (static_cast<uint32_t>(area[31]) << 24);
  return mxcsrMask != 0 && (mxcsrMask & fp::kDenormalsAreZero) != 0 ? 1 : 0;
}

// Returns the merged new word, not the previous one. With mask 0 and a control word of 0x037F it
// returns 0x8001F, and the reserved bit 0x40 survives the rewrite.
uint32_t nrx_control87(uint32_t newWord, uint32_t mask) {
  const uint16_t cw = fp::readX87Control();
  const uint32_t abstract = (newWord & mask) | (controlToAbstract(cw) & ~mask);
  // Bits the abstract word does not describe (the reserved ones) stay.
  fp::writeX87Control(static_cast<uint16_t>((cw & ~kCwMapped) | abstractToControl(abstract)));
  return abstract;
}

uint32_t nrx_status87(void) { return exceptionsToAbstract(fp::readX87Status() & fp::kX87ExceptionFlags); }

uint32_t nrx_clear87(void) {
  const uint16_t sw = fp::readX87Status();
  fp::clearX87Exceptions();
  return exceptionsToAbstract(sw & fp::kX87ExceptionFlags);
}

// An all-ones exponent with a zero fraction is an infinity, hence the second test. Integer tests
// raise no floating-point flag, even for a signaling NaN.
int32_t nrx_isnan(double x) {
  const uint64_t b = bitsOf(x);
  return (b & kExponentMask) == kExponentMask && (b & kFractionMask) != 0 ? 1 : 0;
}

int32_t nrx_finite(double x) { return (bitsOf(x) & kExponentMask) != kExponentMask ? 1 : 0; }

}  // extern "C"
