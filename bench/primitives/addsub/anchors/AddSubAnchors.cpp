/*
 * Scalar reference loops for adding and subtracting arrays of floats, doubles and integers, out of
 * place or into the second operand. The scaled integer loops form the exact result in a wider type
 * and pass it to scaled or scaledNarrow, which round, shift and clamp it. The loops hold no state,
 * and a count of zero or less writes nothing. Keeping them out of line makes a caller pay for a
 * real call and keeps its constants out of the loop.
 */
#include "bench/primitives/addsub/anchors/AddSubAnchors.h"

namespace nrxbench {

__attribute__((noinline)) void anchorAdd_32f(const float* a, const float* b, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] + b[i];
}

__attribute__((noinline)) void anchorAdd_32f_I(const float* s, float* sd, int n) {
  for (int i = 0; i < n; ++i) sd[i] += s[i];
}

// The first operand is subtracted from the second: a = 5 and b = 8 give 3. The in-place form
// agrees, with sd as the second operand.
__attribute__((noinline)) void anchorSub_32f(const float* a, const float* b, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = b[i] - a[i];
}

__attribute__((noinline)) void anchorSub_32f_I(const float* s, float* sd, int n) {
  for (int i = 0; i < n; ++i) sd[i] -= s[i];
}

__attribute__((noinline)) void anchorAddC_32f(const float* a, float c, float* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] + c;
}

__attribute__((noinline)) void anchorAdd_64f(const double* a, const double* b, double* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = a[i] + b[i];
}

__attribute__((noinline)) void anchorSub_64f(const double* a, const double* b, double* d, int n) {
  for (int i = 0; i < n; ++i) d[i] = b[i] - a[i];
}

namespace {

inline int32_t scaled(int64_t r, int sf) {
  // A difference of two int32_t is below 2^32 in size, so from sf 33 on it is less than one half
  // and rounds to 0. At sf 32 it can still round to 1.
  if (sf > 32) return 0;
  if (sf > 0) {
    const int64_t q = r >> sf;
    // Ties go to the even quotient, as q's low bit decides. With sf 1, r = 5 has q = 2 and gives 5
    // >> 1 = 2, while r = 7 has q = 3 and gives 8 >> 1 = 4.
    r = (r + (int64_t{1} << (sf - 1)) - 1 + (q & 1)) >> sf;
  } else if (sf < 0) {
    if (r == 0) return 0;
    // From -31 down even r = 1 passes INT32_MAX, and -1 gives INT32_MIN or less, so the sign
    // settles it. Above that the product stays below 2^62 and cannot overflow.
    if (sf <= -31) return r > 0 ? INT32_MAX : INT32_MIN;
    r *= int64_t{1} << -sf;
  }
  return r > INT32_MAX ? INT32_MAX : (r < INT32_MIN ? INT32_MIN : static_cast<int32_t>(r));
}

}  // namespace

__attribute__((noinline)) void anchorSub_32s_Sfs(const int32_t* a, const int32_t* b, int32_t* d, int n, int sf) {
  for (int i = 0; i < n; ++i) d[i] = scaled(int64_t{b[i]} - a[i], sf);
}

namespace {

// The rule for a result r of at most 18 bits: zero above the zero-fill
// limit, the rounding shift, the sign at and below the bound limit,
// otherwise the shift left; then the clamp to [lo, hi].
inline int32_t scaledNarrow(int32_t r, int sf, int32_t lo, int32_t hi, int zeroFill, int bound) {
  // At sf 17 the widest 16-bit sum, -65536, is exactly -0.5 and rounds to the even 0, hence a
  // limit of 16. For bytes 510 / 1024 is below one half, hence 9.
  if (sf > zeroFill) return 0;
  if (sf > 0) {
    r = (r + (1 << (sf - 1)) - 1 + ((r >> sf) & 1)) >> sf;
  } else if (sf < 0) {
    if (sf <= bound) return r > 0 ? hi : (r < 0 ? lo : 0);
    // Shifting as unsigned avoids a left shift of a negative value. The widest case, -65536 at sf
    // -15, is -2^31 and just fits.
    r = static_cast<int32_t>(static_cast<uint32_t>(r) << -sf);
  }
  return r > hi ? hi : (r < lo ? lo : r);
}

}  // namespace

__attribute__((noinline)) void anchorAdd_16s_Sfs(const int16_t* a, const int16_t* b, int16_t* d, int n, int sf) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<int16_t>(scaledNarrow(a[i] + b[i], sf, -32768, 32767, 16, -16));
}

__attribute__((noinline)) void anchorSub_16s(const int16_t* a, const int16_t* b, int16_t* d, int n) {
  for (int i = 0; i < n; ++i) {
    const int32_t r = b[i] - a[i];
    d[i] = static_cast<int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r));
  }
}

__attribute__((noinline)) void anchorAddC_8u_Sfs(const uint8_t* a, uint8_t val, uint8_t* d, int n, int sf) {
  for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(scaledNarrow(a[i] + val, sf, 0, 255, 9, -8));
}

__attribute__((noinline)) void anchorSubC_16sc_Sfs(const int16_t* a, int16_t valRe, int16_t valIm, int16_t* d, int n,
                                                   int sf) {
  // n counts complex values, so 2 * n int16_t are read and written.
  for (int i = 0; i < n; ++i) {
    d[2 * i] = static_cast<int16_t>(scaledNarrow(a[2 * i] - valRe, sf, -32768, 32767, 16, -16));
    d[2 * i + 1] = static_cast<int16_t>(scaledNarrow(a[2 * i + 1] - valIm, sf, -32768, 32767, 16, -16));
  }
}

__attribute__((noinline)) void anchorAdd_16s32f(const int16_t* a, const int16_t* b, float* d, int n) {
  // The int sum lies within -65536 to 65534, which a float holds exactly.
  for (int i = 0; i < n; ++i) d[i] = static_cast<float>(a[i] + b[i]);
}

}  // namespace nrxbench
