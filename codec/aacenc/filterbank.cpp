/*
 * Turns pairs of 1024-sample blocks into windowed MDCT spectra and back again, with a
 * shorter-window synthesis variant for SSR. InitFilterbank has to run first: it lays the transform
 * contexts out in the caller's memory and fills the window tables, and the per-frame functions
 * then only read that state. Each of those picks one window pair for the current shape and one for
 * the previous shape, so that the rising half of a frame matches the falling half of the frame
 * before it. Forward and inverse transforms share one work buffer, so two calls on the same state
 * must not run at the same time.
 */
#include "codec/aacenc/filterbank.h"

#include <math.h>
#include <stddef.h>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/aacenc_core.h"

namespace {

constexpr int kLongLength = 2048;
constexpr int kShortLength = 256;
constexpr int kSsrLongLength = 512;
constexpr int kSsrShortLength = 64;
constexpr int kSsrObjectType = 3;

struct MdctSizes {
  int context = 0;
  int init = 0;
  int work = 0;
};

bool querySize(bool forward, int len, MdctSizes* s) {
  const nrxStatus st = forward ? nrxsMDCTFwdGetSize_32f(len, &s->context, &s->init, &s->work)
                               : nrxsMDCTInvGetSize_32f(len, &s->context, &s->init, &s->work);
  return st == nrxStatusOk;
}

int maxOf(int a, int b) { return a > b ? a : b; }

// The sine window of N entries: the angle step pi/N is formed in single
// precision, as the window tables of the reference design are.
void sineWindow(float* w, int n) {
  // The half-step offset keeps the window symmetric and its ends above zero: entry 0 is sin(c/2),
  // and entry n-1 has nearly the same value.
  const double c = static_cast<double>(3.1415927f / static_cast<float>(n));
  for (int i = 0; i < n; ++i) w[i] = static_cast<float>(sin((i + 0.5) * c));
}

// The tables hold only the n/2 rising values. With n = 256, half[0] goes to entries 0 and 255, and
// half[127] to entries 127 and 128.
void mirrorHalf(const float* half, float* w, int n) {
  for (int i = 0; i < n / 2; ++i) {
    w[i] = half[i];
    w[n - 1 - i] = half[i];
  }
}

inline bool validSequence(int windowSequence) {
  return windowSequence >= aacencOnlyLong && windowSequence <= aacencLongStop;
}

// Window lengths of the state: the SSR state keeps its shorter windows in
// the same slots, and the halves of each window follow from its length.
struct Windows {
  const float* longWin;   // W_L of the shape asked for
  const float* shortWin;  // W_S of the shape asked for
};

// Returns pointers into the state, so the result is valid only as long as the state. The falling
// half of a window starts at half its length, for example shortWin + 128.
inline Windows windowsOf(const FilterbankRecord* s, int shape) {
  return shape != 0 ? Windows{s->kbdLong, s->kbdShort} : Windows{s->sineLong, s->sineShort};
}

// dst[0..len-1] = x[start .. start + len - 1] * w, where x is pPrev followed
// by pCur; a span across the two halves is formed piecewise.
void windowInput(const float* pPrev, const float* pCur, int start, int len, const float* w, float* dst) {
  constexpr int kHalf = 1024;
  if (start + len <= kHalf) {
    nrxsMul_32f(pPrev + start, w, dst, len);
  } else if (start >= kHalf) {
    nrxsMul_32f(pCur + (start - kHalf), w, dst, len);
  } else {
    // Among the spans FilterbankEnc asks for, only start 960 with length 128 gets here: 64 samples
    // come from the end of pPrev, then 64 from the start of pCur under w + 64. The two tests above
    // ensure that both pieces are non-empty.
    const int first = kHalf - start;
    nrxsMul_32f(pPrev + start, w, dst, first);
    nrxsMul_32f(pCur, w + first, dst + first, len - first);
  }
}

}  // namespace

