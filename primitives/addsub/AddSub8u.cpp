// The unsigned 8-bit kernels of every scale variant, and the two SubCRev
// functions, which have no kernels and compute every scale factor
// themselves. The two AddC bound kernels take no constant: 255 for every
// nonzero element, 0 for every zero one, which the byte products at large
// negative scale factors use as well.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int8Ops.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;

namespace {

// val - x through one small path over the whole vector; in place a is the
// destination.
template <bool InPlace>
struct SubCRev8 {
  // Where the results go. It is the same pointer as x when InPlace is true, so results replace the
  // elements they came from.
  uint8_t* d;
  const uint8_t* x;
  // Holds val as the second operand of a path whose first operand is the stream x. The kSubRev
  // form takes the first operand from the second, which gives val - x.
  Broadcast<uint8_t> c;
  size_t n;
  // Used by the branches for scale factor 0 and for negative ones. InPlace is handed on to this
  // path but not to the groups path, so only here does the flag choose between two instantiations.
  template <class Op>
  void blocks(const Op& op) const {
    blocks16Path<Op, InPlace>(op, d, Stream{x}, c, n);
  }
  // Used by the rounding branches and the bound. Rounding needs the exact difference, which spans
  // -255 to 255 and does not fit a byte.
  template <class Op>
  void groups(const Op& op) const {
    groups4Path(op, d, Stream{x}, c, n);
  }
};

// Picks a branch by scaleFactor and runs it over len elements. It expects pointers and length to
// be tested already, as both public callers do. With val 10 and x 4 the difference 6 gives 6 at
// scale factor 0, 3 at 1 and 24 at -2; with x 12 the difference is negative and the result is 0.
template <bool InPlace>
nrxStatus subCRev8u(const uint8_t* x, uint8_t val, uint8_t* d, int len, int32_t scaleFactor) {
  // r = -x is never positive: zeros at every scale factor.
  if (val == 0) return nrxsZero_8u(d, len);
  // The cast makes len unsigned, so a negative length would become a huge count; the argument
  // tests must stay ahead of this call.
  const SubCRev8<InPlace> run{d, x, Broadcast<uint8_t>(val), static_cast<size_t>(len)};
  return nrx::byScaleFactor<U8Sub>(
      scaleFactor,
      [&] {
        run.blocks(Plain8<Form::kSubRev>{});
        return nrxStatusOk;
      },
      [&] {
        // Scale factor 1 has its own instantiation, chosen by the true template argument. The
        // branch after it passes false and takes the factor at run time.
        run.groups(Round8<Form::kSubRev, true>(1));
        return nrxStatusOk;
      },
      [&](int32_t sf) {
        run.groups(Round8<Form::kSubRev, false>(sf));
        return nrxStatusOk;
      },
      [&] { return nrxsZero_8u(d, len); },
      [&](int32_t n) {
        // A negative scale factor multiplies: 20 - 4 = 16 becomes 128 at a shift of 3, and at a
        // shift of 4 the product 256 is held at 255.
        run.blocks(Neg8<Form::kSubRev>(n));
        return nrxStatusOk;
      },
      [&] {
        // Once the multiplier reaches 256, even the smallest positive difference, 1, lands past
        // 255, so the sign of val - x alone decides between 255 and 0.
        run.groups(Bound8<Form::kSubRev>{});
        return nrxStatusOk;
      });
}

}  // namespace

extern "C" {

// Sums are held at 255: 200 + 100 gives 255, not the wrapped 44. The kernel returns no status and
// has no argument test of its own.
void ownsAddC_8u_I(uint8_t val, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<32, Small8::kBlocks16, false>>(Plain8<Form::kAdd>{}, pSrcDst, Broadcast<uint8_t>(val), len);
}

// The exact sum must be halved, not the saturated one: 200 + 100 = 300 gives 150, while a sum
// already cut to 255 could never give more than 128.
void ownsAddC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<16, Small8::kGroups4, false>>(Round8<Form::kAdd, true>(1), pSrcDst, Broadcast<uint8_t>(val), len);
}

// The factor is positive and divides by a power of two: at 3, 200 + 40 = 240 becomes 30.
void ownsAddC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  inPlace8<Frame8<16, Small8::kGroups4, false>>(Round8<Form::kAdd, false>(scaleFactor), pSrcDst,
                                                Broadcast<uint8_t>(val), len);
}

// The shift multiplies the sum by a power of two before the limit applies: at 2, 10 + 20 becomes
// 120, while 50 + 20 would be 280 and is held at 255.
void ownsAddC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift) {
  inPlace8<Frame8<32, Small8::kBlocks16, false>>(Neg8<Form::kAdd>(shift), pSrcDst, Broadcast<uint8_t>(val), len);
}

// Adding the zero broadcast leaves x as it is, so the two-operand test becomes a test of the
// element alone: 0 stays 0 and 1 becomes 255.
void ownsAddC_8u_I_Bound(uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<64, Small8::kGroups4, false>>(Bound8<Form::kAdd>{}, pSrcDst, Broadcast<uint8_t>(0), len);
}

// The frame call takes the destination before the source, the reverse of this signature.
void ownsAddC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kAdd>{}, pDst, pSrc, Broadcast<uint8_t>(val), len);
}

void ownsAddC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, true>(1), pDst, pSrc, Broadcast<uint8_t>(val),
                                                  len);
}

void ownsAddC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, false>(scaleFactor), pDst, pSrc,
                                                  Broadcast<uint8_t>(val), len);
}

void ownsAddC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Neg8<Form::kAdd>(shift), pDst, pSrc, Broadcast<uint8_t>(val), len);
}

