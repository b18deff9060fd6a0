/*
 * Ties a table of arithmetic kernels and a table of public functions to an oracle for 8-bit,
 * 16-bit and complex 16-bit data, and checks both against it. Each table entry hides its
 * function's real signature behind one type-erased call, so the checkers can loop over entries of
 * any shape. Expected values come from narrowExpected, which works scalar by scalar in int32_t and
 * gets the scaling from scaledA's cached tables. The checkers turn those vectors into raw bytes,
 * run the entry, read the bytes back and compare. An in-place entry takes its last source from the
 * destination buffer, so that buffer must be loaded before each call.
 */
#include "tests/primitives/addsub/NarrowFunctions.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>

#include "primitives/addsub/AddSubKernels.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {

namespace {

// P and Q turn the erased pointers back into the element type that callKernel or callPublic
// deduced from the function's own signature, so the bytes behind them must already be laid out as
// T.
template <class T>
const T* P(const void* p) {
  return static_cast<const T*>(p);
}
template <class T>
T* Q(void* p) {
  return static_cast<T*>(p);
}
// Declared without a general body: an element type that has no specialization below fails at link
// time instead of being converted in some default way.
template <class T>
T K(nrx32sc v);
// A real element type uses the re part alone. The cast keeps the low 8 bits, so 255 passes
// unchanged while 256 would become 0; callers should stay within the type's range.
template <>
uint8_t K<uint8_t>(nrx32sc v) {
  return static_cast<uint8_t>(v.re);
}
template <>
int16_t K<int16_t>(nrx32sc v) {
  return static_cast<int16_t>(v.re);
}
// The one specialization that uses both parts, each cut to 16 bits on its own.
template <>
nrx16sc K<nrx16sc>(nrx32sc v) {
  return nrx16sc{static_cast<int16_t>(v.re), static_cast<int16_t>(v.im)};
}


// The tables' signature over each shape of kernel: its arguments taken in
// its own order, the constant cut to its type. Overloads on the kernel's
// type pick the shape, so an entry names the kernel alone.
template <auto Fn, class T>
void callKernel(void (*)(const T*, const T*, T*, int), const void* a, const void* b, void* d, int n, nrx32sc, int) {
  // The first parameter is passed only so that T can be deduced and the overload chosen; the call
  // itself goes through the template argument Fn. The constant and the argument have no place in
  // this shape and are dropped.
  Fn(P<T>(a), P<T>(b), Q<T>(d), n);
}
// Same shape with a trailing int, which receives arg as the table's caller gave it. For a kNeg
// kernel that is the positive shift count, not the negative scale factor.
template <auto Fn, class T>
void callKernel(void (*)(const T*, const T*, T*, int, int), const void* a, const void* b, void* d, int n, nrx32sc,
                int arg) {
  Fn(P<T>(a), P<T>(b), Q<T>(d), n, arg);
}
// Fits a two-source in-place kernel, where d is both the second source and the result. That is why
// b is ignored here and the checkers load the second operand into d.
template <auto Fn, class T>
void callKernel(void (*)(const T*, T*, int), const void* a, const void*, void* d, int n, nrx32sc, int) {
  Fn(P<T>(a), Q<T>(d), n);
}
template <auto Fn, class T>
void callKernel(void (*)(const T*, T*, int, int), const void* a, const void*, void* d, int n, nrx32sc, int arg) {
  Fn(P<T>(a), Q<T>(d), n, arg);
}
// The constant sits between source and destination in this shape. T is deduced from all three
// places at once, so they have to agree on one element type.
template <auto Fn, class T>
void callKernel(void (*)(const T*, T, T*, int), const void* a, const void*, void* d, int n, nrx32sc v, int) {
  Fn(P<T>(a), K<T>(v), Q<T>(d), n);
}
template <auto Fn, class T>
void callKernel(void (*)(const T*, T, T*, int, int), const void* a, const void*, void* d, int n, nrx32sc v, int arg) {
  Fn(P<T>(a), K<T>(v), Q<T>(d), n, arg);
}
// In place with a constant: d is the only buffer the kernel sees, so the first operand must
// already be stored there.
template <auto Fn, class T>
void callKernel(void (*)(T, T*, int), const void*, const void*, void* d, int n, nrx32sc v, int) {
  Fn(K<T>(v), Q<T>(d), n);
}
template <auto Fn, class T>
void callKernel(void (*)(T, T*, int, int), const void*, const void*, void* d, int n, nrx32sc v, int arg) {
  Fn(K<T>(v), Q<T>(d), n, arg);
}
// For a kernel that takes only a destination and a length. Neither sources nor constant reach it,
// so its result can depend only on d and n.
template <auto Fn, class T>
void callKernel(void (*)(T*, int), const void*, const void*, void* d, int n, nrx32sc, int) {
  Fn(Q<T>(d), n);
}

// The same for the public functions; sf is dropped by the unscaled ones.
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(const T*, const T*, T*, int, int), const void* a, const void* b, void* d, int n,
                     nrx32sc, int sf) {
  // The scale factor goes through untouched and the status comes back to the caller, which is
  // where publicMatchesOracle checks it.
  return Fn(P<T>(a), P<T>(b), Q<T>(d), n, sf);
}
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(const T*, T*, int, int), const void* a, const void*, void* d, int n, nrx32sc,
                     int sf) {
  return Fn(P<T>(a), Q<T>(d), n, sf);
}
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(const T*, T, T*, int, int), const void* a, const void*, void* d, int n, nrx32sc v,
                     int sf) {
  return Fn(P<T>(a), K<T>(v), Q<T>(d), n, sf);
}
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(T, T*, int, int), const void*, const void*, void* d, int n, nrx32sc v, int sf) {
  return Fn(K<T>(v), Q<T>(d), n, sf);
}
// From here on the shapes end at the length. Their missing last int is what separates them from
// the scaled overloads, and sf is accepted but left unnamed.
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(const T*, const T*, T*, int), const void* a, const void* b, void* d, int n, nrx32sc,
                     int) {
  return Fn(P<T>(a), P<T>(b), Q<T>(d), n);
}
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(const T*, T*, int), const void* a, const void*, void* d, int n, nrx32sc, int) {
  return Fn(P<T>(a), Q<T>(d), n);
}
template <auto Fn, class T>
nrxStatus callPublic(nrxStatus (*)(T, T*, int), const void*, const void*, void* d, int n, nrx32sc v, int) {
  return Fn(K<T>(v), Q<T>(d), n);
}

