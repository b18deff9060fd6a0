// The 16-bit kernels at scale factors 0 (saturating lanes), 1 (halving)
// and 2 to 16 (rounding right shifts), and nrxsSubCRev_16s_Sfs, which has
// no kernels and computes every scale factor itself.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int16Ops.h"
#include "primitives/addsub/PublicFrame.h"
#include "primitives/core/ArgChecks.h"

using namespace nrx::addsub;

namespace {

// val - x at scale factor 0 with the one clamp its sign allows: a val of 0
// or more cannot give r below -32767, a negative one no r above 32767.
template <bool NonNegative>
struct OneSidedClamp : Rule16<Form::kSubRev> {
  V bound = lanes32(NonNegative ? 0x00007FFF : 0xFFFF8000);
  V low = lanes32(0x0000FFFF);
  OneSidedClamp() : Rule16<Form::kSubRev>{0} {}
  NRX_ALWAYS_INLINE V clamp(V r) const {
    return _mm_and_si128(NonNegative ? _mm_min_epi32(r, bound) : _mm_max_epi32(r, bound), low);
  }
  NRX_ALWAYS_INLINE V lanes8(V a, V b) const {
    const V r0 = exact32<Form::kSubRev>(low32(a), low32(b));
    const V r1 = exact32<Form::kSubRev>(high32(a), high32(b));
    return _mm_packus_epi32(clamp(r0), clamp(r1));
  }
};

// The whole vector through one small path, peeling as its kind does.
template <class Op>
void vectorsOfEight(const Op& op, int16_t* d, const int16_t* s, int16_t val, int len) {
  lanes8Path<Op, false, false, true>(op, bytes(d), stream(s), Broadcast<int16_t>(val), static_cast<size_t>(len));
}

template <class Op>
void groupsOfFour(const Op& op, int16_t* d, const int16_t* s, int16_t val, int len) {
  lanes4Path<Op, false, false>(op, bytes(d), stream(s), Broadcast<int16_t>(val), static_cast<size_t>(len));
}

}  // namespace

extern "C" {

void ownsAdd_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16<Pf::kAllLevels>(Plain16<Form::kAdd, false>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16<Pf::kAllLevels>(Round16<Form::kAdd, false, true>(1), pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  outOfPlace16<Pf::kAllLevels>(Round16<Form::kAdd, false, false>(scaleFactor), pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16<Pf::kAllLevels>(Plain16<Form::kAdd, false>{}, pSrcDst, stream(pSrc), len);
}

void ownsAdd_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16<Pf::kAllLevels>(Round16<Form::kAdd, false, true>(1), pSrcDst, stream(pSrc), len);
}

void ownsAdd_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  inPlace16<Pf::kAllLevels>(Round16<Form::kAdd, false, false>(scaleFactor), pSrcDst, stream(pSrc), len);
}

void ownsSub_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16<Pf::kNonTemporal>(Plain16<Form::kSubRev, false>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16(Round16<Form::kSubRev, false, true>(1), pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor) {
  outOfPlace16(Round16<Form::kSubRev, false, false>(scaleFactor), pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16<Pf::kNonTemporal>(Plain16<Form::kSub, false>{}, pSrcDst, stream(pSrc), len);
}

void ownsSub_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16(Round16<Form::kSub, false, true>(1), pSrcDst, stream(pSrc), len);
}

void ownsSub_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor) {
  inPlace16(Round16<Form::kSub, false, false>(scaleFactor), pSrcDst, stream(pSrc), len);
}

void ownsAddC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Plain16<Form::kAdd, true>{}, pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Round16<Form::kAdd, true, true>(1), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  outOfPlace16(Round16<Form::kAdd, true, false>(scaleFactor), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_I(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Plain16<Form::kAdd, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Round16<Form::kAdd, true, true>(1), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  inPlace16(Round16<Form::kAdd, true, false>(scaleFactor), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Plain16<Form::kSub, true>{}, pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Round16<Form::kSub, true, true>(1), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  outOfPlace16(Round16<Form::kSub, true, false>(scaleFactor), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_I(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Plain16<Form::kSub, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Round16<Form::kSub, true, true>(1), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  inPlace16(Round16<Form::kSub, true, false>(scaleFactor), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubCRev_16s_I(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Plain16<Form::kSubRev, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubCRev_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Round16<Form::kSubRev, true, true>(1), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubCRev_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor) {
  inPlace16(Round16<Form::kSubRev, true, false>(scaleFactor), pSrcDst, Broadcast<int16_t>(val), len);
}

nrxStatus nrxsSubCRev_16s_Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor) {
  if (const nrxStatus st = nrx::checkPointersThenLength(len, pSrc, pDst)) return st;
  // r = val - src has no neutral constant, so val 0 computes like any other.
  return nrx::byScaleFactor<S16>(
      scaleFactor,
      [&] {
        if (val >= 0) {
          vectorsOfEight(OneSidedClamp<true>{}, pDst, pSrc, val, len);
        } else {
          vectorsOfEight(OneSidedClamp<false>{}, pDst, pSrc, val, len);
        }
        return nrxStatusOk;
      },
      [&] {
        groupsOfFour(Round16<Form::kSubRev, true, true>(1), pDst, pSrc, val, len);
        return nrxStatusOk;
      },
      [&](int32_t sf) {
        groupsOfFour(Round16<Form::kSubRev, true, false>(sf), pDst, pSrc, val, len);
        return nrxStatusOk;
      },
      [&] { return nrxsZero_16s(pDst, len); },
      [&](int32_t n) {
        vectorsOfEight(Neg16<Form::kSubRev, true>(n), pDst, pSrc, val, len);
        return nrxStatusOk;
      },
      [&] {
        groupsOfFour(Bound16<Form::kSubRev, true>{}, pDst, pSrc, val, len);
        return nrxStatusOk;
      });
}

}  // extern "C"
