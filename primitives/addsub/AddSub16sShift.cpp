// The 16-bit kernels at negative scale factors: left shifts with
// saturation from -1 to -15, and the sign bound at -16 and below.
#include <nrx.h>

#include "primitives/addsub/AddSubKernels.h"
#include "primitives/addsub/Int16Ops.h"

using namespace nrx::addsub;

extern "C" {

void ownsAdd_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift) {
  outOfPlace16<Pf::kAllLevels>(Neg16<Form::kAdd, false>(shift), pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16<Pf::kAllLevels>(Bound16<Form::kAdd, false>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsAdd_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift) {
  inPlace16<Pf::kAllLevels>(Neg16<Form::kAdd, false>(shift), pSrcDst, stream(pSrc), len);
}

void ownsAdd_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16(Bound16<Form::kAdd, false>{}, pSrcDst, stream(pSrc), len);
}

void ownsSub_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift) {
  outOfPlace16(Neg16<Form::kSubRev, false>(shift), pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len) {
  outOfPlace16(Bound16<Form::kSubRev, false>{}, pDst, pSrc1, stream(pSrc2), len);
}

void ownsSub_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift) {
  inPlace16<Pf::kNonTemporal>(Neg16<Form::kSub, false>(shift), pSrcDst, stream(pSrc), len);
}

void ownsSub_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len) {
  inPlace16(Bound16<Form::kSub, false>{}, pSrcDst, stream(pSrc), len);
}

void ownsAddC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift) {
  outOfPlace16(Neg16<Form::kAdd, true>(shift), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Bound16<Form::kAdd, true>{}, pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift) {
  inPlace16<Pf::kNonTemporal>(Neg16<Form::kAdd, true>(shift), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsAddC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Bound16<Form::kAdd, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift) {
  outOfPlace16(Neg16<Form::kSub, true>(shift), pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len) {
  outOfPlace16(Bound16<Form::kSub, true>{}, pDst, pSrc, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift) {
  inPlace16<Pf::kNonTemporal>(Neg16<Form::kSub, true>(shift), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Bound16<Form::kSub, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubCRev_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift) {
  inPlace16(Neg16<Form::kSubRev, true>(shift), pSrcDst, Broadcast<int16_t>(val), len);
}

void ownsSubCRev_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len) {
  inPlace16(Bound16<Form::kSubRev, true>{}, pSrcDst, Broadcast<int16_t>(val), len);
}

}  // extern "C"