// Names for the bare bools in the table rows below. kConstantAsZero is false because it fills
// takesConstant, whose default is true.
constexpr bool kInPlace = true;
constexpr bool kOutOfPlace = false;
constexpr bool kConstantAsZero = false;
constexpr bool kScaled = true;
constexpr bool kUnscaled = false;

// Builds a table row from the function itself. Fn is a template argument, so the lambda captures
// nothing, and passing Fn again as a value is what selects the callKernel overload. The complex
// flag is derived from type, so a row can't state the two inconsistently. The braces fill the
// nested bases by position and must follow the member order of the structs.
template <auto Fn>
NarrowKernel narrowKernelOf(const char* name, IntOp op, Narrow type, bool inPlace, Variant variant,
                            bool takesConstant = true) {
  return NarrowKernel{{{name, op, type == Narrow::k16sc, inPlace}, type},
                      variant,
                      takesConstant,
                      [](const void* a, const void* b, void* d, int n, nrx32sc v, int arg) {
                        callKernel<Fn>(Fn, a, b, d, n, v, arg);
                      }};
}

// The counterpart for public functions: scaled takes the place of variant and takesConstant, and
// the call hands back the function's status.
template <auto Fn>
NarrowPublic narrowPublicOf(const char* name, IntOp op, Narrow type, bool inPlace, bool scaled) {
  return NarrowPublic{{{name, op, type == Narrow::k16sc, inPlace}, type},
                      scaled,
                      [](const void* a, const void* b, void* d, int n, nrx32sc v, int sf) {
                        return callPublic<Fn>(Fn, a, b, d, n, v, sf);
                      }};
}

// The stringized function name becomes the entry's name, so the text that narrowKernel and
// narrowPublic look up is the identifier as written in the row.
#define NARROW_KERNEL(fn, ...) narrowKernelOf<fn>(#fn, __VA_ARGS__)
#define NARROW_PUBLIC(fn, ...) narrowPublicOf<fn>(#fn, __VA_ARGS__)

}  // namespace

// Complex data shares the 16-bit kind because it is handled as twice as many separate scalars. For
// 8 bits the exact results differ by operation: two bytes add up to 0..510, while their difference
// lies in -255..255, so sums and differences need separate kinds. Returning references to shared
// objects matters too, since scaledA keys its cache on the kind's address.
const ScaledKind& NarrowShape::kind() const {
  if (type != Narrow::k8u) return kScaled16s;
  return op == IntOp::kAdd || op == IntOp::kAddC ? kScaled8uAdd : kScaled8uSub;
}

// Translates a kernel's own argument into the scale factor the oracle understands. A kPos kernel
// called with 3 is checked at factor 3, a kNeg kernel called with 3 at factor -3. The plain, half
// and bound variants have a fixed factor and ignore arg.
int32_t NarrowKernel::scaleFactor(int arg) const {
  switch (variant) {
    case Variant::kPlain:
      return 0;
    case Variant::kHalf:
      return 1;
    case Variant::kPos:
      return arg;
    case Variant::kNeg:
      return -arg;
    case Variant::kBound:
      return kind().boundLimit;
  }
  // Reached only when variant matches none of the cases; it gives the function a value on every
  // path.
  return 0;
}

// Lists the arguments worth running for this kernel, as input to call and scaleFactor. The ranges
// are cut so that the variants don't overlap.
std::vector<int> NarrowKernel::args() const {
  std::vector<int> v;
  if (variant == Variant::kPos) {
    // Starts at 2 because factors 0 and 1 belong to the plain and half variants; zeroFillLimit
    // itself is included.
    for (int sf = 2; sf <= kind().zeroFillLimit; ++sf) v.push_back(sf);
  } else if (variant == Variant::kNeg) {
    // Counts positive shifts, and the strict comparison leaves the limit to the kBound variant.
    // With a boundLimit of -4, for example, this gives 1, 2, 3, which scaleFactor turns into -1,
    // -2, -3.
    for (int n = 1; n < -kind().boundLimit; ++n) v.push_back(n);
  } else {
    // One dummy argument, not an empty list, so that a loop over args() still runs these kernels
    // once.
    v.push_back(0);
  }
  return v;
}

