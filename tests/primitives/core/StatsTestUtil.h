// Helpers shared by the tests of the statistics, dot-product and sorting
// families: deterministic data, element access at any byte address, and
// operands whose untouched state a failed call can be checked against.
#ifndef QAST_TESTS_PRIMITIVES_CORE_STATSTESTUTIL_H
#define QAST_TESTS_PRIMITIVES_CORE_STATSTESTUTIL_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "tests/support/primitives/GuardedBuffer.h"

namespace statstest {

// xorshift64*, so every test sees the same data on every run.
class Rng {
 public:
  explicit Rng(uint64_t seed) : mState(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t next() {
    mState ^= mState >> 12;
    mState ^= mState << 25;
    mState ^= mState >> 27;
    return mState * 2685821657736338717ull;
  }
  // Uniform in [lo, hi].
  int64_t range(int64_t lo, int64_t hi) {
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
  // Uniform in [0, 1).
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t mState;
};

template <typename T>
T get(const T* p, size_t i) {
  T v;
  std::memcpy(&v, p + i, sizeof v);
  return v;
}

template <typename T>
void put(T* p, size_t i, T v) {
  std::memcpy(p + i, &v, sizeof v);
}

// A guarded vector at a byte offset, filled from values.
template <typename T>
class Placed {
 public:
  Placed(const std::vector<T>& values, size_t byteOffset)
      : mBuf(values.empty() ? 1 : values.size(), byteOffset), mCount(values.size()) {
    if (!values.empty()) std::memcpy(mBuf.ptr(), values.data(), values.size() * sizeof(T));
  }
  T* ptr() { return mBuf.ptr(); }
  std::vector<T> values() const {
    std::vector<T> v(mCount);
    if (mCount) std::memcpy(v.data(), mBuf.ptr(), mCount * sizeof(T));
    return v;
  }
  ::testing::AssertionResult guardsIntact() const { return mBuf.guardsIntact(); }

 private:
  nrxtest::GuardedBuffer<T> mBuf;
  size_t mCount;
};

// Operands of a status-table run: inputs filled with random bytes, outputs
// left at the sentinel; unchanged() holds while no call has written or
// read past anything.
class Operands {
 public:
  template <typename T>
  T* in(size_t count, size_t byteOffset = 0) {
    mIns.push_back(std::make_unique<nrxtest::GuardedBytes>(count * sizeof(T), byteOffset));
    mIns.back()->fillRandom(static_cast<uint32_t>(mIns.size() * 7 + 1));
    mSnaps.push_back(mIns.back()->snapshot());
    return reinterpret_cast<T*>(mIns.back()->data());
  }
  template <typename T>
  T* out(size_t count, size_t byteOffset = 0) {
    mOuts.push_back(std::make_unique<nrxtest::GuardedBytes>(count * sizeof(T), byteOffset));
    return reinterpret_cast<T*>(mOuts.back()->data());
  }
  ::testing::AssertionResult unchanged() const {
    for (size_t i = 0; i < mIns.size(); ++i) {
      ::testing::AssertionResult r = mIns[i]->unchangedSince(mSnaps[i]);
      if (!r) return r << " (input " << i << ")";
    }
    for (size_t i = 0; i < mOuts.size(); ++i) {
      ::testing::AssertionResult r = mOuts[i]->untouched();
      if (!r) return r << " (output " << i << ")";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  std::vector<std::unique_ptr<nrxtest::GuardedBytes>> mIns;
  std::vector<std::vector<uint8_t>> mSnaps;
  std::vector<std::unique_ptr<nrxtest::GuardedBytes>> mOuts;
};

inline float nanf32() { return std::numeric_limits<float>::quiet_NaN(); }
inline double nanf64() { return std::numeric_limits<double>::quiet_NaN(); }

template <typename F>
uint64_t bitsOf(F v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof v);
  return b;
}

}  // namespace statstest

#endif
