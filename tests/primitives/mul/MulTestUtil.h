// Helpers shared by the tests of the multiplication family.
#ifndef QAST_TESTS_PRIMITIVES_MUL_MULTESTUTIL_H
#define QAST_TESTS_PRIMITIVES_MUL_MULTESTUTIL_H

#include <gtest/gtest.h>

#include <nrx.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <type_traits>
#include <vector>

#include "tests/support/primitives/GuardedBuffer.h"

namespace multest {

// Elements at any byte address, through their bytes.
template <typename T>
T get(const T* p, size_t i) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(p) + i * sizeof(T), sizeof v);
  return v;
}

template <typename T>
void put(T* p, size_t i, T v) {
  std::memcpy(reinterpret_cast<uint8_t*>(p) + i * sizeof(T), &v, sizeof v);
}

template <typename T>
std::vector<T> values(const T* p, size_t n) {
  std::vector<T> v(n);
  std::memcpy(v.data(), p, n * sizeof(T));
  return v;
}

template <typename T>
void putAll(T* p, const std::vector<T>& v) {
  std::memcpy(p, v.data(), v.size() * sizeof(T));
}

// The same bytes read as another type of the same size.
template <typename To, typename From>
To reinterpretBits(From v) {
  static_assert(sizeof(To) == sizeof(From), "same size");
  To t;
  std::memcpy(&t, &v, sizeof t);
  return t;
}

inline float bitsToFloat(uint32_t b) { return reinterpretBits<float>(b); }
inline double bitsToDouble(uint64_t b) { return reinterpretBits<double>(b); }
inline uint32_t floatBits(float f) { return reinterpretBits<uint32_t>(f); }
inline uint64_t doubleBits(double d) { return reinterpretBits<uint64_t>(d); }

// For the status tables: the destination still holds its sentinel and the
// source its bytes of before.
inline std::function<::testing::AssertionResult()> nothingWritten(const nrxtest::GuardedBytes& dst,
                                                                   const nrxtest::GuardedBytes& src) {
  const std::vector<uint8_t> before = src.snapshot();
  return [&dst, &src, before]() -> ::testing::AssertionResult {
    ::testing::AssertionResult r = dst.untouched();
    return r ? src.unchangedSince(before) : r;
  };
}

// A scalar of type F: a quarter random bit patterns (NaNs, infinities,
// subnormals and huge values among them), the rest moderate values whose
// products round.
template <typename F>
F randomScalar(std::mt19937& rng) {
  std::uniform_int_distribution<uint64_t> bits;
  if (rng() % 4 == 0) {
    if constexpr (sizeof(F) == 4) {
      return bitsToFloat(static_cast<uint32_t>(bits(rng)));
    } else {
      return bitsToDouble(bits(rng));
    }
  }
  std::uniform_real_distribution<F> mantissa(1, 2);
  const int e = static_cast<int>(rng() % 41) - 20;
  const F m = mantissa(rng);
  const F v = static_cast<F>(std::ldexp(m, e));
  return rng() % 2 ? -v : v;
}

template <typename T>
T randomElement(std::mt19937& rng) {
  if constexpr (std::is_floating_point_v<T>) {
    return randomScalar<T>(rng);
  } else {
    using F = decltype(T{}.re);
    const F re = randomScalar<F>(rng);
    const F im = randomScalar<F>(rng);
    return T{re, im};
  }
}

template <typename T>
std::vector<T> randomElements(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<T> v(n);
  for (T& x : v) x = randomElement<T>(rng);
  return v;
}

// A guarded vector at a byte offset, holding the given values.
template <typename T>
struct Vec {
  nrxtest::GuardedBuffer<T> buf;
  Vec(const std::vector<T>& v, size_t offset) : buf(v.size(), offset) { putAll(buf.ptr(), v); }
  Vec(size_t n, size_t offset) : buf(n, offset) {}
  T* ptr() { return buf.ptr(); }
  std::vector<T> get() const { return values(buf.ptr(), buf.count()); }
};

// Byte offsets from a 64-byte aligned base: aligned, every 4- and 8-byte
// class within 16 bytes, and one that is no multiple of any element size.
inline const std::vector<size_t>& pointerOffsets() {
  static const std::vector<size_t> kOffsets{0, 2, 4, 8, 12, 1};
  return kOffsets;
}

}  // namespace multest

#endif