extern "C" int InitFilterbank(FilterbankRecord* state, void* pMem, int flags, int audioObjectType, int* pSize) {
  // Without a state the lengths stay at 2048 and 256 even for object type 3.
  const bool ssr = state != nullptr && audioObjectType == kSsrObjectType;
  const int longLen = ssr ? kSsrLongLength : kLongLength;
  const int shortLen = ssr ? kSsrShortLength : kShortLength;
  const bool inverse = (flags & 1) != 0;
  const bool forward = (flags & 2) != 0;

  // Sizes in build order: inverse long, inverse short, forward long,
  // forward short.
  struct Slot {
    bool used;
    bool forward;
    int len;
    MdctSizes sizes;
  } slots[4] = {{inverse, false, longLen, {}},
                {inverse, false, shortLen, {}},
                {forward, true, longLen, {}},
                {forward, true, shortLen, {}}};
  int contexts = 0;
  int work = 0;
  int init = 0;
  for (Slot& s : slots) {
    if (!s.used) continue;
    if (!querySize(s.forward, s.len, &s.sizes)) return aacencStatusPrimitiveFailed;
    // Each context lives on in its own area, so their sizes add up. The work and initialisation
    // buffers serve one call at a time, so the largest request is enough. The layout in pMem is
    // contexts, work, initialisation.
    contexts += s.sizes.context;
    work = maxOf(work, s.sizes.work);
    init = maxOf(init, s.sizes.init);
  }
  if (pSize != nullptr) *pSize = contexts + work + init;
  if (state == nullptr) return aacencStatusOk;

  // Clearing leaves the contexts of directions that were not requested null, and the window
  // entries beyond the SSR lengths zero.
  nrxsZero_8u(reinterpret_cast<uint8_t*>(state), static_cast<int>(sizeof(FilterbankRecord)));
  // A null pMem stays null so that the contexts' own checks refuse it.
  uint8_t* const base = static_cast<uint8_t*>(pMem);
  uint8_t* const workBuf = base == nullptr ? nullptr : base + contexts;
  // The MDCT Init wants an initialisation buffer even when its size is 0.
  uint8_t* const initBuf = base == nullptr ? nullptr : workBuf + work;
  uint8_t* at = base;
  // The slot index selects the state field, so this order must match the slots table. The cursor
  // advances by the same sizes that were summed above and therefore ends at the work buffer.
  for (int i = 0; i < 4; ++i) {
    const Slot& s = slots[i];
    if (!s.used) continue;
    nrxStatus st = nrxStatusOk;
    switch (i) {
      case 0: st = nrxsMDCTInvInit_32f(&state->invLong, s.len, at, initBuf); break;
      case 1: st = nrxsMDCTInvInit_32f(&state->invShort, s.len, at, initBuf); break;
      case 2: st = nrxsMDCTFwdInit_32f(&state->fwdLong, s.len, at, initBuf); break;
      default: st = nrxsMDCTFwdInit_32f(&state->fwdShort, s.len, at, initBuf); break;
    }
    if (st != nrxStatusOk) return aacencStatusPrimitiveFailed;
    at += s.sizes.context;
  }
  state->invWork = workBuf;
  state->fwdWork = workBuf;

  sineWindow(state->sineShort, shortLen);
  sineWindow(state->sineLong, longLen);
  mirrorHalf(ssr ? KBD_long_ssr : KBD_long, state->kbdLong, longLen);
  mirrorHalf(ssr ? KBD_short_ssr : KBD_short, state->kbdShort, shortLen);
  return aacencStatusOk;
}

extern "C" void FilterbankEnc(const FilterbankRecord* state, const float* pPrev, const float* pCur,
                              int windowSequence, int windowShape, int prevWindowShape, float* pSpec,
                              int singleShort) {
  if (!validSequence(windowSequence)) return;
  alignas(32) float z[2048];
  const Windows cur = windowsOf(state, windowShape);
  const Windows prev = windowsOf(state, prevWindowShape);

  if (windowSequence == aacencEightShort) {
    if (singleShort != 0) {
      // Here the 256 samples are the start of pPrev, not the usual first short window at 448.
      nrxsMul_32f(pPrev, prev.shortWin, z, 128);
      nrxsMul_32f(pPrev + 128, cur.shortWin + 128, z + 128, 128);
      nrxsMDCTFwd_32f(z, pSpec, state->fwdShort, state->fwdWork);
      return;
    }
    for (int k = 0; k < 8; ++k) {
      // Window k covers x[448 + 128k] to x[703 + 128k], so the eight windows span 448 to 1599 and
      // neighbours overlap by 128 samples. The windowed copies sit side by side in z, 256 entries
      // each.
      const int start = 448 + 128 * k;
      float* const block = z + 256 * k;
      windowInput(pPrev, pCur, start, 128, k == 0 ? prev.shortWin : cur.shortWin, block);
      windowInput(pPrev, pCur, start + 128, 128, cur.shortWin + 128, block + 128);
      nrxsMDCTFwd_32f(block, pSpec + 128 * k, state->fwdShort, state->fwdWork);
    }
    return;
  }

  // The rising half is 448 zeros, a 128-sample short slope and 448 unscaled samples. This mirrors
  // the end of the preceding short windows, and the three pieces add up to 1024.
  if (windowSequence == aacencLongStop) {
    nrxsZero_32f(z, 448);
    nrxsMul_32f(pPrev + 448, prev.shortWin, z + 448, 128);
    nrxsCopy_32f(pPrev + 576, z + 576, 448);
  } else {
    nrxsMul_32f(pPrev, prev.longWin, z, 1024);
  }
  // The falling half runs the other way: unscaled up to 1471, a short slope up to 1599, then zeros
  // up to 2047.
  if (windowSequence == aacencLongStart) {
    nrxsCopy_32f(pCur, z + 1024, 448);
    nrxsMul_32f(pCur + 448, cur.shortWin + 128, z + 1472, 128);
    nrxsZero_32f(z + 1600, 448);
  } else {
    nrxsMul_32f(pCur, cur.longWin + 1024, z + 1024, 1024);
  }
  nrxsMDCTFwd_32f(z, pSpec, state->fwdLong, state->fwdWork);
}

