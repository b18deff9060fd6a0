// Anchor O2: the plain loops at -O2 without vectorising.
#include "bench/primitives_mulint_anchors/IntAnchors.h"

namespace mulintanchor {
namespace plain {
#include "bench/primitives_mulint_anchors/IntAnchorLoops.inc"
}  // namespace plain
}  // namespace mulintanchor
