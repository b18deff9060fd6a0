// The kernels of addition and subtraction. Each takes its public
// function's arguments in the same order (constants by value, a scale
// variant's count last), tests nothing, returns nothing and writes nothing
// for len 0. Out-of-place kernels accept a destination equal to a source;
// their two sources may overlap each other in any way.
//
// Integer variants by suffix: none (scale factor 0, saturating), _1Sfs
// (scale factor 1), _PosSfs (the scale factor sf, 2 up to the zero-fill
// limit), _NegSfs (the left shift n = -sf down to one above the bound
// limit) and, for 8u, 16s and 16sc, _Bound (the sign bound, no argument).
#ifndef NRX_ADDSUB_ADDSUBKERNELS_H
#define NRX_ADDSUB_ADDSUBKERNELS_H

#include <nrx.h>

extern "C" {

// 32f
void ownsAdd_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
// The _I form reads pSrcDst as an operand and then overwrites it with the result, while pSrc is
// only read. C linkage permits no overloading, so the element type, the in-place form and the
// scale variant are all spelled out in the name, and a new variant needs a new name as well as a
// new signature.
void ownsAdd_32f_I(const float* pSrc, float* pSrcDst, int len);
// Swapping the two sources goes unnoticed in an addition but flips the sign of a difference: 3 and
// 10 give 7 in one order and -7 in the other. ownsSub_16s32f, the last kernel declared here, takes
// pSrc1 away from pSrc2.
void ownsSub_32f(const float* pSrc1, const float* pSrc2, float* pDst, int len);
void ownsSub_32f_I(const float* pSrc, float* pSrcDst, int len);
// The constant stands between source and destination here but comes first in the in-place form.
// The 32f, 64f, 32fc and 64fc groups have no scale variants, so len is their last argument.
void ownsAddC_32f(const float* pSrc, float val, float* pDst, int len);
void ownsAddC_32f_I(float val, float* pSrcDst, int len);
void ownsSubC_32f(const float* pSrc, float val, float* pDst, int len);
void ownsSubC_32f_I(float val, float* pSrcDst, int len);
void ownsSubCRev_32f(const float* pSrc, float val, float* pDst, int len);
void ownsSubCRev_32f_I(float val, float* pSrcDst, int len);

// 64f
void ownsAdd_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
// The double group matches the float group form for form, ten kernels in each.
void ownsAdd_64f_I(const double* pSrc, double* pSrcDst, int len);
void ownsSub_64f(const double* pSrc1, const double* pSrc2, double* pDst, int len);
void ownsSub_64f_I(const double* pSrc, double* pSrcDst, int len);
void ownsAddC_64f(const double* pSrc, double val, double* pDst, int len);
void ownsAddC_64f_I(double val, double* pSrcDst, int len);
void ownsSubC_64f(const double* pSrc, double val, double* pDst, int len);
void ownsSubC_64f_I(double val, double* pSrcDst, int len);
void ownsSubCRev_64f(const double* pSrc, double val, double* pDst, int len);
void ownsSubCRev_64f_I(double val, double* pSrcDst, int len);

// 32fc
void ownsAddC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
// Adding two complex arrays is the same as adding twice as many real parts, but a complex constant
// is not one real constant: (1, 2) adds 1 to the real parts and 2 to the imaginary ones. The
// complex groups of this header hold constant forms only.
void ownsAddC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
void ownsSubC_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsSubC_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);
void ownsSubCRev_32fc(const nrx32fc* pSrc, nrx32fc val, nrx32fc* pDst, int len);
void ownsSubCRev_32fc_I(nrx32fc val, nrx32fc* pSrcDst, int len);

// 64fc
void ownsAddC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsAddC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
void ownsSubC_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsSubC_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);
void ownsSubCRev_64fc(const nrx64fc* pSrc, nrx64fc val, nrx64fc* pDst, int len);
void ownsSubCRev_64fc_I(nrx64fc val, nrx64fc* pSrcDst, int len);

