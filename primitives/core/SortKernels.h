// The helper of the index sorts.
#ifndef NRX_CORE_SORTKERNELS_H
#define NRX_CORE_SORTKERNELS_H

extern "C" {

// Writes 0, 1, ..., len - 1 to pDstIdx; nothing for len < 1.
void ownOneTwoThreeFell(int* pDstIdx, int len);

}  // extern "C"

#endif
