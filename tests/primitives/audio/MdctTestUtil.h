#ifndef QAST_TESTS_PRIMITIVES_AUDIO_MDCTTESTUTIL_H
#define QAST_TESTS_PRIMITIVES_AUDIO_MDCTTESTUTIL_H

#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace nrxtest {
namespace mdct {

// Every accepted length up to 8192.
inline std::vector<int> everyLength() { return {12, 36, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192}; }

// A forward or inverse context built by Init in a vector of exactly the
// reported sizes, with an aligned work buffer of workSize bytes.
class Mdct {
 public:
  Mdct(int n, bool forward) : mN(n), mForward(forward) {
    int ctx = 0, init = 0, buf = 0;
    EXPECT_EQ(nrxsMDCTFwdGetSize_32f(n, &ctx, &init, &buf), nrxStatusOk);
    mMemory.resize(static_cast<size_t>(ctx));
    mInit.resize(static_cast<size_t>(init) + 1);
    if (forward) {
      EXPECT_EQ(nrxsMDCTFwdInit_32f(&mFwd, n, mMemory.data(), mInit.data()), nrxStatusOk);
      EXPECT_EQ(nrxsMDCTFwdGetBufSize_32f(mFwd, &mWork), nrxStatusOk);
    } else {
      EXPECT_EQ(nrxsMDCTInvInit_32f(&mInv, n, mMemory.data(), mInit.data()), nrxStatusOk);
      EXPECT_EQ(nrxsMDCTInvGetBufSize_32f(mInv, &mWork), nrxStatusOk);
    }
    mBuffer.resize(static_cast<size_t>(mWork) + 64);
  }

  int length() const { return mN; }
  int inputLength() const { return mForward ? mN : mN / 2; }
  int outputLength() const { return mForward ? mN / 2 : mN; }
  int workSize() const { return mWork; }
  nrxsMDCTFwdContext_32f* fwd() const { return mFwd; }
  nrxsMDCTInvContext_32f* inv() const { return mInv; }

  // The transform with the given buffer (the context's own aligned one
  // when none is given).
  nrxStatus run(const float* src, float* dst, uint8_t* buffer) const {
    return mForward ? nrxsMDCTFwd_32f(src, dst, mFwd, buffer) : nrxsMDCTInv_32f(src, dst, mInv, buffer);
  }
  nrxStatus run(const float* src, float* dst) { return run(src, dst, alignedBuffer()); }
  nrxStatus runInPlace(float* srcDst, uint8_t* buffer) const {
    return mForward ? nrxsMDCTFwd_32f_I(srcDst, mFwd, buffer) : nrxsMDCTInv_32f_I(srcDst, mInv, buffer);
  }
  uint8_t* alignedBuffer() {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(mBuffer.data()) + 63) & ~uintptr_t{63});
  }

 private:
  int mN;
  bool mForward;
  std::vector<uint8_t> mMemory;
  std::vector<uint8_t> mInit;
  std::vector<uint8_t> mBuffer;
  nrxsMDCTFwdContext_32f* mFwd = nullptr;
  nrxsMDCTInvContext_32f* mInv = nullptr;
  int mWork = 0;
};

inline std::vector<float> randomSignal(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> d(-1.0f, 1.0f);
  std::vector<float> v(n);
  for (float& x : v) x = d(rng);
  return v;
}

// The accuracy bound of the power-of-two paths: (2 + 1.5 log2 N) 2^-24.
inline long double fftBound(int n) { return (2 + 1.5L * std::log2(static_cast<long double>(n))) * std::ldexp(1.0L, -24); }

}  // namespace mdct
}  // namespace nrxtest

#endif