// 32s
void ownsAdd_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
// The exact sum of two 32-bit values needs 33 bits: 2147483647 + 2147483647 is 4294967294, which
// wraps in 32 bits, yet its half, 2147483647, fits the destination again.
void ownsAdd_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
// The factor here starts at 2, because 0 and 1 have kernels of their own. As the kernel does not
// test the range, the caller has to pick the variant, and also has to deal with factors beyond the
// zero-fill limit.
void ownsAdd_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
// The argument is the magnitude of a negative scale factor: -3 arrives here as 3 and multiplies by
// 8, so an exact sum of 5 becomes 40. Passing the factor without negating it would break the
// stated range.
void ownsAdd_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift);
void ownsAdd_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsAdd_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsAdd_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
void ownsAdd_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift);
// A 32-bit difference can leave the range even when one operand is 0: 0 - (-2147483648) is
// 2147483648, one more than the type holds, so it saturates to 2147483647.
void ownsSub_32s(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsSub_32s_1Sfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len);
void ownsSub_32s_PosSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int scaleFactor);
void ownsSub_32s_NegSfs(const int32_t* pSrc1, const int32_t* pSrc2, int32_t* pDst, int len, int shift);
void ownsSub_32s_I(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsSub_32s_I_1Sfs(const int32_t* pSrc, int32_t* pSrcDst, int len);
void ownsSub_32s_I_PosSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSub_32s_I_NegSfs(const int32_t* pSrc, int32_t* pSrcDst, int len, int shift);
void ownsAddC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsAddC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsAddC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
// Neither the 32s nor the 32sc group has a _Bound kernel, so a caller that handles large left
// shifts for 8u and 16s by switching to the sign bound finds no such entry for these types.
void ownsAddC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsAddC_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsAddC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsAddC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsAddC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);
// A subtraction cannot always be replaced by ownsAddC_32s with the negated constant, because
// -2147483648 has no 32-bit negative. For the element -1 the exact difference is 2147483647, while
// adding the nearest constant, 2147483647, gives 2147483646.
void ownsSubC_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubC_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubC_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
void ownsSubC_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsSubC_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsSubC_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsSubC_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSubC_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);
void ownsSubCRev_32s(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubCRev_32s_1Sfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len);
void ownsSubCRev_32s_PosSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int scaleFactor);
void ownsSubCRev_32s_NegSfs(const int32_t* pSrc, int32_t val, int32_t* pDst, int len, int shift);
void ownsSubCRev_32s_I(int32_t val, int32_t* pSrcDst, int len);
void ownsSubCRev_32s_I_1Sfs(int32_t val, int32_t* pSrcDst, int len);
void ownsSubCRev_32s_I_PosSfs(int32_t val, int32_t* pSrcDst, int len, int scaleFactor);
void ownsSubCRev_32s_I_NegSfs(int32_t val, int32_t* pSrcDst, int len, int shift);

// 32sc
void ownsAddC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsAddC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
// One scaleFactor serves the real and the imaginary parts alike; there is no way to scale them
// differently in one call.
void ownsAddC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsAddC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsAddC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsAddC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsAddC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsAddC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);
void ownsSubC_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubC_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubC_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsSubC_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsSubC_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubC_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubC_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsSubC_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);
void ownsSubCRev_32sc(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubCRev_32sc_1Sfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len);
void ownsSubCRev_32sc_PosSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int scaleFactor);
void ownsSubCRev_32sc_NegSfs(const nrx32sc* pSrc, nrx32sc val, nrx32sc* pDst, int len, int shift);
void ownsSubCRev_32sc_I(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubCRev_32sc_I_1Sfs(nrx32sc val, nrx32sc* pSrcDst, int len);
void ownsSubCRev_32sc_I_PosSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int scaleFactor);
void ownsSubCRev_32sc_I_NegSfs(nrx32sc val, nrx32sc* pSrcDst, int len, int shift);

