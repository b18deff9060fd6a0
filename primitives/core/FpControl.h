// Reading and changing MXCSR and the x87 control word from C++ code.
//
// GCC moves floating-point arithmetic freely across a bare _mm_setcsr or
// fldcw, so every access here is an asm volatile with a memory clobber, and
// values computed under a changed mode are pinned with nrx::fpenv::pin:
//
//   nrx::fpenv::ScopedMxcsr mode(nrx::fpenv::kRoundTowardZero, nrx::fpenv::kRoundMask);
//   nrx::fpenv::pin(x);            // x may not be read before the change
//   int32_t y = _mm_cvtss_si32(_mm_set_ss(x * scale));
//   nrx::fpenv::pin(y);            // y must be ready before the restore
//
// Loads and stores through memory are already ordered by the clobbers. The
// translation units that run arithmetic under a mode they set also build
// with -frounding-math, so constant folding never assumes round to nearest.
// The conversions and the float-to-integer products use ScopedMxcsr; the
// exported ps_/nrx_ helpers are built on the same accessors.
#ifndef NRX_CORE_FPCONTROL_H
#define NRX_CORE_FPCONTROL_H

#ifdef __FAST_MATH__
#error "the primitives rely on IEEE semantics; build them without -ffast-math"
#endif

#include <immintrin.h>

#include <cstdint>
#include <type_traits>

namespace nrx {
namespace fpenv {

// MXCSR fields.
constexpr uint32_t kExceptionFlags = 0x003F;
constexpr uint32_t kDenormalsAreZero = 0x0040;
constexpr uint32_t kExceptionMasks = 0x1F80;
constexpr uint32_t kRoundMask = 0x6000;
constexpr uint32_t kRoundNearest = 0x0000;
constexpr uint32_t kRoundDown = 0x2000;
constexpr uint32_t kRoundUp = 0x4000;
constexpr uint32_t kRoundTowardZero = 0x6000;
constexpr uint32_t kFlushToZero = 0x8000;
constexpr uint32_t kMxcsrDefault = 0x1F80;

// x87 control word fields.
constexpr uint16_t kX87ExceptionMasks = 0x003F;
constexpr uint16_t kX87PrecisionMask = 0x0300;
constexpr uint16_t kX87RoundMask = 0x0C00;
constexpr uint16_t kX87InfinityControl = 0x1000;
// x87 status word exception flags.
constexpr uint16_t kX87ExceptionFlags = 0x003F;

inline void compilerBarrier() { asm volatile("" : : : "memory"); }

inline uint32_t readMxcsr() {
  uint32_t v;
  asm volatile("stmxcsr %0" : "=m"(v) : : "memory");
  return v;
}

inline void writeMxcsr(uint32_t v) { asm volatile("ldmxcsr %0" : : "m"(v) : "memory"); }

inline uint16_t readX87Control() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw) : : "memory");
  return cw;
}

inline void writeX87Control(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw) : "memory"); }

inline uint16_t readX87Status() {
  uint16_t sw;
  asm volatile("fnstsw %0" : "=m"(sw) : : "memory");
  return sw;
}

inline void clearX87Exceptions() { asm volatile("fnclex" : : : "memory"); }

// Makes the compiler treat v as produced and consumed at this point, so the
// arithmetic that reads or writes it stays on its side of a mode change.
inline void pin(float& v) { asm volatile("" : "+x"(v)); }
inline void pin(double& v) { asm volatile("" : "+x"(v)); }
inline void pin(long double& v) { asm volatile("" : "+m"(v) : : "memory"); }
inline void pin(__m128& v) { asm volatile("" : "+x"(v)); }
inline void pin(__m128d& v) { asm volatile("" : "+x"(v)); }
inline void pin(__m128i& v) { asm volatile("" : "+x"(v)); }
template <typename T, typename = std::enable_if_t<std::is_integral_v<T> || std::is_pointer_v<T>>>
inline void pin(T& v) {
  asm volatile("" : "+r"(v));
}
template <typename T, typename... Rest>
inline void pin(T& first, Rest&... rest) {
  pin(first);
  (pin(rest), ...);
}

// Sets the bits of mask in MXCSR to those of value for its lifetime.
class ScopedMxcsr {
 public:
  enum class Restore {
    kMaskedBits,  // put back only the changed field; flags raised meanwhile stay
    kWholeWord,   // load the saved word back whole, flags included
  };

  ScopedMxcsr(uint32_t value, uint32_t mask, Restore restore = Restore::kMaskedBits)
      : mSaved(readMxcsr()), mMask(mask), mRestore(restore) {
    writeMxcsr((mSaved & ~mask) | (value & mask));
  }
  ~ScopedMxcsr() {
    if (mRestore == Restore::kWholeWord) {
      writeMxcsr(mSaved);
    } else {
      writeMxcsr((readMxcsr() & ~mMask) | (mSaved & mMask));
    }
  }
  ScopedMxcsr(const ScopedMxcsr&) = delete;
  ScopedMxcsr& operator=(const ScopedMxcsr&) = delete;

  uint32_t saved() const { return mSaved; }

 private:
  const uint32_t mSaved;
  const uint32_t mMask;
  const Restore mRestore;
};

// Sets the bits of mask in the x87 control word to those of value for its
// lifetime, for extended-precision steps written in long double.
class ScopedX87Control {
 public:
  ScopedX87Control(uint16_t value, uint16_t mask) : mSaved(readX87Control()) {
    writeX87Control(static_cast<uint16_t>((mSaved & ~mask) | (value & mask)));
  }
  ~ScopedX87Control() { writeX87Control(mSaved); }
  ScopedX87Control(const ScopedX87Control&) = delete;
  ScopedX87Control& operator=(const ScopedX87Control&) = delete;

  uint16_t saved() const { return mSaved; }

 private:
  const uint16_t mSaved;
};

}  // namespace fpenv
}  // namespace nrx

#endif
