// Anchor A1: the plain loops at -O2 without vectorising.
#include <xmmintrin.h>

#include "bench/primitives_mul_anchors/Anchors.h"

namespace mulanchor {
namespace plain {
#include "bench/primitives_mul_anchors/AnchorLoops.inc"
}  // namespace plain
}  // namespace mulanchor
