/*
 * Scalar loops for element-wise add and subtract, kept out of line so each stays a real call.
 * Every subtraction takes the first operand away from the second.
 */
#include "bench/primitives_addsub/AddSubAnchors.h"

namespace nrxbench {

__attribute__((noinline)) void anchorAdd_32f(const float* a, const float* b, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] + b[i];
}

__attribute__((noinline)) void anchorAdd_32f_I(const float* s, float* sd, int n) {
  for (int i = 0; i < n; ++i) sd[i] += s[i];
}

__attribute__((noinline)) void anchorSub_32f(const float* a, const float* b, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = b[i] - a[i];
}

__attribute__((noinline)) void anchorSub_32f_I(const float* s, float* sd, int n) {
  for (int i = 0; i < n; ++i) sd[i] -= s[i];
}

__attribute__((noinline)) void anchorAddC_32f(const float* a, float c, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] + c;
}

namespace {

inline int32_t scaled(int64_t r, int sf) {
  // A difference of two int32_t is below 2^32 in magnitude, so from sf 33 up it is under half a
  // unit.
  if (sf > 32) return 0;
  if (sf > 0) {
    const int64_t q = r >> sf;
    // Ties go to even: at sf 2, 6 gives 8 >> 2 = 2 and 10 gives 11 >> 2 = 2.
    r = (r + (int64_t{1} << (sf - 1)) - 1 + (q & 1)) >> sf;
  } else if (sf < 0) {
    if (r == 0) return 0;
    // Every nonzero r saturates here, and returning early keeps the multiply below 2^62.
    if (sf <= -31) return r > 0 ? INT32_MAX : INT32_MIN;
    r *= int64_t{1} << -sf;
  }
  return r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r));
}

}  // namespace

__attribute__((noinline)) void anchorSub_32s_Sfs(const int32_t* a, const int32_t* b, int32_t* d, int n, int sf) {
  for (int i = 0; i < n; ++i) d[i] = scaled(int64_t{b[i]} - a[i], sf);
}

}  // namespace nrxbench