extern "C" void FilterbankDec(const FilterbankRecord* state, const float* pSpec, const float* pOverlapIn,
                              int windowSequence, int windowShape, int prevWindowShape, float* pTime,
                              float* pOverlapOut) {
  if (!validSequence(windowSequence)) return;
  const Windows cur = windowsOf(state, windowShape);
  const Windows prev = windowsOf(state, prevWindowShape);

  if (windowSequence == aacencEightShort) {
    // u is the frame's 2048-sample timeline. The last short block ends at 448 + 896 + 256 = 1600,
    // so the remaining entries stay zero and reach the output overlap as zeros.
    alignas(32) float u[2048];
    alignas(32) float y[256];
    nrxsZero_32f(u, 2048);
    nrxsMDCTInv_32f(pSpec, y, state->invShort, state->invWork);
    // Block 0 can be stored directly because nothing lies under it yet. Later blocks overlap their
    // predecessor by 128 samples and have to be added.
    nrxsMul_32f(y, prev.shortWin, u + 448, 128);
    nrxsMul_32f(y + 128, cur.shortWin + 128, u + 576, 128);
    for (int k = 1; k < 8; ++k) {
      nrxsMDCTInv_32f(pSpec + 128 * k, y, state->invShort, state->invWork);
      nrxsMul_32f_I(cur.shortWin, y, 256);
      nrxsAdd_32f_I(y, u + 448 + 128 * k, 256);
    }
    nrxsAdd_32f(pOverlapIn, u, pTime, 1024);
    nrxsCopy_32f(u + 1024, pOverlapOut, 1024);
    return;
  }

  alignas(32) float y[2048];
  nrxsMDCTInv_32f(pSpec, y, state->invLong, state->invWork);
  // The first 448 samples get nothing from this transform, so after the addition below they
  // consist of the input overlap alone.
  if (windowSequence == aacencLongStop) {
    nrxsZero_32f(pTime, 448);
    nrxsMul_32f(y + 448, prev.shortWin, pTime + 448, 128);
    nrxsCopy_32f(y + 576, pTime + 576, 448);
  } else {
    nrxsMul_32f(y, prev.longWin, pTime, 1024);
  }
  // The input overlap is consumed here, before the output overlap (which
  // may be the same buffer) is written.
  nrxsAdd_32f_I(pOverlapIn, pTime, 1024);
  // The 448 + 128 + 448 split matches the falling half that FilterbankEnc applies for LONG_START.
  if (windowSequence == aacencLongStart) {
    nrxsCopy_32f(y + 1024, pOverlapOut, 448);
    nrxsMul_32f(y + 1472, cur.shortWin + 128, pOverlapOut + 448, 128);
    nrxsZero_32f(pOverlapOut + 576, 448);
  } else {
    nrxsMul_32f(y + 1024, cur.longWin + 1024, pOverlapOut, 1024);
  }
}

extern "C" void FilterbankDecSSR(const FilterbankRecord* state, const float* pSpec, int windowSequence,
                                 int windowShape, int prevWindowShape, float* pOut) {
  if (!validSequence(windowSequence)) return;
  const Windows cur = windowsOf(state, windowShape);
  const Windows prev = windowsOf(state, prevWindowShape);

  if (windowSequence == aacencEightShort) {
    for (int k = 0; k < 8; ++k) {
      // Each 64-sample block is transformed and windowed in place. The blocks lie end to end and
      // are not overlapped, which fills 8 x 64 = 512 samples.
      float* const out = pOut + 64 * k;
      nrxsMDCTInv_32f(pSpec + 32 * k, out, state->invShort, state->invWork);
      nrxsMul_32f_I(k == 0 ? prev.shortWin : cur.shortWin, out, 32);
      nrxsMul_32f_I(cur.shortWin + 32, out + 32, 32);
    }
    return;
  }

  nrxsMDCTInv_32f(pSpec, pOut, state->invLong, state->invWork);
  // Same shape as the long case at a quarter of the size: 112 zeros, a 32-sample slope, and
  // samples 144 to 255 left unscaled.
  if (windowSequence == aacencLongStop) {
    nrxsZero_32f(pOut, 112);
    nrxsMul_32f_I(prev.shortWin, pOut + 112, 32);
  } else {
    nrxsMul_32f_I(prev.longWin, pOut, 256);
  }
  // Samples 256 to 367 stay unscaled, 368 to 399 take the falling short slope, and 400 to 511 are
  // cleared.
  if (windowSequence == aacencLongStart) {
    nrxsMul_32f_I(cur.shortWin + 32, pOut + 368, 32);
    nrxsZero_32f(pOut + 400, 112);
  } else {
    nrxsMul_32f_I(cur.longWin + 256, pOut + 256, 256);
  }
}