// 16s: scale factor 0, 1 and 2 to 16; the constant is the first argument
// in place and the second out of place.
void ownsAdd_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
// The exact sum of two 16-bit values needs 17 bits but halves back into range at both ends: 65534
// gives 32767 and -65536 gives -32768.
void ownsAdd_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
// The upper limit of 16 follows from the largest magnitude a sum can have, 65536, reached by
// -32768 + -32768. Divided by 2^16 that is still -1, but divided by 2^17 it is only -0.5, so
// larger factors leave nothing but zeros to write.
void ownsAdd_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
void ownsAdd_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsAdd_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsAdd_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
void ownsSub_16s(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
// Halving does not bring a difference fully back into range as it does a sum: 32767 - (-32768) is
// 65535, whose half, 32767.5, lies just above the largest 16-bit value.
void ownsSub_16s_1Sfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsSub_16s_PosSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int scaleFactor);
void ownsSub_16s_I(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsSub_16s_I_1Sfs(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsSub_16s_I_PosSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int scaleFactor);
void ownsAddC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsAddC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsAddC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
void ownsAddC_16s_I(int16_t val, int16_t* pSrcDst, int len);
void ownsAddC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len);
void ownsAddC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);
void ownsSubC_16s(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsSubC_16s_1Sfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsSubC_16s_PosSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int scaleFactor);
void ownsSubC_16s_I(int16_t val, int16_t* pSrcDst, int len);
void ownsSubC_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len);
void ownsSubC_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);
// For 16s this operation is declared in place only, here and in the left-shift and bound variants
// below, whereas AddC and SubC also have out-of-place kernels.
void ownsSubCRev_16s_I(int16_t val, int16_t* pSrcDst, int len);
void ownsSubCRev_16s_I_1Sfs(int16_t val, int16_t* pSrcDst, int len);
void ownsSubCRev_16s_I_PosSfs(int16_t val, int16_t* pSrcDst, int len, int scaleFactor);

// 16s: the left shift n = -sf, 1 to 15, and the sign bound at -16 and below.
void ownsAdd_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift);
// From a shift of 16 on, no nonzero sum fits the type: 1 becomes 65536 and -1 becomes -65536. Only
// the sign of the exact sum still matters, giving 32767, -32768 or 0, which is why no shift count
// is passed.
void ownsAdd_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsAdd_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift);
void ownsAdd_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsSub_16s_NegSfs(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len, int shift);
// The sign that counts is that of the exact difference, not of its low 16 bits: 32767 - (-32768)
// is 65535, a positive result, although its 16-bit pattern reads as -1.
void ownsSub_16s_Bound(const int16_t* pSrc1, const int16_t* pSrc2, int16_t* pDst, int len);
void ownsSub_16s_I_NegSfs(const int16_t* pSrc, int16_t* pSrcDst, int len, int shift);
void ownsSub_16s_I_Bound(const int16_t* pSrc, int16_t* pSrcDst, int len);
void ownsAddC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift);
void ownsAddC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsAddC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift);
// The signed bound still needs its constant, because the constant decides the sign: with val 5,
// the elements -6, -5 and -4 give sums of -1, 0 and 1, and so three different results.
void ownsAddC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len);
void ownsSubC_16s_NegSfs(const int16_t* pSrc, int16_t val, int16_t* pDst, int len, int shift);
void ownsSubC_16s_Bound(const int16_t* pSrc, int16_t val, int16_t* pDst, int len);
void ownsSubC_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift);
void ownsSubC_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len);
void ownsSubCRev_16s_I_NegSfs(int16_t val, int16_t* pSrcDst, int len, int shift);
void ownsSubCRev_16s_I_Bound(int16_t val, int16_t* pSrcDst, int len);

// 16sc with a constant; there are no out-of-place SubC or SubCRev kernels.
void ownsAddC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsAddC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsAddC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsAddC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift);
// The sign bound applies to the real and imaginary parts separately: (3, -2) plus (1, 2) is (4,
// 0), which becomes (32767, 0).
void ownsAddC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsAddC_16sc(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len);
void ownsAddC_16sc_1Sfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len);
void ownsAddC_16sc_PosSfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int scaleFactor);
void ownsAddC_16sc_NegSfs(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len, int shift);
void ownsAddC_16sc_Bound(const nrx16sc* pSrc, nrx16sc val, nrx16sc* pDst, int len);
void ownsSubC_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsSubC_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsSubC_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsSubC_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift);
void ownsSubC_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsSubCRev_16sc_I(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsSubCRev_16sc_I_1Sfs(nrx16sc val, nrx16sc* pSrcDst, int len);
void ownsSubCRev_16sc_I_PosSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int scaleFactor);
void ownsSubCRev_16sc_I_NegSfs(nrx16sc val, nrx16sc* pSrcDst, int len, int shift);
void ownsSubCRev_16sc_I_Bound(nrx16sc val, nrx16sc* pSrcDst, int len);