// The table is built on the first call and is const afterwards, so references to its entries stay
// valid for the rest of the program. Operation, type, in-place flag and variant are stated by hand
// in each row and aren't derived from the function; a wrong one makes the checkers compare against
// the wrong expectation or load the wrong buffer.
const std::vector<NarrowKernel>& narrowKernels() {
  // Rows marked kConstantAsZero are expected to give the result for a constant of 0 whatever
  // constant the test passes. There are no rows for complex kAdd and kSub or for 8-bit kSubCRev;
  // those operations appear in the public table only.
  static const std::vector<NarrowKernel> kernels{
      NARROW_KERNEL(ownsAdd_16s, IntOp::kAdd, Narrow::k16s, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAdd_16s_1Sfs, IntOp::kAdd, Narrow::k16s, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAdd_16s_PosSfs, IntOp::kAdd, Narrow::k16s, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsAdd_16s_I, IntOp::kAdd, Narrow::k16s, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAdd_16s_I_1Sfs, IntOp::kAdd, Narrow::k16s, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAdd_16s_I_PosSfs, IntOp::kAdd, Narrow::k16s, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSub_16s, IntOp::kSub, Narrow::k16s, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSub_16s_1Sfs, IntOp::kSub, Narrow::k16s, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSub_16s_PosSfs, IntOp::kSub, Narrow::k16s, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsSub_16s_I, IntOp::kSub, Narrow::k16s, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSub_16s_I_1Sfs, IntOp::kSub, Narrow::k16s, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSub_16s_I_PosSfs, IntOp::kSub, Narrow::k16s, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_16s, IntOp::kAddC, Narrow::k16s, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_16s_1Sfs, IntOp::kAddC, Narrow::k16s, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_16s_PosSfs, IntOp::kAddC, Narrow::k16s, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_16s_I, IntOp::kAddC, Narrow::k16s, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_16s_I_1Sfs, IntOp::kAddC, Narrow::k16s, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_16s_I_PosSfs, IntOp::kAddC, Narrow::k16s, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubC_16s, IntOp::kSubC, Narrow::k16s, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubC_16s_1Sfs, IntOp::kSubC, Narrow::k16s, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubC_16s_PosSfs, IntOp::kSubC, Narrow::k16s, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubC_16s_I, IntOp::kSubC, Narrow::k16s, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubC_16s_I_1Sfs, IntOp::kSubC, Narrow::k16s, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubC_16s_I_PosSfs, IntOp::kSubC, Narrow::k16s, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubCRev_16s_I, IntOp::kSubCRev, Narrow::k16s, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubCRev_16s_I_1Sfs, IntOp::kSubCRev, Narrow::k16s, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubCRev_16s_I_PosSfs, IntOp::kSubCRev, Narrow::k16s, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsAdd_16s_NegSfs, IntOp::kAdd, Narrow::k16s, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAdd_16s_Bound, IntOp::kAdd, Narrow::k16s, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsAdd_16s_I_NegSfs, IntOp::kAdd, Narrow::k16s, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAdd_16s_I_Bound, IntOp::kAdd, Narrow::k16s, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSub_16s_NegSfs, IntOp::kSub, Narrow::k16s, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSub_16s_Bound, IntOp::kSub, Narrow::k16s, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsSub_16s_I_NegSfs, IntOp::kSub, Narrow::k16s, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSub_16s_I_Bound, IntOp::kSub, Narrow::k16s, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsAddC_16s_NegSfs, IntOp::kAddC, Narrow::k16s, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_16s_Bound, IntOp::kAddC, Narrow::k16s, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsAddC_16s_I_NegSfs, IntOp::kAddC, Narrow::k16s, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_16s_I_Bound, IntOp::kAddC, Narrow::k16s, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubC_16s_NegSfs, IntOp::kSubC, Narrow::k16s, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubC_16s_Bound, IntOp::kSubC, Narrow::k16s, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubC_16s_I_NegSfs, IntOp::kSubC, Narrow::k16s, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubC_16s_I_Bound, IntOp::kSubC, Narrow::k16s, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubCRev_16s_I_NegSfs, IntOp::kSubCRev, Narrow::k16s, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubCRev_16s_I_Bound, IntOp::kSubCRev, Narrow::k16s, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsAddC_16sc_I, IntOp::kAddC, Narrow::k16sc, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_16sc_I_1Sfs, IntOp::kAddC, Narrow::k16sc, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_16sc_I_PosSfs, IntOp::kAddC, Narrow::k16sc, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_16sc_I_NegSfs, IntOp::kAddC, Narrow::k16sc, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_16sc_I_Bound, IntOp::kAddC, Narrow::k16sc, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsAddC_16sc, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_16sc_1Sfs, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_16sc_PosSfs, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_16sc_NegSfs, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_16sc_Bound, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubC_16sc_I, IntOp::kSubC, Narrow::k16sc, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubC_16sc_I_1Sfs, IntOp::kSubC, Narrow::k16sc, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubC_16sc_I_PosSfs, IntOp::kSubC, Narrow::k16sc, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubC_16sc_I_NegSfs, IntOp::kSubC, Narrow::k16sc, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubC_16sc_I_Bound, IntOp::kSubC, Narrow::k16sc, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubCRev_16sc_I, IntOp::kSubCRev, Narrow::k16sc, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubCRev_16sc_I_1Sfs, IntOp::kSubCRev, Narrow::k16sc, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubCRev_16sc_I_PosSfs, IntOp::kSubCRev, Narrow::k16sc, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubCRev_16sc_I_NegSfs, IntOp::kSubCRev, Narrow::k16sc, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubCRev_16sc_I_Bound, IntOp::kSubCRev, Narrow::k16sc, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsAddC_8u_I, IntOp::kAddC, Narrow::k8u, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_8u_I_1Sfs, IntOp::kAddC, Narrow::k8u, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_8u_I_PosSfs, IntOp::kAddC, Narrow::k8u, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_8u_I_NegSfs, IntOp::kAddC, Narrow::k8u, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_8u_I_Bound, IntOp::kAddC, Narrow::k8u, kInPlace, Variant::kBound, kConstantAsZero),
      NARROW_KERNEL(ownsAddC_8u, IntOp::kAddC, Narrow::k8u, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAddC_8u_1Sfs, IntOp::kAddC, Narrow::k8u, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAddC_8u_PosSfs, IntOp::kAddC, Narrow::k8u, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsAddC_8u_NegSfs, IntOp::kAddC, Narrow::k8u, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAddC_8u_Bound, IntOp::kAddC, Narrow::k8u, kOutOfPlace, Variant::kBound, kConstantAsZero),
      NARROW_KERNEL(ownsAdd_8u_I, IntOp::kAdd, Narrow::k8u, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAdd_8u_I_1Sfs, IntOp::kAdd, Narrow::k8u, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAdd_8u_I_PosSfs, IntOp::kAdd, Narrow::k8u, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsAdd_8u_I_NegSfs, IntOp::kAdd, Narrow::k8u, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAdd_8u_I_Bound, IntOp::kAdd, Narrow::k8u, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsAdd_8u, IntOp::kAdd, Narrow::k8u, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsAdd_8u_1Sfs, IntOp::kAdd, Narrow::k8u, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsAdd_8u_PosSfs, IntOp::kAdd, Narrow::k8u, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsAdd_8u_NegSfs, IntOp::kAdd, Narrow::k8u, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsAdd_8u_Bound, IntOp::kAdd, Narrow::k8u, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubC_8u_I, IntOp::kSubC, Narrow::k8u, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubC_8u_I_1Sfs, IntOp::kSubC, Narrow::k8u, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubC_8u_I_PosSfs, IntOp::kSubC, Narrow::k8u, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubC_8u_I_NegSfs, IntOp::kSubC, Narrow::k8u, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubC_8u_I_Bound, IntOp::kSubC, Narrow::k8u, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSubC_8u, IntOp::kSubC, Narrow::k8u, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSubC_8u_1Sfs, IntOp::kSubC, Narrow::k8u, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSubC_8u_PosSfs, IntOp::kSubC, Narrow::k8u, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsSubC_8u_NegSfs, IntOp::kSubC, Narrow::k8u, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSubC_8u_Bound, IntOp::kSubC, Narrow::k8u, kOutOfPlace, Variant::kBound),
      NARROW_KERNEL(ownsSub_8u_I, IntOp::kSub, Narrow::k8u, kInPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSub_8u_I_1Sfs, IntOp::kSub, Narrow::k8u, kInPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSub_8u_I_PosSfs, IntOp::kSub, Narrow::k8u, kInPlace, Variant::kPos),
      NARROW_KERNEL(ownsSub_8u_I_NegSfs, IntOp::kSub, Narrow::k8u, kInPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSub_8u_I_Bound, IntOp::kSub, Narrow::k8u, kInPlace, Variant::kBound),
      NARROW_KERNEL(ownsSub_8u, IntOp::kSub, Narrow::k8u, kOutOfPlace, Variant::kPlain),
      NARROW_KERNEL(ownsSub_8u_1Sfs, IntOp::kSub, Narrow::k8u, kOutOfPlace, Variant::kHalf),
      NARROW_KERNEL(ownsSub_8u_PosSfs, IntOp::kSub, Narrow::k8u, kOutOfPlace, Variant::kPos),
      NARROW_KERNEL(ownsSub_8u_NegSfs, IntOp::kSub, Narrow::k8u, kOutOfPlace, Variant::kNeg),
      NARROW_KERNEL(ownsSub_8u_Bound, IntOp::kSub, Narrow::k8u, kOutOfPlace, Variant::kBound),
  };
  return kernels;
}