// Same values as the in-place bound kernel, but with kPairs instead of kGroups4 as the Small8
// choice.
void ownsAddC_8u_Bound(const uint8_t* pSrc, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<64, Small8::kPairs, false>>(Bound8<Form::kAdd>{}, pDst, pSrc, Broadcast<uint8_t>(0), len);
}

// pSrcDst is the first operand and pSrc the second. The order does not matter for a sum, but it
// sets the sign in the subtracting kernels built the same way.
void ownsAdd_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kAdd>{}, pSrcDst, stream(pSrc), len);
}

void ownsAdd_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, true>(1), pSrcDst, stream(pSrc), len);
}

void ownsAdd_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  inPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, false>(scaleFactor), pSrcDst, stream(pSrc), len);
}

// The first Frame8 argument is 16 here but 32 in ownsSub_8u_I_NegSfs, so frame arguments cannot be
// carried over from the matching subtraction.
void ownsAdd_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift) {
  inPlace8<Frame8<16, Small8::kBlocks16, true>>(Neg8<Form::kAdd>(shift), pSrcDst, stream(pSrc), len);
}

void ownsAdd_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<64, Small8::kPairs, false>>(Bound8<Form::kAdd>{}, pSrcDst, stream(pSrc), len);
}

void ownsAdd_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kAdd>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, true>(1), pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kAdd, false>(scaleFactor), pDst, pSrc1, stream(pSrc2),
                                                  len);
}

void ownsAdd_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift) {
  outOfPlace8<Frame8<16, Small8::kBlocks16, true>>(Neg8<Form::kAdd>(shift), pDst, pSrc1, stream(pSrc2), len);
}

// A sum of two unsigned bytes is 0 only where both are 0; at every other position the result is
// 255.
void ownsAdd_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kPairs, false>>(Bound8<Form::kAdd>{}, pDst, pSrc1, stream(pSrc2), len);
}

// The kSub form is first operand minus second, here pSrcDst - val, and a negative difference
// becomes 0: 10 - 12 gives 0.
void ownsSubC_8u_I(uint8_t val, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<32, Small8::kBlocks16, false>>(Plain8<Form::kSub>{}, pSrcDst, Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<16, Small8::kGroups4, false>>(Round8<Form::kSub, true>(1), pSrcDst, Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  inPlace8<Frame8<16, Small8::kGroups4, false>>(Round8<Form::kSub, false>(scaleFactor), pSrcDst,
                                                Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift) {
  inPlace8<Frame8<32, Small8::kBlocks16, false>>(Neg8<Form::kSub>(shift), pSrcDst, Broadcast<uint8_t>(val), len);
}

// Unlike the AddC bound kernels this one needs the constant, since the sign of x - val depends on
// it: with val 10, elements 9 and 10 give 0 and 11 gives 255.
void ownsSubC_8u_I_Bound(uint8_t val, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<64, Small8::kGroups4, false>>(Bound8<Form::kSub>{}, pSrcDst, Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kSub>{}, pDst, pSrc, Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSub, true>(1), pDst, pSrc, Broadcast<uint8_t>(val),
                                                  len);
}

void ownsSubC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSub, false>(scaleFactor), pDst, pSrc,
                                                  Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Neg8<Form::kSub>(shift), pDst, pSrc, Broadcast<uint8_t>(val), len);
}

void ownsSubC_8u_Bound(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<64, Small8::kPairs, false>>(Bound8<Form::kSub>{}, pDst, pSrc, Broadcast<uint8_t>(val), len);
}

// Computes pSrcDst - pSrc, so the plain source is the one subtracted, as pSrc1 is in the
// three-pointer version.
void ownsSub_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kSub>{}, pSrcDst, stream(pSrc), len);
}

void ownsSub_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSub, true>(1), pSrcDst, stream(pSrc), len);
}

void ownsSub_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor) {
  inPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSub, false>(scaleFactor), pSrcDst, stream(pSrc), len);
}

void ownsSub_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift) {
  inPlace8<Frame8<32, Small8::kBlocks16, true>>(Neg8<Form::kSub>(shift), pSrcDst, stream(pSrc), len);
}

void ownsSub_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len) {
  inPlace8<Frame8<32, Small8::kPairs, false>>(Bound8<Form::kSub>{}, pSrcDst, stream(pSrc), len);
}

// The result is pSrc2 - pSrc1: pSrc1 is the first operand and kSubRev takes it from the second.
// With 3 in pSrc1 and 10 in pSrc2 the result is 7; kSub would form -7 and leave 0.
void ownsSub_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Plain8<Form::kSubRev>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSubRev, true>(1), pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor) {
  outOfPlace8<Frame8<16, Small8::kGroups4, true>>(Round8<Form::kSubRev, false>(scaleFactor), pDst, pSrc1, stream(pSrc2),
                                                  len);
}

void ownsSub_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift) {
  outOfPlace8<Frame8<32, Small8::kBlocks16, true>>(Neg8<Form::kSubRev>(shift), pDst, pSrc1, stream(pSrc2), len);
}

// Gives 255 where pSrc2 is greater than pSrc1 and 0 elsewhere, equal elements included.
void ownsSub_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len) {
  outOfPlace8<Frame8<32, Small8::kPairs, false>>(Bound8<Form::kSubRev>{}, pDst, pSrc1, stream(pSrc2), len);
}

// The one buffer is passed as both source and destination, which is what the true instantiation
// relies on.
nrxStatus nrxsSubCRev_8u_ISfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrcDst)) return st;
  return subCRev8u<true>(pSrcDst, val, pSrcDst, len, scaleFactor);
}

nrxStatus nrxsSubCRev_8u_Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor) {
  // A nonzero status ends the call before the destination is touched.
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  return subCRev8u<false>(pSrc, val, pDst, len, scaleFactor);
}

}  // extern "C"
