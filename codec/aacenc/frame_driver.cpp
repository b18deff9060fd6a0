// The frame driver: one frame of interleaved 16-bit PCM into one raw data
// block, element after element of the element map.
#include <math.h>
#include <string.h>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/bit_allocation.h"
#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/ltp.h"
#include "codec/aacenc/quantizer.h"
#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_frame.h"
#include "codec/aacenc/sbr_payload.h"

namespace {

// A distance in bytes, not in records or floats; psyChannel applies it to a byte pointer.
constexpr int kPsyChannelStride = 11968;
constexpr int kBands = AACENC_MAX_GROUPED_BANDS;
constexpr int kIdEnd = 7;
constexpr int kObjectTypeLtp = 4;
constexpr int kLtpBands = 40;
constexpr int kAuxObjectTypeSbr = 5;
// SBR input: each channel's history keeps 3040 samples before the 2048 new
// ones; the down-sampler starts 65 samples before the new samples.
constexpr int kSbrNew = 2048;
constexpr int kSbrHistory = 3040;
// 3040 - 65 = 2975. An LFE buffer holds just those 65 older samples, so the down-sampler sees the
// same lead-in for both kinds of channel.
constexpr int kSbrResamplerStart = kSbrHistory - 65;
constexpr int kSbrLfeHistory = 65;

// One channel's tables for the element in hand.
struct ChannelScratch {
  // The quantiser and channel records point into these tables, so they must stay in place until
  // the element is written. The next element then overwrites them.
  float spectrum[1024];
  // Stereo mode 3: the mid (first channel) or side (second) lines.
  float ms[1024];
  float energies[kBands];
  float thresholds[kBands];
  float logEnergies[kBands];
  float bandPe[kBands];
  float minSnr[kBands];
  float finalPe;
  // Largest window energy found by groupWindows. It decides which channel of a pair passes its
  // grouping to the other.
  float loudest;
  float pe;
  int32_t widths[kBands];
  int32_t offsets[kBands + 1];
  // Index of the last group ahead of the attack window, or -1 if there is no attack or nothing
  // precedes it.
  int32_t groupBeforeAttack;
  int32_t halfBandMaxSfb;
};

PsyChannelRecord* psyChannel(aacencState* state, int ch) {
  return reinterpret_cast<PsyChannelRecord*>(reinterpret_cast<uint8_t*>(state->psyChannels) +
                                             kPsyChannelStride * static_cast<intptr_t>(ch));
}

// Each channel owns three buffers used as a ring: which = 2 is where the new samples go, and 1 and
// 0 are the blocks from one and two frames earlier. The indices are shared by all channels, so
// they may rotate only after the last element.
float* timeBuffer(aacencState* state, int ch, int which) {
  return state->timeBuffers[3 * ch + state->historyIndex[which]];
}

// Window groups of an EIGHT_SHORT channel from the energies of lines 32 to
// 127 of each window; the attack window forms a group of its own.
void groupWindows(const float* spectrum, float attackRatio, int attack, IcsRecord* ics, ChannelScratch* s) {
  float e[8];
  float loudest = 0.0f;
  for (int w = 0; w < 8; ++w) {
    nrxsDotProd_32f(spectrum + 128 * w + 32, spectrum + 128 * w + 32, 96, &e[w]);
    loudest = e[w] > loudest ? e[w] : loudest;
  }
  s->loudest = loudest;
  const float t = 0.5f * attackRatio;
  int groups = 0;
  int start[9];
  const auto groupFrom = [&](int from, int to) {
    float r = 0.0f;
    for (int w = from; w < to; ++w) {
      // A window joins the group only if its energy is within a factor t of the group's first
      // window, not of its direct neighbour. With attackRatio 10, t is 5: energies 1, 4, 6 give
      // one group for 1 and 4, and a new one at 6. Two silent windows stay together, since both
      // tests hold for zeros.
      if (w == from || !(e[w] * t >= r && t * r >= e[w])) {
        start[groups++] = w;
        r = e[w];
      }
    }
  };
  int before = -1;
  if (attack >= 0 && attack < 8) {
    // With attack 3, windows 0 to 2 are grouped among themselves, 3 stands alone and 4 to 7 are
    // grouped afresh. With attack 0 or 7 one of the two calls has an empty range and adds nothing.
    groupFrom(0, attack);
    before = groups - 1;
    start[groups++] = attack;
    groupFrom(attack + 1, 8);
  } else {
    groupFrom(0, 8);
  }
  // The closing entry makes every length a simple difference, and is why start needs nine places
  // for eight possible groups.
  start[groups] = 8;
  ics->numWindowGroups = groups;
  for (int g = 0; g < 8; ++g) ics->windowGroupLength[g] = g < groups ? start[g + 1] - start[g] : 0;
  s->groupBeforeAttack = before;
}

// A bit is 1 when its window continues the group of the window before. Lengths 3, 1, 4 give 0 1 1
// 0 0 1 1 1; window 0 can only start a group, so its bit is dropped and seven remain.
void groupingBits(IcsRecord* ics) {
  int w = 0;
  int bits[8] = {0};
  for (int g = 0; g < ics->numWindowGroups; ++g) {
    for (int k = 0; k < ics->windowGroupLength[g]; ++k, ++w) bits[w] = k > 0 ? 1 : 0;
  }
  for (int i = 0; i < 7; ++i) ics->scaleFactorGrouping[i] = bits[i + 1];
}

// The band tables of one channel: grouped spectrum (and mid or side lines),
// offsets, widths, thresholds, energies and minimum SNRs.
void bandTables(const aacencState* state, const PsyChannelRecord* psy, const float* thresholds, bool withMs,
                IcsRecord* ics, ChannelScratch* s) {
  // The grouping must be final before this runs, because the number of bands and every offset in a
  // short frame depend on it.
  const int bands = ics->maxSfb;
  if (ics->windowSequence != AACENC_EIGHT_SHORT) {
    const int32_t* off = state->sfbOffsets[ics->windowSequence];
    for (int b = 0; b <= bands; ++b) s->offsets[b] = off[b];
    const int lines = s->offsets[bands];
    if (lines > 0) {
      nrxsCopy_32f(psy->spectrum, s->spectrum, lines);
      if (withMs) nrxsCopy_32f(psy->msSpectrum, s->ms, lines);
    }
    for (int b = 0; b < bands; ++b) {
      s->thresholds[b] = thresholds[b];
      s->minSnr[b] = state->minSnrLong[b];
    }
  } else {
    groupingBits(ics);
    const int32_t* so = sfb_tables[state->sampleFrequencyIndex].shortOffsets;
    int at = 0;
    int w0 = 0;
    for (int g = 0; g < ics->numWindowGroups; ++g) {
      const int len = ics->windowGroupLength[g];
      // Lines are reordered so that a band's lines from all windows of the group are adjacent. A
      // band 4 lines wide in a group of 2 windows takes 8 consecutive lines, and the next band
      // starts 8 further on.
      for (int b = 0; b < bands; ++b) {
        const int i = g * bands + b;
        s->offsets[i] = at;
        const int width = so[b + 1] - so[b];
        float t = 0.0f;
        for (int w = w0; w < w0 + len; ++w) {
          if (width > 0) {
            nrxsCopy_32f(psy->spectrum + 128 * w + so[b], s->spectrum + at, width);
            if (withMs) nrxsCopy_32f(psy->msSpectrum + 128 * w + so[b], s->ms + at, width);
          }
          at += width;
          // Thresholds are stored 16 per window. They are summed over the group because the energy
          // below is also a sum over all of the group's windows.
          t += thresholds[16 * w + b];
        }
        s->thresholds[i] = t;
        s->minSnr[i] = state->minSnrShort[b];
      }
      w0 += len;
    }
    s->offsets[ics->numWindowGroups * bands] = at;
  }
  const int n = ics->numWindowGroups * bands;
  // Widths and energies come from the reordered copy, so one loop serves long and short frames. An
  // empty band gets energy 0 without a library call.
  for (int b = 0; b < n; ++b) {
    const int len = s->offsets[b + 1] - s->offsets[b];
    s->widths[b] = len;
    float e = 0.0f;
    if (len > 0) nrxsDotProd_32f(s->spectrum + s->offsets[b], s->spectrum + s->offsets[b], len, &e);
    s->energies[b] = e;
  }
  // These point into the scratch, not to copies, and the element writers still read them in step
  // 13.
  ics->bandOffsets = s->offsets;
  ics->bandWidths = s->widths;
}

// Stores addresses only. The scratch and the psychoacoustic record must outlive q, and anything
// written through q shows up in them.
void channelRecord(PsyChannelRecord* psy, ChannelScratch* s, QuantChannelRecord* q) {
  q->spectrum = s->spectrum;
  q->thresholds = s->thresholds;
  q->minSnr = s->minSnr;
  q->pePerBit = &psy->pePerBit;
  q->energies = s->energies;
  q->logEnergies = s->logEnergies;
  q->bandPe = s->bandPe;
  q->smoothedSfBits = &psy->smoothedSfBits;
  q->peTargetFactor = &psy->peTargetFactor;
  q->finalPe = &s->finalPe;
  q->groupBeforeAttack = &s->groupBeforeAttack;
  q->halfBandMaxSfb = &s->halfBandMaxSfb;
}

// The per-frame LTP buffers of the driver: the search's target (the
// frame's 2048 samples and 2048 zeros), the predicted block and the
// element's predicted spectra.
struct LtpScratch {
  // The 2048 zeros at the end are set once per frame by aacencGetFrame; ltpPredict refills only
  // the first 2048 samples.
  alignas(64) float target[AACENC_LTP_SCRATCH];
  alignas(64) float pred[2048];
  alignas(64) float spectrum[2][1024];
  alignas(64) float residual[1024];
};

// Long-term prediction of one long-window channel: the predicted spectrum
// into predSpec (zero from band min(max_sfb, 40) on), and, when the
// prediction gains enough for the element's PE per bit, the residual of
// the used bands in place of the spectrum with the record's LTP data.
void ltpPredict(aacencState* state, int ch, int prevShape, float pePerBit, IcsRecord* r, float* spectrum,
                LtpScratch* ltp, float* predSpec) {
  // Cleared first, so both early returns below leave the channel without prediction.
  r->ltpDataPresent = 0;
  const int n = r->maxSfb < kLtpBands ? r->maxSfb : kLtpBands;
  nrxsCopy_32f(timeBuffer(state, ch, 0), ltp->target, 1024);
  nrxsCopy_32f(timeBuffer(state, ch, 1), ltp->target + 1024, 1024);
  int lag = -1;
  int coef = 0;
  ltpEncode(ltp->target, state->ltpHistory[ch], ltp->pred, &lag, &coef,
            static_cast<const nrxsFFTContext_R_32f*>(state->ltpFftSpec), state->ltpFftWork);
  // No usable lag: predSpec keeps the zeros the caller put there, and the spectrum is untouched.
  if (lag < 0) return;
  // The prediction goes through the same window sequence and shapes as the frame, otherwise the
  // two spectra could not be compared line by line.
  FilterbankEnc(&state->filterbank, ltp->pred, ltp->pred + 1024, r->windowSequence, r->windowShape, prevShape,
                predSpec, 0);
  const int32_t* off = state->sfbOffsets[r->windowSequence];
  if (off[n] < 1024) nrxsZero_32f(predSpec + off[n], 1024 - off[n]);
  nrxsSub_32f(predSpec, spectrum, ltp->residual, 1024);
  float gain = 0.0f;
  for (int b = 0; b < n; ++b) {
    const int width = off[b + 1] - off[b];
    float er = 0.0f;
    float eo = 0.0f;
    nrxsDotProd_32f(ltp->residual + off[b], ltp->residual + off[b], width, &er);
    nrxsDotProd_32f(spectrum + off[b], spectrum + off[b], width, &eo);
    // A band is used only if the residual has strictly less energy than the original. Its gain is
    // width x log10(eo/er): 4 lines with energies 100 and 1 add 4 x 2 = 8.
    r->ltpLongUsed[b] = eo > er ? 1 : 0;
    if (eo > er) gain += static_cast<float>(width * log10(static_cast<double>(eo) / static_cast<double>(er)));
  }
  // The gain must outweigh a cost that grows with the band count: with n = 40 the quotient has to
  // exceed 55. The negated form also rejects a NaN. On rejection the flags set above remain, so
  // readers must test ltpDataPresent first.
  if (!(gain / pePerBit > static_cast<float>(n + 15))) return;
  r->ltpDataPresent = 1;
  r->ltpLag = lag;
  r->ltpCoef = coef;
  for (int b = 0; b < n; ++b) {
    // The spectrum is changed in place, so mid/side, band energies and quantisation all work on
    // the residual in these bands.
    if (r->ltpLongUsed[b] != 0) nrxsCopy_32f(ltp->residual + off[b], spectrum + off[b], off[b + 1] - off[b]);
  }
}

// The predicted spectrum of a channel keeps only its used bands.
void ltpKeepUsedBands(const aacencState* state, const IcsRecord* r, float* predSpec) {
  // This also clears a prediction that ltpPredict computed but then rejected.
  if (r->ltpDataPresent == 0) {
    nrxsZero_32f(predSpec, 1024);
    return;
  }
  const int32_t* off = state->sfbOffsets[r->windowSequence];
  const int n = r->maxSfb < kLtpBands ? r->maxSfb : kLtpBands;
  for (int b = 0; b < n; ++b) {
    if (r->ltpLongUsed[b] == 0 && off[b + 1] > off[b]) nrxsZero_32f(predSpec + off[b], off[b + 1] - off[b]);
  }
}

// In a pair with a common window the first channel announces the second's
// LTP data.
void ltpPairRule(const CpeRecord* cpe) {
  // The rule works in one direction only: the second channel's own flag is not touched.
  if (cpe->commonWindow != 0 && cpe->second->predictorDataPresent != 0) cpe->first->predictorDataPresent = 1;
}

// The SBR input of an element: the new samples behind each channel's
// history, the core input by the down-sampler, then the element's SBR data
// and payload. An LFE keeps only the history the down-sampler reads.
// Returns the payload's bits (0 when dropped or for an LFE).
int sbrElementInput(aacencState* state, int c, int nch, bool lfe, uint8_t* scratch) {
  SbrEncState* sbr = static_cast<SbrEncState*>(state->sbrState);
  if (lfe) {
    float* buf = sbr->lfeBuffer;
    // The last 65 samples of the previous frame become the lead-in of this one, which must happen
    // before the conversion overwrites them.
    nrxsMove_32f(buf + kSbrNew, buf, kSbrLfeHistory);
    nrxsConvert_16s32f(state->inputBuffers[c], buf + kSbrLfeHistory, kSbrNew);
    sbrencResampler_v2_32f(buf, timeBuffer(state, c, 2));
    return 0;
  }
  for (int j = 0; j < nch; ++j) {
    // currentElement counts SBR channels, not PCM channels. It skips LFEs, so it can lag behind c.
    SbrChannelState* ch = &sbr->channels[sbr->currentElement + j];
    // 3040 samples move down by 2048, so source and destination overlap and a plain copy would not
    // do.
    nrxsMove_32f(ch->timeBuf + kSbrNew, ch->timeBuf, kSbrHistory);
    nrxsConvert_16s32f(state->inputBuffers[c + j], ch->timeBuf + kSbrHistory, kSbrNew);
    sbrencResampler_v2_32f(ch->timeBuf + kSbrResamplerStart, timeBuffer(state, c + j, 2));
  }
  sbrencGetFrame(sbr, static_cast<const SbrQmfAnalysis*>(state->sbrAnalysis));
  BitBuffer payload;
  // The payload is built in a scratch buffer because its size is needed for the bit target, long
  // before its place in the output stream is reached.
  bs_start(&payload, scratch);
  const int bits = enc_fill_element(sbr, &payload);
  bs_flush(&payload);
  return bits;
}

}  // namespace