// Same lifetime and same hand-stated fields as the kernel table. An entry marked kUnscaled is
// checked at factor 0, which has to go with a signature that has no scale factor.
const std::vector<NarrowPublic>& narrowPublics() {
  static const std::vector<NarrowPublic> fns{
      NARROW_PUBLIC(nrxsAdd_8u_Sfs, IntOp::kAdd, Narrow::k8u, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAdd_8u_ISfs, IntOp::kAdd, Narrow::k8u, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_8u_Sfs, IntOp::kSub, Narrow::k8u, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_8u_ISfs, IntOp::kSub, Narrow::k8u, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_8u_Sfs, IntOp::kAddC, Narrow::k8u, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_8u_ISfs, IntOp::kAddC, Narrow::k8u, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_8u_Sfs, IntOp::kSubC, Narrow::k8u, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_8u_ISfs, IntOp::kSubC, Narrow::k8u, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_8u_Sfs, IntOp::kSubCRev, Narrow::k8u, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_8u_ISfs, IntOp::kSubCRev, Narrow::k8u, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsAdd_16s_Sfs, IntOp::kAdd, Narrow::k16s, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAdd_16s_ISfs, IntOp::kAdd, Narrow::k16s, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_16s_Sfs, IntOp::kSub, Narrow::k16s, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_16s_ISfs, IntOp::kSub, Narrow::k16s, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_16s_Sfs, IntOp::kAddC, Narrow::k16s, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_16s_ISfs, IntOp::kAddC, Narrow::k16s, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_16s_Sfs, IntOp::kSubC, Narrow::k16s, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_16s_ISfs, IntOp::kSubC, Narrow::k16s, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_16s_Sfs, IntOp::kSubCRev, Narrow::k16s, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_16s_ISfs, IntOp::kSubCRev, Narrow::k16s, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsAdd_16s, IntOp::kAdd, Narrow::k16s, kOutOfPlace, kUnscaled),
      NARROW_PUBLIC(nrxsAdd_16s_I, IntOp::kAdd, Narrow::k16s, kInPlace, kUnscaled),
      NARROW_PUBLIC(nrxsSub_16s, IntOp::kSub, Narrow::k16s, kOutOfPlace, kUnscaled),
      NARROW_PUBLIC(nrxsSub_16s_I, IntOp::kSub, Narrow::k16s, kInPlace, kUnscaled),
      NARROW_PUBLIC(nrxsAddC_16s_I, IntOp::kAddC, Narrow::k16s, kInPlace, kUnscaled),
      NARROW_PUBLIC(nrxsSubC_16s_I, IntOp::kSubC, Narrow::k16s, kInPlace, kUnscaled),
      NARROW_PUBLIC(nrxsAdd_16sc_Sfs, IntOp::kAdd, Narrow::k16sc, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAdd_16sc_ISfs, IntOp::kAdd, Narrow::k16sc, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_16sc_Sfs, IntOp::kSub, Narrow::k16sc, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSub_16sc_ISfs, IntOp::kSub, Narrow::k16sc, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_16sc_Sfs, IntOp::kAddC, Narrow::k16sc, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsAddC_16sc_ISfs, IntOp::kAddC, Narrow::k16sc, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_16sc_Sfs, IntOp::kSubC, Narrow::k16sc, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubC_16sc_ISfs, IntOp::kSubC, Narrow::k16sc, kInPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_16sc_Sfs, IntOp::kSubCRev, Narrow::k16sc, kOutOfPlace, kScaled),
      NARROW_PUBLIC(nrxsSubCRev_16sc_ISfs, IntOp::kSubCRev, Narrow::k16sc, kInPlace, kScaled),
  };
  return fns;
}

