#ifndef QAST_TESTS_PRIMITIVES_FFT_FFTTESTUTIL_H
#define QAST_TESTS_PRIMITIVES_FFT_FFTTESTUTIL_H

#include <gtest/gtest.h>
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "tests/support/fft/FftModel.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace ffttest {

using fftmodel::Cf;

// The context header as this build lays it out: 22 words at their natural
// alignment, the address words 8 bytes wide.
constexpr size_t kWordOffset[22] = {0,  4,  8,  12, 16, 20, 24, 28, 32,  40,  48,
                                    56, 64, 68, 72, 80, 88, 92, 96, 104, 112, 120};
constexpr size_t kHeaderBytes = 128;

inline int32_t word32(const void* ctx, int w) {
  int32_t v;
  std::memcpy(&v, static_cast<const uint8_t*>(ctx) + kWordOffset[w], sizeof v);
  return v;
}
inline float wordFloat(const void* ctx, int w) {
  float v;
  std::memcpy(&v, static_cast<const uint8_t*>(ctx) + kWordOffset[w], sizeof v);
  return v;
}
inline uint8_t* wordAddress(const void* ctx, int w) {
  uint8_t* v;
  std::memcpy(&v, static_cast<const uint8_t*>(ctx) + kWordOffset[w], sizeof v);
  return v;
}
inline uintptr_t addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

enum class Type { kComplex, kSplit, kReal };

// The four scaling flags of a context.
constexpr int kFlags[] = {nrxFftScaleForward, nrxFftScaleInverse, nrxFftScaleSqrt, nrxFftNoScale};

struct Sizes {
  int context = -1;
  int init = -1;
  int work = -1;
};

Sizes getSizes(Type type, int order, int flag);

// A context built with Init in guarded memory at a chosen misalignment,
// with an init buffer of exactly the reported size (or none when the size
// is 0).
class BuiltContext {
 public:
  BuiltContext(Type type, int order, int flag, size_t offset = 0, int hint = 0);
  nrxStatus status() const { return mStatus; }
  void* ctx() const { return mCtx; }
  const nrxsFFTContext_C_32fc* complex() const { return static_cast<const nrxsFFTContext_C_32fc*>(mCtx); }
  const nrxsFFTContext_C_32f* split() const { return static_cast<const nrxsFFTContext_C_32f*>(mCtx); }
  const Sizes& sizes() const { return mSizes; }
  const nrxtest::GuardedBytes& memory() const { return *mMem; }
  int order() const { return mOrder; }
  float scale() const { return wordFloat(mCtx, 4); }

 private:
  Sizes mSizes;
  int mOrder;
  std::unique_ptr<nrxtest::GuardedBytes> mMem;
  std::vector<uint8_t> mInit;
  void* mCtx = nullptr;
  nrxStatus mStatus;
};

// The sine table Init uses for a context of this (real) order: the fixed
// table's values to order 10, the computed table of the order above.
std::vector<float> sineTableFor(int order, int* sineOrder);

inline std::vector<Cf> toCf(const nrx32fc* p, size_t n) {
  std::vector<Cf> v(n);
  std::memcpy(v.data(), p, n * sizeof(Cf));
  return v;
}
inline void fromCf(const std::vector<Cf>& v, nrx32fc* p) { std::memcpy(p, v.data(), v.size() * sizeof(Cf)); }

// Bit-for-bit equality of complex vectors, naming the first element that
// differs.
::testing::AssertionResult sameBits(const std::vector<Cf>& actual, const std::vector<Cf>& expected);
// Bit-for-bit equality of vectors of floats, doubles or integers, naming
// the first element that differs.
template <typename T>
::testing::AssertionResult sameElementBits(const std::vector<T>& actual, const std::vector<T>& expected) {
  if (actual.size() != expected.size()) {
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size();
  }
  for (size_t i = 0; i < actual.size(); ++i) {
    if (std::memcmp(&actual[i], &expected[i], sizeof(T)) != 0) {
      return ::testing::AssertionFailure() << "element " << i << " is " << actual[i] << ", expected " << expected[i];
    }
  }
  return ::testing::AssertionSuccess();
}
// Runs sameAsAlone(t) four times on each of `threads` threads at once and
// expects every call to report the single-thread result.
void expectThreadsAgree(int threads, const std::function<bool(int thread)>& sameAsAlone);

// Equal in value (+0 == -0, NaN == NaN).
::testing::AssertionResult sameValues(const std::vector<Cf>& actual, const std::vector<Cf>& expected);

// Interleaved and split vectors in guarded memory at a byte offset.
struct SplitVectors {
  SplitVectors(size_t n, size_t offsetRe, size_t offsetIm) : re(n, offsetRe), im(n, offsetIm) {}
  void set(const std::vector<Cf>& v);
  std::vector<Cf> get() const;
  nrxtest::GuardedBuffer<float> re;
  nrxtest::GuardedBuffer<float> im;
};

// Memory of `bytes` (whole pages) mapped PROT_NONE, so any access faults;
// nullptr if the mapping fails. Never unmapped: tests run it in death tests.
void* inaccessiblePage(size_t bytes);

}  // namespace ffttest

#endif