extern "C" int aacencGetFrame(const short* pcm, int* pOutBytes, unsigned char* out, aacencState* state) {
  if (pcm == nullptr || out == nullptr) return aacencStatusNullPointer;
  const int channels = state->channels;
  BitBuffer bb;
  bs_start(&bb, out);

  // The two channel records serve every element of the frame; the first is
  // also the single channel element's record.
  IcsRecord ics[2];
  // Only the LTP steps assign these flags later, so without LTP the writers depend on these zeros.
  ics[0].predictorDataPresent = 0;
  ics[1].predictorDataPresent = 0;
  // Works because an IcsRecord is the sole member of SceRecord, so both have the same address.
  SceRecord* sce = reinterpret_cast<SceRecord*>(&ics[0]);
  CpeRecord cpe;
  cpe.first = &ics[0];
  cpe.second = &ics[1];
  ChannelScratch scratch[2];
  QuantChannelRecord qch[2];
  const bool ltpOn = state->objectType == kObjectTypeLtp;
  LtpScratch ltp;
  if (ltpOn) nrxsZero_32f(ltp.target + 2048, 2048);

  const bool sbrOn = state->auxObjectType == kAuxObjectTypeSbr;
  SbrEncState* sbr = static_cast<SbrEncState*>(state->sbrState);
  alignas(4) uint8_t sbrScratch[sbrPayloadScratchBytes];
  int sbrPayloadBits = 0;
  if (sbrOn) sbr->currentElement = 0;

  // SBR takes 2048 samples per channel because its down-sampler feeds the core coder; otherwise
  // the core's 1024 are read directly.
  nrxsDeinterleave_16s(pcm, channels, sbrOn ? kSbrNew : 1024, state->inputBuffers);

  aacencElementRecord* map = state->elementMap;
  PsyCommonRecord* com = &state->psyCom;
  // c counts channels, not elements. map[c] describes the element, while map[c + 1] still holds
  // the second channel's window shape and quantiser memories.
  for (int c = 0; c < channels;) {
    aacencElementRecord* element = &map[c];
    const int type = element->elementType;
    const int nch = type == aacencElementCpe ? 2 : 1;
    const bool lfe = type == aacencElementLfe;
    const int stereoMode = nch == 2 ? state->stereoMode : 0;
    PsyChannelRecord* psy[2] = {psyChannel(state, c), nch == 2 ? psyChannel(state, c + 1) : nullptr};

    // 1. Input.
    if (sbrOn) {
      sbrPayloadBits = sbrElementInput(state, c, nch, lfe, sbrScratch);
    } else {
      for (int j = 0; j < nch; ++j) nrxsConvert_16s32f(state->inputBuffers[c + j], timeBuffer(state, c + j, 2), 1024);
    }

    // 2. Window decision, filterbank and thresholds.
    int shape[2] = {1, 1};
    bool perBand = com->nsMode != 0;
    // An LFE bypasses the psychoacoustic model: it always uses one long KBD window, has its
    // spectrum cut at the low-band line, and is quantised without per-band control.
    if (lfe) {
      perBand = false;
      psy[0]->windowSequence = AACENC_ONLY_LONG;
      FilterbankEnc(&state->filterbank, timeBuffer(state, c, 0), timeBuffer(state, c, 1), AACENC_ONLY_LONG, 1,
                    element->prevWindowShape, psy[0]->spectrum, 0);
      const int low = state->lowBandLine[AACENC_ONLY_LONG];
      if (low < 1024) nrxsZero_32f(psy[0]->spectrum + low, 1024 - low);
    } else {
      float* specOut[2];
      int prevShape[2];
      for (int j = 0; j < nch; ++j) {
        // Set again in every frame, because the ring indices move and the same role falls to a
        // different buffer.
        for (int k = 0; k < 3; ++k) com->input[j][k] = timeBuffer(state, c + j, k);
        prevShape[j] = map[c + j].prevWindowShape;
      }
      Psychoacoustic(psy, com, specOut, shape, prevShape, stereoMode, nch);
    }

    // 3. The channel records.
    for (int j = 0; j < nch; ++j) {
      // The two records are reused by every element, so values from the previous one are
      // overwritten here. A short frame's single-group default is replaced in step 6.
      IcsRecord* r = &ics[j];
      const int seq = psy[j]->windowSequence;
      r->objectType = state->objectType;
      r->icsReservedBit = 0;
      r->windowSequence = seq;
      r->windowShape = shape[j];
      r->maxSfb = lfe ? state->lowBandMaxSfb[seq] : state->maxSfb[seq];
      r->codedLines = lfe ? state->lowBandMaxSfbLine[seq] : state->maxSfbLine[seq];
      r->vlcContexts = state->huffman;
      r->numWindowGroups = 1;
      r->windowGroupLength[0] = 1;
      for (int g = 1; g < 8; ++g) r->windowGroupLength[g] = 0;
      for (int i = 0; i < 7; ++i) r->scaleFactorGrouping[i] = 0;
      r->ltpDataPresent = 0;
      scratch[j].groupBeforeAttack = -1;
      scratch[j].loudest = 0.0f;
      scratch[j].finalPe = 0.0f;
      scratch[j].halfBandMaxSfb = state->halfBandMaxSfb[seq];
    }

    // 4. Long-term prediction.
    if (ltpOn) {
      for (int j = 0; j < nch; ++j) {
        // Done for short windows too, so that the history update in step 11 reads zeros rather
        // than lines of an earlier element.
        nrxsZero_32f(ltp.spectrum[j], 1024);
        if (ics[j].windowSequence == AACENC_EIGHT_SHORT) continue;
        ltpPredict(state, c + j, map[c + j].prevWindowShape, psy[0]->pePerBit, &ics[j], psy[j]->spectrum, &ltp,
                   ltp.spectrum[j]);
      }
    }

    // 5. Mid/side lines of a pair.
    if (nch == 2 && (stereoMode == 2 || stereoMode == 3)) {
      float* l = psy[0]->spectrum;
      float* r = psy[1]->spectrum;
      // Mode 2 replaces left and right for good, while mode 3 keeps both versions so that step 8
      // can compare them.
      float* m = stereoMode == 2 ? l : psy[0]->msSpectrum;
      float* s = stereoMode == 2 ? r : psy[1]->msSpectrum;
      for (int i = 0; i < 1024; ++i) {
        const float a = l[i];
        const float b = r[i];
        m[i] = (a + b) * 0.5f;
        s[i] = (a - b) * 0.5f;
      }
    }

    // 6. Window grouping.
    for (int j = 0; j < nch; ++j) {
      if (ics[j].windowSequence == AACENC_EIGHT_SHORT) {
        groupWindows(psy[j]->spectrum, com->attackRatio, psy[j]->currentAttackBlock, &ics[j], &scratch[j]);
      }
    }
    if (nch == 2 && stereoMode != 1 && ics[0].windowSequence == AACENC_EIGHT_SHORT &&
        ics[1].windowSequence == AACENC_EIGHT_SHORT) {
      // Two short channels share the grouping of the one with the loudest window; on a tie the
      // second channel's is used. This has to precede the band tables, which are laid out by
      // group.
      const int from = scratch[0].loudest > scratch[1].loudest ? 0 : 1;
      const int to = 1 - from;
      ics[to].numWindowGroups = ics[from].numWindowGroups;
      for (int g = 0; g < 8; ++g) ics[to].windowGroupLength[g] = ics[from].windowGroupLength[g];
      scratch[to].groupBeforeAttack = scratch[from].groupBeforeAttack;
    }

    // 7. Band tables.
    for (int j = 0; j < nch; ++j) {
      // The second channel's thresholds start 128 entries on, which is 8 windows of 16.
      bandTables(state, psy[j], com->bandThreshold + 128 * j, stereoMode == 3, &ics[j], &scratch[j]);
      channelRecord(psy[j], &scratch[j], &qch[j]);
    }

    // 8. Stereo decision and bit allocation.
    const int bands0 = ics[0].numWindowGroups * ics[0].maxSfb;
    int msMask = 0;
    if (nch == 2) {
      ChannelScratch& a = scratch[0];
      ChannelScratch& b = scratch[1];
      msMask = aacencMsDecision(stereoMode, bands0, a.offsets, a.spectrum, b.spectrum, a.ms, b.ms, a.energies,
                                b.energies, a.thresholds, b.thresholds, cpe.msUsed);
      cpe.msMaskPresent = msMask;
    }
    float elementPe = 0.0f;
    bool anyShort = false;
    for (int j = 0; j < nch; ++j) {
      ChannelScratch& s = scratch[j];
      const bool isShort = ics[j].windowSequence == AACENC_EIGHT_SHORT;
      anyShort = anyShort || isShort;
      s.pe = aacencChannelPe(ics[j].numWindowGroups * ics[j].maxSfb, s.energies, s.thresholds, s.widths, isShort,
                             s.logEnergies, s.bandPe);
      elementPe += s.pe;
    }
    int sideBits = 0;
    // The count takes the element's own LTP data.
    if (ltpOn) {
      for (int j = 0; j < nch; ++j) ics[j].predictorDataPresent = ics[j].ltpDataPresent;
    }
    if (nch == 2) {
      cpe.commonWindow = aacencCommonWindow(&ics[0], &ics[1]);
      if (ltpOn) ltpPairRule(&cpe);
      // Counting mode: nothing reaches the stream. Only the side-information size is needed here,
      // to set the bit target before quantisation.
      sideBits = enc_channel_pair_element(&cpe, element->elementInstanceTag, &bb, 0, nullptr);
    } else {
      sideBits = enc_single_channel_element(sce, element->elementInstanceTag, &bb, 0, nullptr);
    }
    // The extra 3 are the element type field that step 13 writes ahead of the element.
    psy[0]->sideBits = sideBits + 3;
    const int sideShare = aacencSideShare(sideBits, nch);
    int remaining = 0;
    const int target = aacencElementTarget(element->bitBudget, element->bitsUsed, element->maxBits, elementPe,
                                           &psy[0]->peMin, &psy[0]->peMax, lfe, anyShort, sideBits + 3,
                                           sbrOn && !lfe, sbrPayloadBits, &remaining);
    if (perBand) {
      // Scale-factor bits are set aside before bits are converted to PE. With target 1000, two
      // channels, 50 smoothed bits, 2 PE per bit and factor 1, the result is 2 x (1000 - 100) =
      // 1800.
      const float peTarget = psy[0]->peTargetFactor * psy[0]->pePerBit *
                             static_cast<float>(target - nch * psy[0]->smoothedSfBits);
      aac_UpdateThr(ics, qch, peTarget, cpe.msUsed, nch == 2 && msMask != 0, nch);
      // The PE sums are rebuilt from the band values after aac_UpdateThr, leaving out negative
      // bands, so the split between channels follows the adjusted thresholds.
      elementPe = 0.0f;
      for (int j = 0; j < nch; ++j) {
        ChannelScratch& s = scratch[j];
        s.pe = 0.0f;
        const int n = ics[j].numWindowGroups * ics[j].maxSfb;
        for (int b = 0; b < n; ++b) s.pe += s.bandPe[b] > 0.0f ? s.bandPe[b] : 0.0f;
        elementPe += s.pe;
      }
    }

    // 9. Quantisation.
    for (int j = 0; j < nch; ++j) {
      const int share = aacencChannelShare(target, elementPe, scratch[j].pe, nch, sideShare);
      const int budget =
          aacencChannelBudget(perBand, share, remaining, elementPe, scratch[j].pe, j == 1, sideShare);
      QuantControlRecord q;
      // Both memories live in the element map and carry over to the channel's next frame.
      q.stepMemory = &map[c + j].stepMemory;
      q.globalGainMemory = &map[c + j].globalGainMemory;
      q.budget = budget;
      q.channelShare = share;
      q.bitsUsed = 0;
      q.mode = perBand ? 1 : 0;
      Quantization(&q, &ics[j], &qch[j]);
      // Bits used by the first channel are taken off before the second channel's budget is
      // computed, so the channels must be quantised in order.
      remaining -= q.bitsUsed;
      // Without any scale factor the writer sends this value as it stands.
      ics[j].globalGain = map[c + j].globalGainMemory + 100;
      if (ltpOn) {
        // Restores each channel's own flag, which ltpPairRule may have changed for the count. The
        // history update then sees the real state, and the rule is applied again just before
        // writing.
        ics[j].predictorDataPresent = ics[j].ltpDataPresent;
        ltpKeepUsedBands(state, &ics[j], ltp.spectrum[j]);
      }
    }

    // 10. The PE target factor.
    if (perBand) {
      const float finals[2] = {scratch[0].finalPe, nch == 2 ? scratch[1].finalPe : 0.0f};
      aacencUpdatePeTargetFactor(&psy[0]->peTargetFactor, elementPe, finals, nch);
    }

    // 11. The decoder's view into the LTP histories.
    if (ltpOn) {
      float* predSpec[2] = {ltp.spectrum[0], ltp.spectrum[1]};
      // Read here because step 12 replaces the previous shapes with this frame's.
      const int prevShape[2] = {map[c].prevWindowShape, nch == 2 ? map[c + 1].prevWindowShape : 1};
      ltpBufferUpdate(&state->ltpHistory[c], &state->ltpPrediction[c], predSpec, &cpe, &state->filterbank,
                      sfb_tables[state->sampleFrequencyIndex].shortOffsets, prevShape, nch);
    }

    // 12. Window shapes.
    for (int j = 0; j < nch; ++j) map[c + j].prevWindowShape = ics[j].windowShape;

    // 13. Writing.
    const int before = bs_bit_position(&bb);
    // The position is taken before this field, so the reservoir is charged for the type, the
    // element and any SBR fill element.
    bs_write(&bb, static_cast<uint32_t>(type), 3);
    if (nch == 2) {
      if (ltpOn) ltpPairRule(&cpe);
      enc_channel_pair_element(&cpe, element->elementInstanceTag, &bb, 1, &state->crcSaveTable[c]);
    } else {
      enc_single_channel_element(sce, element->elementInstanceTag, &bb, 1, &state->crcSaveTable[c]);
    }
    // The fill element directly follows the element it belongs to. The SBR channel index moves on
    // only here, which keeps LFEs out of its numbering.
    if (sbrOn && !lfe) {
      enc_fill_element_write(&bb, sbrScratch, sbrPayloadBits);
      sbr->currentElement += nch;
    }

    // 14. The reservoir.
    aacencBookReservoir(&element->bitsUsed, element->bitBudget, bs_bit_position(&bb) - before);
    c += nch;
  }

  bs_write(&bb, kIdEnd, 3);
  bs_flush(&bb);
  // Padding to a whole byte makes the division by 8 exact.
  Byte_alignment(&bb);
  bs_flush(&bb);
  *pOutBytes = bs_bit_position(&bb) / 8;

  // Roles shift by one: indices 0, 1, 2 become 1, 2, 0, so the newest block becomes the middle one
  // and the oldest buffer is free for new samples. This waits until every element has used the old
  // indices.
  for (int k = 0; k < 3; ++k) state->historyIndex[k] = (state->historyIndex[k] + 1) % 3;
  com->currentLongBuffer = (com->currentLongBuffer + 1) & 1;
  com->previousLongBuffer = (com->previousLongBuffer + 1) & 1;
  state->framesEncoded += 1;
  return aacencStatusOk;
}