#undef NARROW_KERNEL
#undef NARROW_PUBLIC

// Looks a kernel up by its exact name. An unknown name throws with that name as the message, so a
// misspelt test fails visibly instead of checking nothing. The reference points into the static
// table.
const NarrowKernel& narrowKernel(const char* name) {
  for (const NarrowKernel& k : narrowKernels()) {
    if (std::string(k.name) == name) return k;
  }
  throw std::invalid_argument(name);
}

const NarrowPublic& narrowPublic(const char* name) {
  for (const NarrowPublic& f : narrowPublics()) {
    if (std::string(f.name) == name) return f;
  }
  throw std::invalid_argument(name);
}

// Returns copies in table order, so the caller may filter or keep them independently of the table.
std::vector<NarrowKernel> kernelsOfType(Narrow type) {
  std::vector<NarrowKernel> v;
  for (const NarrowKernel& k : narrowKernels()) {
    if (k.type == type) v.push_back(k);
  }
  return v;
}

// Values around the ends, the middle and zero of the 16-bit range, chosen so that pairs land on
// both sides of a limit: 16383 + 16384 = 32767 still fits while 16384 + 16384 = 32768 doesn't, and
// -16384 - 16384 = -32768 fits while -16385 - 16384 = -32769 doesn't.
const std::vector<int32_t>& edges16s() {
  static const std::vector<int32_t> v{-32768, -32767, -16385, -16384, -2, -1, 0, 1, 2, 16383, 16384, 32766, 32767};
  return v;
}

::testing::AssertionResult edgeLineHolds(const EdgeLine& e, int reps) {
  // Checks one hand-written line of operands against its listed results, with no oracle involved.
  // e.want needs an entry for each scalar of e.first, and e.second must not be longer than
  // e.first, since the buffers are sized from first.
  const NarrowKernel& k = narrowKernel(e.kernel);
  // The line runs once as given and then repeated end to end, so the same operands are also met at
  // later positions of a longer array.
  for (int times : {1, reps}) {
    std::vector<int32_t> first;
    std::vector<int32_t> second;
    std::vector<int32_t> want;
    for (int r = 0; r < times; ++r) {
      first.insert(first.end(), e.first.begin(), e.first.end());
      second.insert(second.end(), e.second.begin(), e.second.end());
      want.insert(want.end(), e.want.begin(), e.want.end());
    }
    const size_t bytes = first.size() * k.scalarBytes();
    std::vector<uint8_t> a(bytes + 1);
    std::vector<uint8_t> b(bytes + 1);
    // One byte more than the result needs, filled with 0x5A. storeScalars doesn't reach it, so a
    // different value after the call means the kernel wrote beyond its length.
    std::vector<uint8_t> d(bytes + 1, 0x5A);
    storeScalars(k, first, a.data());
    storeScalars(k, second, b.data());
    // An in-place kernel reads its last source from d: the second operand if it has two sources,
    // otherwise the only one.
    if (k.inPlace) storeScalars(k, k.twoSources() ? second : first, d.data());
    // The length is counted in elements, so four scalars of a complex kernel are passed as 2. The
    // constant's value goes into both parts.
    k.call(a.data(), b.data(), d.data(), static_cast<int>(first.size()) / k.parts(), nrx32sc{e.val, e.val}, e.arg);
    const std::vector<int32_t> got = loadScalars(k, d.data(), first.size());
    for (size_t j = 0; j < got.size(); ++j) {
      if (got[j] != want[j]) {
        return ::testing::AssertionFailure() << e.kernel << " arg " << e.arg << " val " << e.val << ", repeated "
                                             << times << ": scalar " << j << " is " << got[j] << ", want " << want[j];
      }
    }
    if (d.back() != 0x5A) return ::testing::AssertionFailure() << e.kernel << " wrote past len";
  }
  return ::testing::AssertionSuccess();
}

