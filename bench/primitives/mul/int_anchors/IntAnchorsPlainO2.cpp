// Anchor O2: the plain loops at -O2 without vectorising.
#include "bench/primitives/mul/int_anchors/IntAnchors.h"

namespace mulintanchor {
namespace plain {
#include "bench/primitives/mul/int_anchors/IntAnchorLoops.inc"
}  // namespace plain
}  // namespace mulintanchor