// 8u. The two AddC bound kernels take no constant and write 255 for every
// nonzero element and 0 for every zero one, at any alignment and any len
// (len 0 writes nothing); the byte products call them as well.
void ownsAddC_8u_I(uint8_t val, uint8_t* pSrcDst, int len);
// The largest sum of two bytes is 510, whose half is exactly 255, so at this scale factor a result
// cannot exceed the byte range.
void ownsAddC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len);
void ownsAddC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsAddC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift);
// With no constant to take, this fits a constant of 0 only. For a nonzero constant the sum is at
// least 1 even where the element is 0, so the bound would be 255 throughout, which is not what
// this kernel writes.
void ownsAddC_8u_I_Bound(uint8_t* pSrcDst, int len);
void ownsAddC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsAddC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsAddC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
void ownsAddC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift);
void ownsAddC_8u_Bound(const uint8_t* pSrc, uint8_t* pDst, int len);
void ownsAdd_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsAdd_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsAdd_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsAdd_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift);
// The form with two sources has to read both: a sum of unsigned bytes is 0 only where both bytes
// are 0, and any other pair reaches the bound of 255.
void ownsAdd_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsAdd_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsAdd_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsAdd_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
void ownsAdd_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift);
void ownsAdd_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsSubC_8u_I(uint8_t val, uint8_t* pSrcDst, int len);
void ownsSubC_8u_I_1Sfs(uint8_t val, uint8_t* pSrcDst, int len);
void ownsSubC_8u_I_PosSfs(uint8_t val, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsSubC_8u_I_NegSfs(uint8_t val, uint8_t* pSrcDst, int len, int shift);
// Unlike the AddC bound kernels, this one takes the constant, since a byte difference may be
// negative. A difference of 1 shifted left by 8 is 256 and saturates to 255, while 0 and negative
// differences end at 0.
void ownsSubC_8u_I_Bound(uint8_t val, uint8_t* pSrcDst, int len);
void ownsSubC_8u(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsSubC_8u_1Sfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsSubC_8u_PosSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int scaleFactor);
void ownsSubC_8u_NegSfs(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len, int shift);
void ownsSubC_8u_Bound(const uint8_t* pSrc, uint8_t val, uint8_t* pDst, int len);
void ownsSub_8u_I(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsSub_8u_I_1Sfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsSub_8u_I_PosSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int scaleFactor);
void ownsSub_8u_I_NegSfs(const uint8_t* pSrc, uint8_t* pSrcDst, int len, int shift);
void ownsSub_8u_I_Bound(const uint8_t* pSrc, uint8_t* pSrcDst, int len);
void ownsSub_8u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsSub_8u_1Sfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);
void ownsSub_8u_PosSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int scaleFactor);
void ownsSub_8u_NegSfs(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len, int shift);
void ownsSub_8u_Bound(const uint8_t* pSrc1, const uint8_t* pSrc2, uint8_t* pDst, int len);

// Mixed types and unsigned sums.
void ownsAdd_8u16u(const uint8_t* pSrc1, const uint8_t* pSrc2, uint16_t* pDst, int len);
// Sums above 65535 are clamped: 40000 + 30000 is written as 65535. There is no 32u kernel beside
// this one, because nrxsAdd_32u does its work in the public function itself.
void ownsAdd_16u(const uint16_t* pSrc1, const uint16_t* pSrc2, uint16_t* pDst, int len);
// Adds each 16-bit source element to the 32-bit element of the same index in pSrcDst and clamps
// the total to the 32-bit range, so an accumulator that has reached a limit stays there instead of
// wrapping.
void ownsAdd_16s32s_I(const int16_t* pSrc, int32_t* pSrcDst, int len);
// The sums are formed as integers and then converted. Their magnitude is at most 65536, which a
// float holds exactly, so there is neither rounding nor saturation.
void ownsAdd_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);
// Writes pSrc2[i] - pSrc1[i]: with 3 in pSrc1 and 10 in pSrc2 the result is 7.0.
void ownsSub_16s32f(const int16_t* pSrc1, const int16_t* pSrc2, float* pDst, int len);

}  // extern "C"

#endif
