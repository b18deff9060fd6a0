/*
 * Lists the float and complex add and subtract functions in one table and computes the bytes each
 * should produce. The macros turn each function into an out-of-place and an in-place row whose
 * lambda casts the untyped pointers back to the real signature. A caller takes a row from
 * floatFunctions() or floatFunction(), runs its call, and compares the output with
 * floatExpected(), which picks float or double and works scalar by scalar through the oracle.
 */
#include "tests/primitives/addsub/FloatFunctions.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/primitives/addsub/FloatOracle.h"

namespace nrxtest {

namespace {

// Copies the bytes instead of dereferencing a cast pointer, so p needs no alignment and may point
// into a byte vector.
template <class T>
T value(const void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// N is both stringized and called, so the row's name cannot drift from its function. The lambdas
// capture nothing, which lets them convert to the plain function pointer in FloatFn.
#define NRX_TWO(N, T, K, OP)                                                                           \
  FloatFn{#N, K, OP, false, [](const void* a, const void* b, void* d, int n, const void*) {          \
            return N(static_cast<const T*>(a), static_cast<const T*>(b), static_cast<T*>(d), n);      \
          }},                                                                                          \
      FloatFn {                                                                                        \
    #N "_I", K, OP, true, [](const void* a, const void*, void* d, int n, const void*) {               \
      return N##_I(static_cast<const T*>(a), static_cast<T*>(d), n);                                   \
    }                                                                                                  \
  }

// The in-place form takes its input from d alone, so d must be filled before the call.
#define NRX_CONST(N, T, K, OP)                                                                        \
  FloatFn{#N, K, OP, false, [](const void* a, const void*, void* d, int n, const void* v) {          \
            return N(static_cast<const T*>(a), value<T>(v), static_cast<T*>(d), n);                   \
          }},                                                                                          \
      FloatFn {                                                                                        \
    #N "_I", K, OP, true, [](const void*, const void*, void* d, int n, const void* v) {               \
      return N##_I(value<T>(v), static_cast<T*>(d), n);                                                \
    }                                                                                                  \
  }

#define NRX_KIND(S, T, K)                                                                              \
  NRX_TWO(nrxsAdd_##S, T, K, FloatOp::kAdd), NRX_TWO(nrxsSub_##S, T, K, FloatOp::kSub),                \
      NRX_CONST(nrxsAddC_##S, T, K, FloatOp::kAddC), NRX_CONST(nrxsSubC_##S, T, K, FloatOp::kSubC),    \
      NRX_CONST(nrxsSubCRev_##S, T, K, FloatOp::kSubCRev)

// Complex data is handled as interleaved scalars. val is copied before op is examined, so it must
// point to parts() readable scalars even for Add and Sub.
template <class S>
void expectedScalars(const FloatFn& f, const uint8_t* first, const uint8_t* second, const void* val, uint8_t* out,
                     size_t scalars) {
  S c[2];
  std::memcpy(c, val, f.parts() * sizeof(S));
  // With both slots equal, c[j % 2] works for real data too. A complex constant {10, 20} added to
  // 1, 2, 3, 4 gives 11, 22, 13, 24.
  if (f.parts() == 1) c[1] = c[0];
  for (size_t j = 0; j < scalars; ++j) {
    const S x = value<S>(first + j * sizeof(S));
    const S cp = c[j % 2];
    S r{};
    switch (f.op) {
      // Operand order can show in the bytes: when both inputs are NaN, an SSE addition returns the
      // first one.
      case FloatOp::kAdd:
        // Out of place src1 + src2, in place srcDst + src.
        r = f.inPlace ? oracleAdd(value<S>(second + j * sizeof(S)), x) : oracleAdd(x, value<S>(second + j * sizeof(S)));
        break;
      // second is the minuend in both forms, so no inPlace test is needed: first 3 and second 10
      // give 7.
      case FloatOp::kSub:
        // Out of place src2 - src1, in place srcDst - src.
        r = oracleSub(value<S>(second + j * sizeof(S)), x);
        break;
      case FloatOp::kAddC:
        r = oracleAdd(x, cp);
        break;
      case FloatOp::kSubC:
        r = oracleSub(x, cp);
        break;
      case FloatOp::kSubCRev:
        r = oracleSub(cp, x);
        break;
    }
    std::memcpy(out + j * sizeof(S), &r, sizeof r);
  }
}

}  // namespace

const std::vector<FloatFn>& floatFunctions() {
  static const std::vector<FloatFn> fns{
      NRX_KIND(32f, float, FloatKind::k32f),
      NRX_KIND(64f, double, FloatKind::k64f),
      NRX_TWO(nrxsAdd_32fc, nrx32fc, FloatKind::k32fc, FloatOp::kAdd),
      NRX_TWO(nrxsSub_32fc, nrx32fc, FloatKind::k32fc, FloatOp::kSub),
      NRX_CONST(nrxsAddC_32fc, nrx32fc, FloatKind::k32fc, FloatOp::kAddC),
      NRX_CONST(nrxsSubC_32fc, nrx32fc, FloatKind::k32fc, FloatOp::kSubC),
      NRX_CONST(nrxsSubCRev_32fc, nrx32fc, FloatKind::k32fc, FloatOp::kSubCRev),
      NRX_TWO(nrxsAdd_64fc, nrx64fc, FloatKind::k64fc, FloatOp::kAdd),
      NRX_TWO(nrxsSub_64fc, nrx64fc, FloatKind::k64fc, FloatOp::kSub),
      NRX_CONST(nrxsAddC_64fc, nrx64fc, FloatKind::k64fc, FloatOp::kAddC),
      NRX_CONST(nrxsSubC_64fc, nrx64fc, FloatKind::k64fc, FloatOp::kSubC),
      NRX_CONST(nrxsSubCRev_64fc, nrx64fc, FloatKind::k64fc, FloatOp::kSubCRev),
  };
  return fns;
}

// Returns a reference into the static table, which stays valid until exit; an unknown name throws.
const FloatFn& floatFunction(const char* name) {
  for (const FloatFn& f : floatFunctions()) {
    if (std::string(f.name) == name) return f;
  }
  throw std::invalid_argument(name);
}

// For two-source functions second must be at least as long as first; otherwise it is not read.
// Sixteen bytes of 32fc make four scalars.
std::vector<uint8_t> floatExpected(const FloatFn& f, const std::vector<uint8_t>& first,
                                   const std::vector<uint8_t>& second, const void* val) {
  std::vector<uint8_t> out(first.size());
  const size_t scalars = first.size() / f.scalarBytes();
  if (f.doubles()) {
    expectedScalars<double>(f, first.data(), second.data(), val, out.data(), scalars);
  } else {
    expectedScalars<float>(f, first.data(), second.data(), val, out.data(), scalars);
  }
  return out;
}

}  // namespace nrxtest
