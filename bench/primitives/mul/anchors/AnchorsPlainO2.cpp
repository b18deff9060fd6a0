// Anchor A1: the plain loops at -O2 without vectorising.
#include <xmmintrin.h>

#include "bench/primitives/mul/anchors/Anchors.h"

namespace mulanchor {
namespace plain {
#include "bench/primitives/mul/anchors/AnchorLoops.inc"
}  // namespace plain
}  // namespace mulanchor
