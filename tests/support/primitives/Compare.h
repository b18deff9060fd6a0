#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_COMPARE_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_COMPARE_H

#include <gtest/gtest.h>

#include <nrx.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace nrxtest {

// Byte-for-byte equality of n elements; pointers may have any alignment.
::testing::AssertionResult bytesEqual(const void* actual, const void* expected, size_t bytes);

template <typename T>
::testing::AssertionResult bitEqual(const T* actual, const T* expected, size_t n) {
  ::testing::AssertionResult r = bytesEqual(actual, expected, n * sizeof(T));
  if (!r) r << " (element " << sizeof(T) << " bytes)";
  return r;
}

namespace detail {

template <typename F>
bool nanAwareScalarEqual(F a, F b) {
  if (std::isnan(a) && std::isnan(b)) return true;
  using U = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
  U ua;
  U ub;
  std::memcpy(&ua, &a, sizeof a);
  std::memcpy(&ub, &b, sizeof b);
  return ua == ub;
}

}  // namespace detail

// Bit-exact, except that any NaN matches any NaN, for the places where the
// payload is left open. T is float, double, nrx32fc or nrx64fc.
template <typename T>
::testing::AssertionResult nanAwareEqual(const T* actual, const T* expected, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    T a;
    T e;
    std::memcpy(&a, actual + i, sizeof a);
    std::memcpy(&e, expected + i, sizeof e);
    bool same;
    if constexpr (std::is_floating_point_v<T>) {
      same = detail::nanAwareScalarEqual(a, e);
    } else {
      same = detail::nanAwareScalarEqual(a.re, e.re) && detail::nanAwareScalarEqual(a.im, e.im);
    }
    if (!same) return ::testing::AssertionFailure() << "element " << i << " differs";
  }
  return ::testing::AssertionSuccess();
}

// ---- The status table --------------------------------------------------

// Marks the length argument in expectStatusTable's argument list.
struct LenArg {};
inline constexpr LenArg kLen{};

struct StatusTableOptions {
  // Lengths tried with each pointer null in turn: -8 whatever the length.
  std::vector<int> nullLengths{0, 5};
  // Lengths tried with valid pointers: -6.
  std::vector<int> badLengths{0, -1, INT_MIN};
  // Pointer arguments (by their position among the pointers) that may be
  // null, and so are left out of the null rows.
  std::vector<int> nullablePointers{};
  // Checks after every call that nothing was written (guards and sentinels,
  // or a snapshot); may be empty.
  std::function<::testing::AssertionResult()> untouched{};
};

namespace detail {

template <typename... Args>
constexpr std::array<int, sizeof...(Args)> pointerOrdinals() {
  constexpr bool isPtr[] = {std::is_pointer_v<Args>...};
  std::array<int, sizeof...(Args)> ord{};
  int next = 0;
  for (size_t i = 0; i < sizeof...(Args); ++i) ord[i] = isPtr[i] ? next++ : -1;
  return ord;
}

template <typename... Args>
constexpr int pointerCount() {
  return (0 + ... + (std::is_pointer_v<Args> ? 1 : 0));
}

inline int pick(LenArg, int, int, int len) { return len; }
template <typename P>
P* pick(P* p, int ordinal, int nullOrdinal, int) {
  return ordinal == nullOrdinal ? nullptr : p;
}
template <typename V>
V pick(V v, int, int, int) {
  return v;
}

template <typename Fn, typename... Args, size_t... I>
nrxStatus callPicked(Fn& fn, const std::tuple<Args...>& args, std::index_sequence<I...>, int nullOrdinal, int len) {
  constexpr std::array<int, sizeof...(Args)> ord = pointerOrdinals<Args...>();
  return fn(pick(std::get<I>(args), ord[I], nullOrdinal, len)...);
}

}  // namespace detail

// Calls fn with the given valid arguments, kLen standing for the length:
// each pointer null in turn with every null length gives -8, every bad
// length with valid pointers gives -6, and after each call
// options.untouched() holds.
template <typename Fn, typename... Args>
void expectStatusTable(Fn fn, const StatusTableOptions& options, Args... args) {
  const std::tuple<Args...> tuple(args...);
  constexpr int kPointers = detail::pointerCount<Args...>();
  auto verify = [&](const char* what) {
    if (options.untouched) {
      EXPECT_TRUE(options.untouched()) << what;
    }
  };
  for (int p = 0; p < kPointers; ++p) {
    bool nullable = false;
    for (int q : options.nullablePointers) nullable = nullable || q == p;
    if (nullable) continue;
    for (int len : options.nullLengths) {
      SCOPED_TRACE(::testing::Message() << "pointer " << p << " null, len " << len);
      EXPECT_EQ(detail::callPicked(fn, tuple, std::index_sequence_for<Args...>{}, p, len), nrxStatusNullPointer);
      verify("after a null-pointer call");
    }
  }
  for (int len : options.badLengths) {
    SCOPED_TRACE(::testing::Message() << "len " << len);
    EXPECT_EQ(detail::callPicked(fn, tuple, std::index_sequence_for<Args...>{}, -1, len), nrxStatusBadLength);
    verify("after a bad-length call");
  }
}

template <typename Fn, typename... Args>
void expectStatusTable(Fn fn, Args... args) {
  expectStatusTable(fn, StatusTableOptions{}, args...);
}

}  // namespace nrxtest

#endif
