// The plain loops of the multiplication benchmark, declared once for each
// of the two builds of AnchorLoops.inc: plain (A1, -O2 without vectorising)
// and vectorised (A2, -O3 with SSE4.1).
#ifndef QAST_BENCH_PRIMITIVES_MUL_ANCHORS_H
#define QAST_BENCH_PRIMITIVES_MUL_ANCHORS_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>

// Expands one list of signatures into two sibling namespaces, so the benchmark's macros reach
// either build of a loop by swapping the namespace token while name and arguments stay the same.
// Each source file wraps the shared loop text in its own namespace to supply the definitions. In
// the in-place products the source or constant comes first and d last, d being both a factor and
// the result.
#define QAST_MUL_ANCHOR_DECLARATIONS                                                  \
  void mul32f(const float* a, const float* b, float* d, size_t n);                   \
  void mul32fInPlace(const float* s, float* d, size_t n);                            \
  void mulC32f(const float* a, float v, float* d, size_t n);                         \
  void mulC32fInPlace(float v, float* d, size_t n);                                  \
  void mul64f(const double* a, const double* b, double* d, size_t n);                \
  void mul64fInPlace(const double* s, double* d, size_t n);                          \
  void mulC64f(const double* a, double v, double* d, size_t n);                      \
  void mulC64fInPlace(double v, double* d, size_t n);                                \
  void mul32fc(const nrx32fc* a, const nrx32fc* b, nrx32fc* d, size_t n);           \
  void mulC32fc(const nrx32fc* a, nrx32fc v, nrx32fc* d, size_t n);                 \
  void mulC32fcInPlace(nrx32fc v, nrx32fc* d, size_t n);                            \
  void mul64fc(const nrx64fc* a, const nrx64fc* b, nrx64fc* d, size_t n);           \
  void mulC64fc(const nrx64fc* a, nrx64fc v, nrx64fc* d, size_t n);                 \
  void sqr32f(const float* a, float* d, size_t n);                                   \
  void sqr32fInPlace(float* d, size_t n);                                            \
  void abs32f(const float* a, float* d, size_t n);                                   \
  void mulCLow32f16s(const float* a, float v, int16_t* d, size_t n);

namespace mulanchor {
namespace plain {
// A signature changed here but not in the loop text still compiles, as an overload, and then fails
// at link time.
QAST_MUL_ANCHOR_DECLARATIONS
}
namespace vectorised {
// Needs its own translation unit, since the optimisation flags that set it apart from plain apply
// per unit.
QAST_MUL_ANCHOR_DECLARATIONS
}
}  // namespace mulanchor

#undef QAST_MUL_ANCHOR_DECLARATIONS

#endif
