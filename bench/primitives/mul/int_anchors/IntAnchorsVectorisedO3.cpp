// Anchor O3: the same loops at -O3 with SSE4.1, as the compiler vectorises
// them.
#include "bench/primitives/mul/int_anchors/IntAnchors.h"

namespace mulintanchor {
namespace vectorised {
#include "bench/primitives/mul/int_anchors/IntAnchorLoops.inc"
}  // namespace vectorised
}  // namespace mulintanchor
