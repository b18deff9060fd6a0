// The scale-factor limits of the integer products and squares, one family
// per destination and operand kind (see primitives/core/ScaleRoute.h):
// the largest right shift their _PosSfs kernels serve, and the smallest
// left shift sent to their _Bound kernels.
#ifndef NRX_MUL_SCALEFAMILIES_H
#define NRX_MUL_SCALEFAMILIES_H

#include <cstdint>

#include "primitives/core/ScaleRoute.h"

namespace nrx {
namespace mul {

struct Family8u : nrx::ScaleLimits<16, 8> {
  using Dst = uint8_t;
};
struct Family16s : nrx::ScaleLimits<30, 16> {
  using Dst = int16_t;
};
struct Family16sc : nrx::ScaleLimits<31, 16> {
  using Dst = int16_t;
};
struct Family16s32s : nrx::ScaleLimits<30, 31> {
  using Dst = int32_t;
};
struct Family16u16s : nrx::ScaleLimits<31, 15> {
  using Dst = int16_t;
};
struct Family32s : nrx::ScaleLimits<62, 32> {
  using Dst = int32_t;
};
struct Family32sc : nrx::ScaleLimits<63, 32> {
  using Dst = int32_t;
};

}  // namespace mul
}  // namespace nrx

#endif
