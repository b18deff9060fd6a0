/*
 * Gives the 32-bit integer add and subtract routines a uniform call form and computes what they
 * should return. int32Kernels() tabulates the internal kernels, one row per scaling variant, and
 * int32Publics() the public functions, which take the scale factor at run time. Each row pairs a
 * description of the operation with a lambda that reorders and casts the common arguments. The
 * same description drives int32Exact(), which yields the unscaled 64-bit result, and
 * int32Expected(), which applies it to whole vectors and passes each value through the scaling
 * oracle.
 */
#include "tests/primitives/addsub/Int32Functions.h"

#include <stdexcept>
#include <string>

#include "primitives/addsub/AddSubKernels.h"
#include "tests/support/primitives/ScaledOracle.h"

namespace nrxtest {

namespace {

using C = nrx32sc;

// Real and complex rows share one constant type, so the real ones take just this half. With {7, 9}
// a real AddC adds 7 to every element and the 9 has no effect.
inline int32_t re(C v) { return v.re; }
// Views a flat int32_t array as complex elements. This relies on nrx32sc being two int32_t, re
// then im, the same interleaving int32Expected() assumes. A call with length n therefore covers 2
// * n integers: n = 3 needs six.
inline const nrx32sc* cx(const int32_t* p) { return reinterpret_cast<const nrx32sc*>(p); }
// The writable overload is picked for d, while sources keep their const through the one above.
inline nrx32sc* cx(int32_t* p) { return reinterpret_cast<nrx32sc*>(p); }

}  // namespace

// The inner braces hold the name, the operation, whether the data is complex and whether the call
// is in place; the variant and the lambda follow. Real data has all five operations, each out of
// place and in place, in four variants: 5 * 2 * 4 = 40 rows. Complex data has only the three
// constant operations, 3 * 2 * 4 = 24 rows, so complex Add and Sub appear in int32Publics() alone.
const std::vector<IntKernel>& int32Kernels() {
  // The unnamed lambda parameters show what a row ignores. Plain and Half kernels take no scale
  // argument, while Pos and Neg pass arg on. In-place Add and Sub read a and update d; in-place
  // constant kernels read and write d only, so the input must be there before the call. Nothing
  // ties the name, flags and variant to the function in the lambda, so change them together when
  // copying a row: a wrong flag makes the expected values belong to another operation.
  static const std::vector<IntKernel> kernels{
      IntKernel{{"ownsAdd_32s", IntOp::kAdd, false, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int) { ownsAdd_32s(a, b, d, n); }},
      IntKernel{{"ownsAdd_32s_1Sfs", IntOp::kAdd, false, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int) { ownsAdd_32s_1Sfs(a, b, d, n); }},
      IntKernel{{"ownsAdd_32s_PosSfs", IntOp::kAdd, false, false}, Variant::kPos,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int arg) { ownsAdd_32s_PosSfs(a, b, d, n, arg); }},
      IntKernel{{"ownsAdd_32s_NegSfs", IntOp::kAdd, false, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int arg) { ownsAdd_32s_NegSfs(a, b, d, n, arg); }},
      IntKernel{{"ownsAdd_32s_I", IntOp::kAdd, false, true}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int) { ownsAdd_32s_I(a, d, n); }},
      IntKernel{{"ownsAdd_32s_I_1Sfs", IntOp::kAdd, false, true}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int) { ownsAdd_32s_I_1Sfs(a, d, n); }},
      IntKernel{{"ownsAdd_32s_I_PosSfs", IntOp::kAdd, false, true}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int arg) { ownsAdd_32s_I_PosSfs(a, d, n, arg); }},
      IntKernel{{"ownsAdd_32s_I_NegSfs", IntOp::kAdd, false, true}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int arg) { ownsAdd_32s_I_NegSfs(a, d, n, arg); }},
      IntKernel{{"ownsSub_32s", IntOp::kSub, false, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int) { ownsSub_32s(a, b, d, n); }},
      IntKernel{{"ownsSub_32s_1Sfs", IntOp::kSub, false, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int) { ownsSub_32s_1Sfs(a, b, d, n); }},
      IntKernel{{"ownsSub_32s_PosSfs", IntOp::kSub, false, false}, Variant::kPos,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int arg) { ownsSub_32s_PosSfs(a, b, d, n, arg); }},
      IntKernel{{"ownsSub_32s_NegSfs", IntOp::kSub, false, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int arg) { ownsSub_32s_NegSfs(a, b, d, n, arg); }},
      IntKernel{{"ownsSub_32s_I", IntOp::kSub, false, true}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int) { ownsSub_32s_I(a, d, n); }},
      IntKernel{{"ownsSub_32s_I_1Sfs", IntOp::kSub, false, true}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int) { ownsSub_32s_I_1Sfs(a, d, n); }},
      IntKernel{{"ownsSub_32s_I_PosSfs", IntOp::kSub, false, true}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int arg) { ownsSub_32s_I_PosSfs(a, d, n, arg); }},
      IntKernel{{"ownsSub_32s_I_NegSfs", IntOp::kSub, false, true}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int arg) { ownsSub_32s_I_NegSfs(a, d, n, arg); }},
      IntKernel{{"ownsAddC_32s", IntOp::kAddC, false, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32s(a, re(v), d, n); }},
      IntKernel{{"ownsAddC_32s_1Sfs", IntOp::kAddC, false, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32s_1Sfs(a, re(v), d, n); }},
      IntKernel{{"ownsAddC_32s_PosSfs", IntOp::kAddC, false, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32s_PosSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsAddC_32s_NegSfs", IntOp::kAddC, false, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32s_NegSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsAddC_32s_I", IntOp::kAddC, false, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32s_I(re(v), d, n); }},
      IntKernel{{"ownsAddC_32s_I_1Sfs", IntOp::kAddC, false, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32s_I_1Sfs(re(v), d, n); }},
      IntKernel{{"ownsAddC_32s_I_PosSfs", IntOp::kAddC, false, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32s_I_PosSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsAddC_32s_I_NegSfs", IntOp::kAddC, false, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32s_I_NegSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsSubC_32s", IntOp::kSubC, false, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32s(a, re(v), d, n); }},
      IntKernel{{"ownsSubC_32s_1Sfs", IntOp::kSubC, false, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32s_1Sfs(a, re(v), d, n); }},
      IntKernel{{"ownsSubC_32s_PosSfs", IntOp::kSubC, false, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32s_PosSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsSubC_32s_NegSfs", IntOp::kSubC, false, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32s_NegSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsSubC_32s_I", IntOp::kSubC, false, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32s_I(re(v), d, n); }},
      IntKernel{{"ownsSubC_32s_I_1Sfs", IntOp::kSubC, false, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32s_I_1Sfs(re(v), d, n); }},
      IntKernel{{"ownsSubC_32s_I_PosSfs", IntOp::kSubC, false, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32s_I_PosSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsSubC_32s_I_NegSfs", IntOp::kSubC, false, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32s_I_NegSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsSubCRev_32s", IntOp::kSubCRev, false, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32s(a, re(v), d, n); }},
      IntKernel{{"ownsSubCRev_32s_1Sfs", IntOp::kSubCRev, false, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32s_1Sfs(a, re(v), d, n); }},
      IntKernel{{"ownsSubCRev_32s_PosSfs", IntOp::kSubCRev, false, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32s_PosSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsSubCRev_32s_NegSfs", IntOp::kSubCRev, false, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32s_NegSfs(a, re(v), d, n, arg); }},
      IntKernel{{"ownsSubCRev_32s_I", IntOp::kSubCRev, false, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32s_I(re(v), d, n); }},
      IntKernel{{"ownsSubCRev_32s_I_1Sfs", IntOp::kSubCRev, false, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32s_I_1Sfs(re(v), d, n); }},
      IntKernel{{"ownsSubCRev_32s_I_PosSfs", IntOp::kSubCRev, false, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32s_I_PosSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsSubCRev_32s_I_NegSfs", IntOp::kSubCRev, false, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32s_I_NegSfs(re(v), d, n, arg); }},
      IntKernel{{"ownsAddC_32sc", IntOp::kAddC, true, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32sc(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsAddC_32sc_1Sfs", IntOp::kAddC, true, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32sc_1Sfs(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsAddC_32sc_PosSfs", IntOp::kAddC, true, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32sc_PosSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsAddC_32sc_NegSfs", IntOp::kAddC, true, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32sc_NegSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsAddC_32sc_I", IntOp::kAddC, true, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32sc_I(v, cx(d), n); }},
      IntKernel{{"ownsAddC_32sc_I_1Sfs", IntOp::kAddC, true, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsAddC_32sc_I_1Sfs(v, cx(d), n); }},
      IntKernel{{"ownsAddC_32sc_I_PosSfs", IntOp::kAddC, true, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32sc_I_PosSfs(v, cx(d), n, arg); }},
      IntKernel{{"ownsAddC_32sc_I_NegSfs", IntOp::kAddC, true, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsAddC_32sc_I_NegSfs(v, cx(d), n, arg); }},
      IntKernel{{"ownsSubC_32sc", IntOp::kSubC, true, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32sc(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsSubC_32sc_1Sfs", IntOp::kSubC, true, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32sc_1Sfs(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsSubC_32sc_PosSfs", IntOp::kSubC, true, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32sc_PosSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsSubC_32sc_NegSfs", IntOp::kSubC, true, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32sc_NegSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsSubC_32sc_I", IntOp::kSubC, true, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32sc_I(v, cx(d), n); }},
      IntKernel{{"ownsSubC_32sc_I_1Sfs", IntOp::kSubC, true, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubC_32sc_I_1Sfs(v, cx(d), n); }},
      IntKernel{{"ownsSubC_32sc_I_PosSfs", IntOp::kSubC, true, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32sc_I_PosSfs(v, cx(d), n, arg); }},
      IntKernel{{"ownsSubC_32sc_I_NegSfs", IntOp::kSubC, true, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubC_32sc_I_NegSfs(v, cx(d), n, arg); }},
      IntKernel{{"ownsSubCRev_32sc", IntOp::kSubCRev, true, false}, Variant::kPlain,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32sc(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsSubCRev_32sc_1Sfs", IntOp::kSubCRev, true, false}, Variant::kHalf,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32sc_1Sfs(cx(a), v, cx(d), n); }},
      IntKernel{{"ownsSubCRev_32sc_PosSfs", IntOp::kSubCRev, true, false}, Variant::kPos,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32sc_PosSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsSubCRev_32sc_NegSfs", IntOp::kSubCRev, true, false}, Variant::kNeg,
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32sc_NegSfs(cx(a), v, cx(d), n, arg); }},
      IntKernel{{"ownsSubCRev_32sc_I", IntOp::kSubCRev, true, true}, Variant::kPlain,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32sc_I(v, cx(d), n); }},
      IntKernel{{"ownsSubCRev_32sc_I_1Sfs", IntOp::kSubCRev, true, true}, Variant::kHalf,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int) { ownsSubCRev_32sc_I_1Sfs(v, cx(d), n); }},
      IntKernel{{"ownsSubCRev_32sc_I_PosSfs", IntOp::kSubCRev, true, true}, Variant::kPos,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32sc_I_PosSfs(v, cx(d), n, arg); }},
      IntKernel{{"ownsSubCRev_32sc_I_NegSfs", IntOp::kSubCRev, true, true}, Variant::kNeg,
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int arg) { ownsSubCRev_32sc_I_NegSfs(v, cx(d), n, arg); }},
  };
  // The table is built on the first call and lives until exit, so callers may keep references to
  // its rows.
  return kernels;
}

// One row per function, with no variant, because the scale factor sf is an ordinary argument here.
// Five operations, real and complex, out of place and in place, make 5 * 2 * 2 = 20 rows. Unlike
// the kernel lambdas, these return the function's own result, so a caller can check the status as
// well as the data.
const std::vector<IntPublic>& int32Publics() {
  // The real signatures place the constant differently: after the source when out of place, first
  // when in place. The lambdas hide this, so a caller can loop over the rows with one argument
  // list. For complex rows n counts complex elements, so the buffers hold 2 * n integers.
  static const std::vector<IntPublic> fns{
      IntPublic{{"nrxsAdd_32s_Sfs", IntOp::kAdd, false, false},
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int sf) { return nrxsAdd_32s_Sfs(a, b, d, n, sf); }},
      IntPublic{{"nrxsAdd_32s_ISfs", IntOp::kAdd, false, true},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int sf) { return nrxsAdd_32s_ISfs(a, d, n, sf); }},
      IntPublic{{"nrxsSub_32s_Sfs", IntOp::kSub, false, false},
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int sf) { return nrxsSub_32s_Sfs(a, b, d, n, sf); }},
      IntPublic{{"nrxsSub_32s_ISfs", IntOp::kSub, false, true},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int sf) { return nrxsSub_32s_ISfs(a, d, n, sf); }},
      IntPublic{{"nrxsAddC_32s_Sfs", IntOp::kAddC, false, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsAddC_32s_Sfs(a, re(v), d, n, sf); }},
      IntPublic{{"nrxsAddC_32s_ISfs", IntOp::kAddC, false, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsAddC_32s_ISfs(re(v), d, n, sf); }},
      IntPublic{{"nrxsSubC_32s_Sfs", IntOp::kSubC, false, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubC_32s_Sfs(a, re(v), d, n, sf); }},
      IntPublic{{"nrxsSubC_32s_ISfs", IntOp::kSubC, false, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubC_32s_ISfs(re(v), d, n, sf); }},
      IntPublic{{"nrxsSubCRev_32s_Sfs", IntOp::kSubCRev, false, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubCRev_32s_Sfs(a, re(v), d, n, sf); }},
      IntPublic{{"nrxsSubCRev_32s_ISfs", IntOp::kSubCRev, false, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubCRev_32s_ISfs(re(v), d, n, sf); }},
      IntPublic{{"nrxsAdd_32sc_Sfs", IntOp::kAdd, true, false},
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int sf) { return nrxsAdd_32sc_Sfs(cx(a), cx(b), cx(d), n, sf); }},
      IntPublic{{"nrxsAdd_32sc_ISfs", IntOp::kAdd, true, true},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int sf) { return nrxsAdd_32sc_ISfs(cx(a), cx(d), n, sf); }},
      IntPublic{{"nrxsSub_32sc_Sfs", IntOp::kSub, true, false},
                [](const int32_t* a, const int32_t* b, int32_t* d, int n, C, int sf) { return nrxsSub_32sc_Sfs(cx(a), cx(b), cx(d), n, sf); }},
      IntPublic{{"nrxsSub_32sc_ISfs", IntOp::kSub, true, true},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C, int sf) { return nrxsSub_32sc_ISfs(cx(a), cx(d), n, sf); }},
      IntPublic{{"nrxsAddC_32sc_Sfs", IntOp::kAddC, true, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsAddC_32sc_Sfs(cx(a), v, cx(d), n, sf); }},
      IntPublic{{"nrxsAddC_32sc_ISfs", IntOp::kAddC, true, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsAddC_32sc_ISfs(v, cx(d), n, sf); }},
      IntPublic{{"nrxsSubC_32sc_Sfs", IntOp::kSubC, true, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubC_32sc_Sfs(cx(a), v, cx(d), n, sf); }},
      IntPublic{{"nrxsSubC_32sc_ISfs", IntOp::kSubC, true, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubC_32sc_ISfs(v, cx(d), n, sf); }},
      IntPublic{{"nrxsSubCRev_32sc_Sfs", IntOp::kSubCRev, true, false},
                [](const int32_t* a, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubCRev_32sc_Sfs(cx(a), v, cx(d), n, sf); }},
      IntPublic{{"nrxsSubCRev_32sc_ISfs", IntOp::kSubCRev, true, true},
                [](const int32_t*, const int32_t*, int32_t* d, int n, C v, int sf) { return nrxsSubCRev_32sc_ISfs(v, cx(d), n, sf); }},
  };
  return fns;
}

