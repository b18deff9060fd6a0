#ifndef QAST_TESTS_PRIMITIVES_ADDSUB_INT32FUNCTIONS_H
#define QAST_TESTS_PRIMITIVES_ADDSUB_INT32FUNCTIONS_H

#include <nrx.h>

#include <cstdint>
#include <vector>

namespace nrxtest {

enum class IntOp { kAdd, kSub, kAddC, kSubC, kSubCRev };
enum class Variant { kPlain, kHalf, kPos, kNeg, kBound };

// The operands as the float tables take them: a is pSrc1 (or pSrc), b is
// pSrc2, d is pDst (or pSrcDst); the constant is (re, im), re alone for
// 32s; len counts elements (complex ones once).
struct IntShape {
  const char* name;
  IntOp op;
  bool complex;
  bool inPlace;
  bool twoSources() const { return op == IntOp::kAdd || op == IntOp::kSub; }
  int parts() const { return complex ? 2 : 1; }
};

// One of the 64 kernels; arg is the scale factor of a _PosSfs kernel and
// the shift n of a _NegSfs kernel, ignored by the others.
struct IntKernel : IntShape {
  Variant variant;
  void (*call)(const int32_t* a, const int32_t* b, int32_t* d, int len, nrx32sc val, int arg);
  // The scale factor a call with arg stands for.
  int32_t scaleFactor(int arg) const {
    return variant == Variant::kPlain ? 0 : variant == Variant::kHalf ? 1 : variant == Variant::kPos ? arg : -arg;
  }
};

// One of the 20 public functions.
struct IntPublic : IntShape {
  nrxStatus (*call)(const int32_t* a, const int32_t* b, int32_t* d, int len, nrx32sc val, int sf);
};

const std::vector<IntKernel>& int32Kernels();
const std::vector<IntPublic>& int32Publics();
const IntKernel& int32Kernel(const char* name);

// The exact result of scalar j: first and second are what the call reads
// (two sources out of place: pSrc1, pSrc2; in place: pSrc, pSrcDst before
// the call; with a constant the vector in first), c the constant's part.
int64_t int32Exact(const IntShape& f, int32_t first, int32_t second, int32_t c);

// Oracle A over every scalar of a call.
std::vector<int32_t> int32Expected(const IntShape& f, const std::vector<int32_t>& first,
                                   const std::vector<int32_t>& second, nrx32sc val, int32_t sf);

}  // namespace nrxtest

#endif
