// Anchor A2: the same loops at -O3 with SSE4.1, as the compiler vectorises them.
#include <xmmintrin.h>

#include "bench/primitives/mul/anchors/Anchors.h"

namespace mulanchor {
namespace vectorised {
#include "bench/primitives/mul/anchors/AnchorLoops.inc"
}  // namespace vectorised
}  // namespace mulanchor
