// The plain loops of the integer multiplication benchmark, declared once
// for each of the two builds of IntAnchorLoops.inc: plain (O2, without
// vectorising) and vectorised (O3 with SSE4.1); the 32-bit forms of the
// narrow products that the compiler does vectorise; and the 32-bit
// products written with intrinsics.
#ifndef QAST_BENCH_PRIMITIVES_MULINT_ANCHORS_INTANCHORS_H
#define QAST_BENCH_PRIMITIVES_MULINT_ANCHORS_INTANCHORS_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>

// Gives integer products a common calling form across four namespaces: each result is the exact
// product times 2^-sf, saturated to the type of d, so a negative sf scales up. The narrow and wide
// namespaces repeat some of these names with the same arguments, which lets a caller switch
// implementation by namespace alone. Their two sets do not overlap, and some products, such as
// mul16sc and sqr16u, appear in neither.
#define QAST_MULINT_ANCHOR_DECLARATIONS                                                   \
  void mul16s(const int16_t* a, const int16_t* b, int16_t* d, size_t n, int sf);         \
  void mul16sInPlace(const int16_t* s, int16_t* d, size_t n, int sf);                    \
  void mulC16s(const int16_t* a, int16_t v, int16_t* d, size_t n, int sf);               \
  void mulC16sInPlace(int16_t v, int16_t* d, size_t n, int sf);                          \
  void mul8u(const uint8_t* a, const uint8_t* b, uint8_t* d, size_t n, int sf);          \
  void mul8uInPlace(const uint8_t* s, uint8_t* d, size_t n, int sf);                     \
  void mulC8u(const uint8_t* a, uint8_t v, uint8_t* d, size_t n, int sf);                \
  void mulC8uInPlace(uint8_t v, uint8_t* d, size_t n, int sf);                           \
  void mul16u16s(const uint16_t* a, const int16_t* b, int16_t* d, size_t n, int sf);     \
  void mul16s32s(const int16_t* a, const int16_t* b, int32_t* d, size_t n, int sf);      \
  void sqr16s(const int16_t* a, int16_t* d, size_t n, int sf);                           \
  void sqr16sInPlace(int16_t* d, size_t n, int sf);                                      \
  void sqr16sc(const nrx16sc* a, nrx16sc* d, size_t n, int sf);                          \
  void sqr8u(const uint8_t* a, uint8_t* d, size_t n, int sf);                            \
  void sqr16u(const uint16_t* a, uint16_t* d, size_t n, int sf);                          \
  void mul16sc(const nrx16sc* a, const nrx16sc* b, nrx16sc* d, size_t n, int sf);         \
  void mul16scInPlace(const nrx16sc* s, nrx16sc* d, size_t n, int sf);                    \
  void mulC16sc(const nrx16sc* a, nrx16sc v, nrx16sc* d, size_t n, int sf);               \
  void mulC16scInPlace(nrx16sc v, nrx16sc* d, size_t n, int sf);                          \
  void mulC32s(const int32_t* a, int32_t v, int32_t* d, size_t n, int sf);                \
  void mulC32sc(const nrx32sc* a, nrx32sc v, nrx32sc* d, size_t n, int sf);               \
  void mul32s(const int32_t* a, const int32_t* b, int32_t* d, size_t n, int sf);          \
  void mul32sc(const nrx32sc* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf);         \
  void mul32s32sc(const int32_t* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf);

namespace mulintanchor {
namespace plain {
QAST_MULINT_ANCHOR_DECLARATIONS
}
namespace vectorised {
QAST_MULINT_ANCHOR_DECLARATIONS
}
// The 8- and 16-bit products in 32-bit arithmetic, vectorised (O3i32).
namespace narrow {
// Adds 2^(sf-1) - 1 plus the quotient's low bit before shifting, so ties go to even: at sf 2, 6
// becomes (6+1+1)>>2 = 2 and 10 becomes (10+1+0)>>2 = 2. Above sf 30 it calls a copy of the 64-bit
// loops nested inside narrow, not the one in plain.
void mul16s(const int16_t* a, const int16_t* b, int16_t* d, size_t n, int sf);
void mul16sInPlace(const int16_t* s, int16_t* d, size_t n, int sf);
void mulC16s(const int16_t* a, int16_t v, int16_t* d, size_t n, int sf);
// With sf -3, 50 * 100 = 5000 becomes 40000 and saturates to 32767.
void mulC16sInPlace(int16_t v, int16_t* d, size_t n, int sf);
void sqr16s(const int16_t* a, int16_t* d, size_t n, int sf);
void sqr16sInPlace(int16_t* d, size_t n, int sf);
// The limit here is sf 16: 65535 * 32767 = 2147385345 plus a rounding term of at most 32768 still
// fits in int32_t.
void mul16u16s(const uint16_t* a, const int16_t* b, int16_t* d, size_t n, int sf);
// At sf 8, 200 * 200 = 40000 gives 156; at sf 0 it saturates to 255.
void mul8u(const uint8_t* a, const uint8_t* b, uint8_t* d, size_t n, int sf);
void mul8uInPlace(const uint8_t* s, uint8_t* d, size_t n, int sf);
void mulC8u(const uint8_t* a, uint8_t v, uint8_t* d, size_t n, int sf);
void mulC8uInPlace(uint8_t v, uint8_t* d, size_t n, int sf);
void sqr8u(const uint8_t* a, uint8_t* d, size_t n, int sf);
}  // namespace narrow
// The 32-bit products with SSE4.1 intrinsics (O3v).
namespace wide {
void mulC32s(const int32_t* a, int32_t v, int32_t* d, size_t n, int sf);
// Rounds from the floor quotient: (1+2i)(3+4i) = -5+10i at sf 1 gives -2+5i, as -2.5 floors to -3
// and the tie steps up to the even -2.
void mulC32sc(const nrx32sc* a, nrx32sc v, nrx32sc* d, size_t n, int sf);
// Returns zeros from sf 63, not 64 as its neighbours do: the largest product, 2^62, would scale to
// 0.5, which rounds to 0.
void mul32s(const int32_t* a, const int32_t* b, int32_t* d, size_t n, int sf);
void mul32sc(const nrx32sc* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf);
void mul32s32sc(const int32_t* a, const nrx32sc* b, nrx32sc* d, size_t n, int sf);
}  // namespace wide
}  // namespace mulintanchor

#undef QAST_MULINT_ANCHOR_DECLARATIONS

#endif