// Finds a kernel row by its full name. Only the kernel table is searched, so a public name such as
// nrxsAdd_32s_Sfs throws. The returned reference points into the static table and stays valid.
const IntKernel& int32Kernel(const char* name) {
  for (const IntKernel& k : int32Kernels()) {
    // The std::string makes this a comparison of text instead of pointers. The whole name must
    // match, so ownsAdd_32s does not find ownsAdd_32s_I.
    if (std::string(k.name) == name) return k;
  }
  // The exception text is the requested name, which shows a misspelled one directly.
  throw std::invalid_argument(name);
}

// Computes one scalar with no scaling, rounding or saturation. Results lie between -2^32 and 2^32
// - 1, so they need more than 32 bits but fit easily in 64. Only f.op is read: for complex data
// the caller picks the matching half of the constant. Operands the operation does not use are
// ignored, and callers pass 0 for them. The 16-bit test uses it as well, as its values fit in
// int32_t.
int64_t int32Exact(const IntShape& f, int32_t first, int32_t second, int32_t c) {
  switch (f.op) {
    // Widening one operand is enough, since the other is then converted before the addition. It
    // has to happen first: 2147483647 + 1 gives 2147483648 here but would overflow as int32_t.
    case IntOp::kAdd:
      return int64_t{first} + second;
    // The first source is the one subtracted, unlike the usual reading of the argument order:
    // first 3 and second 10 give 7.
    case IntOp::kSub:
      // Out of place src2 - src1, in place srcDst - src.
      return int64_t{second} - first;
    case IntOp::kAddC:
      return int64_t{first} + c;
    // The constant is taken from the element: element 3 and constant 10 give -7.
    case IntOp::kSubC:
      return int64_t{first} - c;
    // The reverse of the case above: element 3 and constant 10 give 7. Element 2147483647 with
    // constant -2147483648 gives -4294967295, close to the lower end of the range.
    case IntOp::kSubCRev:
      return int64_t{c} - first;
  }
  // Reached only if op holds a value outside the enumerators, since each case returns.
  return 0;
}