// Gives the oracle's scaled result for an exact value r. Each pair of kind and factor gets a table
// of all results from rMin to rMax on first use, after which a lookup is a subtraction and an
// index. The map is static and has no lock, so calls belong on one thread.
int32_t scaledA(const ScaledKind& kind, int64_t r, int32_t sf) {
  // Far-out factors are computed directly, which limits the cache to the 81 factors from -40 to 40
  // for each kind. The range check below doesn't apply on this path.
  if (sf < -40 || sf > 40) return static_cast<int32_t>(scaledOracleA(r, sf, kind));
  static std::map<std::pair<const ScaledKind*, int32_t>, std::vector<int32_t>> tables;
  std::vector<int32_t>& t = tables[{&kind, sf}];
  // An empty vector means the map has just created this entry; a filled one always has at least
  // one element as long as rMax is not below rMin.
  if (t.empty()) {
    t.resize(static_cast<size_t>(kind.rMax - kind.rMin + 1));
    for (int64_t x = kind.rMin; x <= kind.rMax; ++x) {
      t[static_cast<size_t>(x - kind.rMin)] = static_cast<int32_t>(scaledOracleA(x, sf, kind));
    }
  }
  // A value outside the range would index outside the table, so it throws. It means that the
  // operands or the constant didn't fit the element type, or that the entry has the wrong kind.
  if (r < kind.rMin || r > kind.rMax) throw std::out_of_range("exact result outside the kind's range");
  return t[static_cast<size_t>(r - kind.rMin)];
}

// Computes each scalar on its own in two steps: the exact integer result of the operation, then
// scaling through scaledA. first and second are the operands in the order of the operation,
// wherever they lie in memory, and an empty second counts as zeros.
std::vector<int32_t> narrowExpected(const NarrowShape& f, const std::vector<int32_t>& first,
                                    const std::vector<int32_t>& second, nrx32sc val, int32_t sf) {
  std::vector<int32_t> out(first.size());
  const ScaledKind& k = f.kind();
  for (size_t j = 0; j < first.size(); ++j) {
    // Complex data is interleaved, so even scalars take the real part and odd ones the imaginary
    // part. With a constant of (3, -4), scalars 0 to 3 use 3, -4, 3, -4. Real types use re
    // throughout.
    const int32_t c = f.complex && (j & 1) ? val.im : val.re;
    const int32_t s = second.empty() ? 0 : second[j];
    out[j] = scaledA(k, int32Exact(f, first[j], s, c), sf);
  }
  return out;
}

// Writes scalars in the element layout: one byte each for 8-bit data, two for the others. A
// complex element is simply two scalars in a row. Values are cut to the type without a check, and
// p needs room for the whole vector.
void storeScalars(const NarrowShape& f, const std::vector<int32_t>& v, uint8_t* p) {
  for (size_t j = 0; j < v.size(); ++j) {
    if (f.type == Narrow::k8u) {
      p[j] = static_cast<uint8_t>(v[j]);
    } else {
      const int16_t x = static_cast<int16_t>(v[j]);
      // Copying bytes makes no demand on the alignment of p, which matters because the buffers are
      // plain bytes and may start at any offset.
      std::memcpy(p + 2 * j, &x, 2);
    }
  }
}

// The inverse of storeScalars. Widening follows the type: a byte 0xFF reads as 255, while a 16-bit
// 0xFFFF reads as -1. count is in scalars, not elements.
std::vector<int32_t> loadScalars(const NarrowShape& f, const uint8_t* p, size_t count) {
  std::vector<int32_t> v(count);
  for (size_t j = 0; j < count; ++j) {
    if (f.type == Narrow::k8u) {
      v[j] = p[j];
    } else {
      int16_t x;
      std::memcpy(&x, p + 2 * j, 2);
      v[j] = x;
    }
  }
  return v;
}

// Maps one random number to a scalar in lo..hi, both included. The low two bits decide between an
// edge value and a value from the whole range, and the bits above them pick the value, so the two
// choices don't share bits.
int32_t randomScalar(const NarrowShape& f, uint32_t random) {
  const int32_t lo = static_cast<int32_t>(f.kind().lo);
  const int32_t hi = static_cast<int32_t>(f.kind().hi);
  const uint32_t span = static_cast<uint32_t>(hi - lo) + 1;
  // One in four from the three values at either end of the range.
  if ((random & 3) == 0) {
    // Slots 0 to 2 count up from lo and 3 to 5 count down from hi. For random = 4 the slot is 1
    // and the result lo + 1; for random = 20 the slot is 5 and the result hi - 2.
    const int32_t e = static_cast<int32_t>((random >> 2) % 6);
    return e < 3 ? lo + e : hi - (e - 3);
  }
  return lo + static_cast<int32_t>((random >> 2) % span);
}

