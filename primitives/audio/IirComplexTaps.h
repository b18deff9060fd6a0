// The complex contexts' normalised taps and tables, read by the complex
// kernels: MA rows (t.re four times, then -t.im, t.im, -t.im, t.im), AR rows
// of four coefficients in the interleaved form, and the one-sample tables.
#ifndef NRX_AUDIO_IIRCOMPLEXTAPS_H
#define NRX_AUDIO_IIRCOMPLEXTAPS_H

#include <nrx.h>

#include "primitives/audio/IirContext.h"

extern "C" {

// nrxStatusDivideByZero, with nothing written, when a0 is (0, 0).
nrxStatus ownsIIRSetTaps_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext);
// nrxStatusDivideByZero for a section with a0 or b0 (0, 0): the sections
// before it hold their new normalised taps, no table is changed.
nrxStatus ownsIIRSetTaps_BiQuad_32fc(const nrx32fc* pTaps, nrxsIIRContext_32fc* pContext);

}  // extern "C"

#endif