// Works on single integers, so for complex data first.size() is twice the number of elements.
// second is either empty, for the constant operations, or at least as long as first. For an
// in-place Add or Sub, first is the source and second must be a copy of the destination taken
// before the call, because the call overwrites it. sf is the factor the oracle applies, which for
// a kernel must correspond to its variant and argument.
std::vector<int32_t> int32Expected(const IntShape& f, const std::vector<int32_t>& first,
                                   const std::vector<int32_t>& second, nrx32sc val, int32_t sf) {
  // An empty first skips the loop and gives an empty result.
  std::vector<int32_t> out(first.size());
  for (size_t j = 0; j < first.size(); ++j) {
    // Even positions are real parts and odd ones imaginary, so complex data has to start on a real
    // part. Adding {100, 200} to 1, 2, 3, 4 gives 101, 202, 103, 204 before scaling. Real data
    // uses re at every position.
    const int32_t c = f.complex && (j & 1) ? val.im : val.re;
    // The emptiness test keeps constant operations from indexing a vector with no elements;
    // int32Exact() does not look at the 0 they get instead.
    const int32_t s = second.empty() ? 0 : second[j];
    // Scaling must see the full 64-bit value. 2147483647 + 2147483647 is 4294967294, and half of
    // that, 2147483647, fits again, whereas a sum cut to 32 bits would already be -2. The cast
    // only narrows the type and does not saturate, so the oracle's result has to be within int32_t
    // range.
    out[j] = static_cast<int32_t>(scaledOracleA(int32Exact(f, first[j], s, c), sf, kScaled32s));
  }
  return out;
}

}  // namespace nrxtest