namespace {

// Runs call(a, b, d, len) over the whole vectors and then in short calls;
// want is the expected result of every scalar.
template <class Call>
::testing::AssertionResult matchesInWholeAndInParts(const NarrowShape& f, const char* what,
                                                    const std::vector<int32_t>& first,
                                                    const std::vector<int32_t>& second,
                                                    const std::vector<int32_t>& want, Call call) {
  // Both passes are held against the same want, so a result must not depend on how the array is
  // split into calls. first.size() has to be a multiple of parts(), or the last scalars would
  // never be processed.
  const size_t scalars = first.size();
  const int len = static_cast<int>(scalars / static_cast<size_t>(f.parts()));
  std::vector<uint8_t> a(scalars * f.scalarBytes() + 1);
  std::vector<uint8_t> b(a.size());
  std::vector<uint8_t> d(a.size());
  storeScalars(f, first, a.data());
  if (!second.empty()) storeScalars(f, second, b.data());
  // Call lengths in elements for the second pass. The wrap-around in the loop below uses the
  // literal 16, which must stay equal to the number of entries here.
  static const int kChunks[] = {1, 3, 6, 7, 8, 13, 15, 22, 23, 30, 31, 47, 64, 79, 100, 129};
  for (bool chunked : {false, true}) {
    // Refilled for each pass: otherwise the second pass would find the first one's results already
    // in d, and an in-place function would work on its own output.
    std::fill(d.begin(), d.end(), 0x5A);
    if (f.inPlace) storeScalars(f, f.twoSources() ? second : first, d.data());
    if (!chunked) {
      if (const ::testing::AssertionResult r = call(a.data(), b.data(), d.data(), len); !r) return r;
    } else {
      const size_t eb = f.elementBytes();
      // Takes the lengths in turn until the array is used up. For len 20 the calls cover 1, 3, 6,
      // 7 and then 3 elements, the last cut from 8 by what is left. Starting points therefore move
      // to elements 1, 4, 10 and 17. With len 0 this pass makes no call.
      for (int at = 0, c = 0; at < len; c = (c + 1) % 16) {
        const int n = std::min(kChunks[c], len - at);
        const size_t o = static_cast<size_t>(at) * eb;
        if (const ::testing::AssertionResult r = call(a.data() + o, b.data() + o, d.data() + o, n); !r) return r;
        at += n;
      }
    }
    const std::vector<int32_t> got = loadScalars(f, d.data(), scalars);
    for (size_t j = 0; j < scalars; ++j) {
      if (got[j] != want[j]) {
        return ::testing::AssertionFailure()
               << f.name << (chunked ? " in short calls" : "") << " " << what << ": scalar " << j << " of " << first[j]
               << " and " << (second.empty() ? 0 : second[j]) << " gives " << got[j] << ", want " << want[j];
      }
    }
    if (d.back() != 0x5A) return ::testing::AssertionFailure() << f.name << " wrote past len";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult kernelMatchesOracle(const NarrowKernel& k, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int arg) {
  // A kernel that doesn't take the constant is expected to behave as if it were 0, yet the call
  // below still passes the real val, so a kernel that let it influence the result would be caught.
  // arg is the kernel's own argument; scaleFactor converts it for the oracle.
  const std::vector<int32_t> want =
      narrowExpected(k, first, second, k.takesConstant ? val : nrx32sc{0, 0}, k.scaleFactor(arg));
  const std::string what =
      "arg " + std::to_string(arg) + " val (" + std::to_string(val.re) + ", " + std::to_string(val.im) + ")";
  return matchesInWholeAndInParts(k, what.c_str(), first, second, want,
                                  [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int n) {
                                    k.call(a, b, d, n, val, arg);
                                    return ::testing::AssertionSuccess();
                                  });
}

::testing::AssertionResult publicMatchesOracle(const NarrowPublic& f, const std::vector<int32_t>& first,
                                               const std::vector<int32_t>& second, nrx32sc val, int32_t sf) {
  // An unscaled function is expected to give the result for factor 0 whatever sf is, because its
  // callPublic overload drops sf.
  const std::vector<int32_t> want = narrowExpected(f, first, second, val, f.scaled ? sf : 0);
  const std::string what =
      "sf " + std::to_string(sf) + " val (" + std::to_string(val.re) + ", " + std::to_string(val.im) + ")";
  return matchesInWholeAndInParts(
      f, what.c_str(), first, second, want,
      [&](const uint8_t* a, const uint8_t* b, uint8_t* d, int n) -> ::testing::AssertionResult {
        const nrxStatus st = f.call(a, b, d, n, val, sf);
        // A status other than nrxStatusOk ends the check before any values are compared, so this
        // suits only arguments the function accepts.
        if (st != nrxStatusOk) {
          return ::testing::AssertionFailure() << f.name << " returned " << st;
        }
        return ::testing::AssertionSuccess();
      });
}

// Lists the buffer arrangements that make sense for a shape, for use in walkMatches. With one
// in-place source there is nothing to alias. With two, kDstIsB stands for both operands being the
// same memory. kOverlap needs two separate source pointers, so only out-of-place functions with
// two sources get it.
std::vector<Layout> layoutsOf(const NarrowShape& f) {
  if (f.inPlace)
    return f.twoSources() ? std::vector<Layout>{Layout::kSeparate, Layout::kDstIsB}
                          : std::vector<Layout>{Layout::kSeparate};
  if (!f.twoSources()) return {Layout::kSeparate, Layout::kDstIsA};
  return {Layout::kSeparate, Layout::kDstIsA, Layout::kDstIsB, Layout::kOverlap};
}

::testing::AssertionResult walkMatches(const NarrowKernel& k, size_t len, const Placement& p, int arg, uint32_t seed) {
  // One randomized call at chosen offsets, length and aliasing. Everything random comes from seed
  // in a fixed order of draws, so a failure repeats with the same arguments; adding or moving a
  // draw changes the data of every seed.
  std::mt19937 rng(seed);
  const size_t sb = k.scalarBytes();
  const size_t scalars = len * static_cast<size_t>(k.parts());
  // Extra scalars in A, so that under kOverlap both sources fit into it at a distance of k
  // scalars.
  const size_t room = static_cast<size_t>(p.k < 0 ? -p.k : p.k);
  GuardedBytes A((scalars + room) * sb, p.offA);
  GuardedBytes B(scalars * sb, p.offB);
  GuardedBytes D(scalars * sb, p.offD);
  std::vector<int32_t> x(scalars + room);
  std::vector<int32_t> y(scalars);
  std::vector<int32_t> z(scalars);
  for (int32_t& v : x) v = randomScalar(k, rng());
  for (int32_t& v : y) v = randomScalar(k, rng());
  for (int32_t& v : z) v = randomScalar(k, rng());
  storeScalars(k, x, A.data());
  storeScalars(k, y, B.data());
  storeScalars(k, z, D.data());
  // Braced initializers are evaluated left to right, so re and im take their draws in a defined
  // order.
  const nrx32sc val{randomScalar(k, rng()), randomScalar(k, rng())};
  uint8_t* pa = A.data();
  uint8_t* pb = B.data();
  uint8_t* pd = D.data();
  if (p.layout == Layout::kDstIsA) pd = pa;
  if (p.layout == Layout::kDstIsB) {
    if (k.inPlace) {
      // In place, pd is already the second source, so the first source is moved onto it. Out of
      // place it is the other way round: the destination moves onto B.
      pa = pd;
    } else {
      pd = pb;
    }
  }
  if (p.layout == Layout::kOverlap) {
    // k is a signed distance in scalars from pa to pb. For k = 3, pa is the start of A and pb lies
    // 3 scalars on; for k = -3, pa moves up by 3 and pb falls on the start. Either way both ranges
    // end within A, and the result still goes to D.
    pa = A.data() + (p.k < 0 ? room * sb : 0);
    pb = pa + static_cast<ptrdiff_t>(p.k) * static_cast<ptrdiff_t>(sb);
  }
  // The operands are read back through the final pointers, since aliasing decides what the kernel
  // really sees; x, y and z may no longer match. This has to happen before the call, which may
  // overwrite a source.
  const std::vector<int32_t> va = loadScalars(k, pa, scalars);
  const std::vector<int32_t> vb = loadScalars(k, pb, scalars);
  const std::vector<int32_t> vd = loadScalars(k, pd, scalars);
  std::vector<int32_t> first;
  std::vector<int32_t> second;
  if (k.twoSources()) {
    first = va;
    second = k.inPlace ? vd : vb;
  } else {
    first = k.inPlace ? vd : va;
  }
  // Taken just before the call to prove later that the sources weren't modified. D needs no copy,
  // as it is the usual destination.
  const std::vector<uint8_t> beforeA = A.snapshot();
  const std::vector<uint8_t> beforeB = B.snapshot();
  k.call(pa, pb, pd, static_cast<int>(len), val, arg);
  const std::vector<int32_t> want =
      narrowExpected(k, first, second, k.takesConstant ? val : nrx32sc{0, 0}, k.scaleFactor(arg));
  const std::vector<int32_t> got = loadScalars(k, pd, scalars);
  for (size_t j = 0; j < scalars; ++j) {
    if (got[j] != want[j]) {
      return ::testing::AssertionFailure()
             << k.name << " len " << len << " offsets " << p.offA << "/" << p.offB << "/" << p.offD << " layout "
             << static_cast<int>(p.layout) << " k " << p.k << " arg " << arg << ": scalar " << j << " is " << got[j]
             << ", want " << want[j];
    }
  }
  // All three buffers are checked whichever of them the layout used, so a stray write next to an
  // unused one is noticed too.
  for (GuardedBytes* g : {&A, &B, &D}) {
    ::testing::AssertionResult r = g->guardsIntact();
    if (!r) return r << " (" << k.name << " len " << len << ")";
  }
  // Sources are only read.
  if (pd != A.data()) {
    ::testing::AssertionResult r = A.unchangedSince(beforeA);
    if (!r) return r << " (" << k.name << " changed pSrc1 or pSrc, len " << len << ")";
  }
  // The same for B, which is exempt only when an out-of-place kernel writes into it.
  if (pd != B.data()) {
    ::testing::AssertionResult r = B.unchangedSince(beforeB);
    if (!r) return r << " (" << k.name << " changed pSrc2, len " << len << ")";
  }
  return ::testing::AssertionSuccess();
}

}  // namespace nrxtest
