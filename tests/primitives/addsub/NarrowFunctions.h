#ifndef QAST_TESTS_PRIMITIVES_ADDSUB_NARROWFUNCTIONS_H
#define QAST_TESTS_PRIMITIVES_ADDSUB_NARROWFUNCTIONS_H

#include <gtest/gtest.h>
#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

#include "tests/primitives/addsub/Int32Functions.h"
#include "tests/support/primitives/ScaledOracle.h"

namespace nrxtest {

enum class Narrow { k8u, k16s, k16sc };

// A function or kernel of the 8u, 16s and 16sc families, called as the
// 32-bit tables are: a is pSrc1 (or pSrc), b pSrc2, d pDst (or pSrcDst),
// the constant (re, im) cut to the element type (re alone for 8u and 16s).
struct NarrowShape : IntShape {
  Narrow type;
  size_t scalarBytes() const { return type == Narrow::k8u ? 1 : 2; }
  size_t elementBytes() const { return scalarBytes() * static_cast<size_t>(parts()); }
  // The element rule's kind: the 8u Add and Sub families differ.
  const ScaledKind& kind() const;
};

// One of the 105 kernels; arg is the scale factor of a _PosSfs kernel and
// the shift n of a _NegSfs one, ignored by the others. The two 8u AddC
// bound kernels take no constant and compute as if it were 0.
struct NarrowKernel : NarrowShape {
  Variant variant;
  bool takesConstant;
  void (*call)(const void* a, const void* b, void* d, int len, nrx32sc val, int arg);
  int32_t scaleFactor(int arg) const;
  // Every scale argument of the kernel's column (0 alone without one).
  std::vector<int> args() const;
};

// One of the 36 public functions; scaled is false for the six 16s
// functions without a scale factor, which ignore sf.
struct NarrowPublic : NarrowShape {
  bool scaled;
  nrxStatus (*call)(const void* a, const void* b, void* d, int len, nrx32sc val, int sf);
};

// Test names and failure messages show the name alone.
inline void PrintTo(const NarrowKernel& k, std::ostream* os) { *os << k.name; }
inline void PrintTo(const NarrowPublic& f, std::ostream* os) { *os << f.name; }

const std::vector<NarrowKernel>& narrowKernels();
const std::vector<NarrowPublic>& narrowPublics();
const NarrowKernel& narrowKernel(const char* name);
const NarrowPublic& narrowPublic(const char* name);

// The kernels of one element type.
std::vector<NarrowKernel> kernelsOfType(Narrow type);

// The 16-bit values around every threshold of the rule: both bounds and
// their neighbours, the halves of the range, and the values around 0.
const std::vector<int32_t>& edges16s();

// One line of a family's edge cases: a kernel at a scale argument and a
// constant on the given operands (first is pSrc1, pSrc or the in-place
// vector, second pSrc2 or the in-place vector of a two-source kernel).
struct EdgeLine {
  const char* kernel;
  int arg;
  int32_t val;
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  std::vector<int32_t> want;
};

// The line holds as written, and repeated reps times, which takes it
// through the vector paths as well.
::testing::AssertionResult edgeLineHolds(const EdgeLine& e, int reps);

// Oracle A, looked up in a table per kind and scale factor for the
// scale factors from -40 to 40; r must lie in the kind's result range.
int32_t scaledA(const ScaledKind& kind, int64_t r, int32_t sf);

// Oracle A over every scalar of a call (first and second as for
// int32Exact; second empty with a constant).
std::vector<int32_t> narrowExpected(const NarrowShape& f, const std::vector<int32_t>& first,
                                    const std::vector<int32_t>& second, nrx32sc val, int32_t sf);

// Scalars to and from the bytes of the element type.
void storeScalars(const NarrowShape& f, const std::vector<int32_t>& v, uint8_t* p);
std::vector<int32_t> loadScalars(const NarrowShape& f, const uint8_t* p, size_t count);

// A scalar of the type: every value, or one from its edges.
int32_t randomScalar(const NarrowShape& f, uint32_t random);

// Runs k over the scalars first (and second), into a separate destination
// or in place as its form says, and compares every scalar of the result
// with Oracle A: once over the whole vector, then in consecutive calls of
// lengths that start at every alignment and take every path.
::testing::AssertionResult kernelMatchesOracle(const NarrowKernel& k, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int arg);

// The same for a public function at scale factor sf, whole and in short
// calls; every call must return nrxStatusOk.
::testing::AssertionResult publicMatchesOracle(const NarrowPublic& f, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int32_t sf);

// Where the operands of one call lie: byte offsets from 64-byte aligned
// blocks, and how they share memory.
enum class Layout {
  kSeparate,  // a, b and d apart
  kDstIsA,    // pDst equal to pSrc1 or pSrc
  kDstIsB,    // pDst equal to pSrc2, or in place pSrc equal to pSrcDst
  kOverlap,   // pSrc2 = pSrc1 + k scalars (k may be negative)
};
struct Placement {
  size_t offA;
  size_t offB;
  size_t offD;
  Layout layout;
  int k;
};

// One call of k at len elements placed as p, random operands with their
// edges: every destination scalar equals Oracle A, nothing past len or in
// the guards is written and a source that is no destination is unchanged.
::testing::AssertionResult walkMatches(const NarrowKernel& k, size_t len, const Placement& p, int arg, uint32_t seed);

// The layouts a kernel's form allows.
std::vector<Layout> layoutsOf(const NarrowShape& f);

}  // namespace nrxtest

#endif
