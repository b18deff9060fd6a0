#ifndef QAST_TESTS_PRIMITIVES_ADDSUB_FLOATFUNCTIONS_H
#define QAST_TESTS_PRIMITIVES_ADDSUB_FLOATFUNCTIONS_H

#include <nrx.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nrxtest {

enum class FloatKind { k32f, k64f, k32fc, k64fc };
enum class FloatOp { kAdd, kSub, kAddC, kSubC, kSubCRev };

// One of the forty float functions behind one signature. a is pSrc1 (or
// pSrc), b is pSrc2, d is pDst (or pSrcDst); val points to the constant's
// bytes (one scalar, or re then im). Pointers a function does not take are
// ignored.
struct FloatFn {
  const char* name;
  FloatKind kind;
  FloatOp op;
  bool inPlace;
  nrxStatus (*call)(const void* a, const void* b, void* d, int len, const void* val);

  bool twoSources() const { return op == FloatOp::kAdd || op == FloatOp::kSub; }
  bool complex() const { return kind == FloatKind::k32fc || kind == FloatKind::k64fc; }
  bool doubles() const { return kind == FloatKind::k64f || kind == FloatKind::k64fc; }
  size_t parts() const { return complex() ? 2 : 1; }
  size_t scalarBytes() const { return doubles() ? 8 : 4; }
  size_t elementBytes() const { return parts() * scalarBytes(); }
};

const std::vector<FloatFn>& floatFunctions();
const FloatFn& floatFunction(const char* name);

// The expected bytes of a call, scalar by scalar through the out-of-line
// oracle under the current MXCSR. first and second are the bytes the call
// reads: two sources out of place (pSrc1, pSrc2); in place (pSrc, the
// pSrcDst before the call); with a constant, the vector in first.
std::vector<uint8_t> floatExpected(const FloatFn& f, const std::vector<uint8_t>& first,
                                   const std::vector<uint8_t>& second, const void* val);

}  // namespace nrxtest

#endif
