/*
 * Picks a row of tuning values from the core rate, channel count and bit rate, then expands it
 * into the header records, frequency tables and starting channel states of the SBR encoder.
 * sbrencCheckParams chooses the rows, and sbrencReset has to succeed with them before the state's
 * tables mean anything. The Huffman side stands apart: ownInitSBREncHuffTabs lays the code
 * contexts out in one block, and sbrencSetEnvHuffTabs later picks two of them for each kind of
 * data.
 */
#include "codec/aacenc/sbr/sbr_setup.h"

#include <cmath>
#include <cstring>

#include "codec/aacenc/aacenc_core.h"
#include "codec/aacenc/sbr/sbr_freq_tables.h"
#include "codec/aacenc/sbr/sbr_tables.h"

// Rows with the same core rate and mode have adjoining bit-rate ranges that do not overlap, so at
// most one row fits a request. An edit has to keep this, because the search stops at the first
// match and a gap would make the rates inside it fail.
extern "C" const int32_t SBR_TUNING_TABS[91][9] = {
    {16000, 48000, 8000, 0, 4, 7, 2, 2, 6},  // 0
    {16000, 48000, 11025, 0, 4, 7, 2, 2, 6},  // 1
    {10000, 12000, 16000, 0, 1, 3, 1, 3, 6},  // 2
    {12000, 16000, 16000, 0, 2, 0, 1, 3, 6},  // 3
    {16000, 20000, 16000, 0, 2, 3, 1, 3, 6},  // 4
    {20000, 48000, 16000, 0, 4, 7, 2, 2, 6},  // 5
    {12000, 18000, 22050, 0, 1, 4, 1, 3, 6},  // 6
    {18000, 22000, 22050, 0, 3, 5, 2, 2, 6},  // 7
    {22000, 28000, 22050, 0, 7, 8, 2, 2, 6},  // 8
    {28000, 36000, 22050, 0, 10, 9, 2, 2, 3},  // 9
    {36000, 40000, 22050, 0, 10, 9, 2, 1, 3},  // 10
    {40000, 48000, 22050, 0, 13, 9, 2, 1, 3},  // 11
    {12000, 18000, 24000, 0, 1, 4, 1, 3, 6},  // 12
    {18000, 22000, 24000, 0, 3, 5, 2, 2, 6},  // 13
    {22000, 28000, 24000, 0, 7, 8, 2, 2, 6},  // 14
    {28000, 36000, 24000, 0, 10, 9, 2, 2, 3},  // 15
    {36000, 40000, 24000, 0, 10, 9, 2, 1, 3},  // 16
    {40000, 48000, 24000, 0, 12, 11, 2, 1, 3},  // 17
    {16000, 20000, 32000, 0, 2, 7, 2, 2, 6},  // 18
    {20000, 24000, 32000, 0, 4, 8, 2, 2, 6},  // 19
    {24000, 28000, 32000, 0, 7, 8, 2, 2, 6},  // 20
    {28000, 32000, 32000, 0, 7, 9, 2, 2, 6},  // 21
    {32000, 40000, 32000, 0, 10, 9, 2, 2, 6},  // 22
    {40000, 48000, 32000, 0, 12, 11, 2, 1, 6},  // 23
    {16000, 20000, 44100, 0, 2, 7, 2, 2, 6},  // 24
    {20000, 24000, 44100, 0, 4, 8, 2, 2, 6},  // 25
    {24000, 28000, 44100, 0, 7, 8, 2, 2, 6},  // 26
    {28000, 32000, 44100, 0, 7, 9, 2, 2, 6},  // 27
    {32000, 40000, 44100, 0, 10, 9, 2, 2, 6},  // 28
    {40000, 48000, 44100, 0, 12, 11, 2, 1, 6},  // 29
    {16000, 20000, 48000, 0, 2, 7, 2, 2, 6},  // 30
    {20000, 24000, 48000, 0, 4, 8, 2, 2, 6},  // 31
    {24000, 28000, 48000, 0, 7, 8, 2, 2, 6},  // 32
    {28000, 32000, 48000, 0, 7, 9, 2, 2, 6},  // 33
    {32000, 40000, 48000, 0, 10, 9, 2, 2, 6},  // 34
    {40000, 48000, 48000, 0, 12, 11, 2, 1, 6},  // 35
    {16000, 20000, 8000, 1, 4, 8, 2, 2, 6},  // 36
    {20000, 48000, 8000, 1, 4, 7, 2, 2, 6},  // 37
    {48000, 96000, 8000, 1, 15, 12, 2, 1, 6},  // 38
    {16000, 20000, 11025, 1, 4, 8, 2, 2, 6},  // 39
    {20000, 48000, 11025, 1, 4, 7, 2, 2, 6},  // 40
    {48000, 96000, 11025, 1, 15, 12, 2, 1, 6},  // 41
    {18000, 24000, 16000, 1, 4, 2, 1, 3, -3},  // 42
    {24000, 48000, 16000, 1, 4, 7, 2, 2, -3},  // 43
    {48000, 96000, 16000, 1, 15, 12, 1, 2, 6},  // 44
    {16000, 20000, 22050, 1, 5, 2, 2, 1, -3},  // 45
    {20000, 24000, 22050, 1, 4, 8, 2, 2, -3},  // 46
    {24000, 28000, 22050, 1, 5, 6, 1, 3, -3},  // 47
    {28000, 36000, 22050, 1, 7, 8, 2, 2, -3},  // 48
    {36000, 44000, 22050, 1, 10, 9, 2, 2, -3},  // 49
    {44000, 52000, 22050, 1, 12, 9, 3, 2, -3},  // 50
    {52000, 56000, 22050, 1, 14, 10, 2, 1, -3},  // 51
    {56000, 64000, 22050, 1, 13, 10, 2, 1, -3},  // 52
    {64000, 96000, 22050, 1, 14, 10, 2, 1, -3},  // 53
    {16000, 20000, 24000, 1, 0, 5, 2, 2, -3},  // 54
    {20000, 24000, 24000, 1, 4, 8, 2, 2, -3},  // 55
    {24000, 28000, 24000, 1, 5, 6, 1, 3, -3},  // 56
    {28000, 36000, 24000, 1, 7, 8, 2, 2, -3},  // 57
    {36000, 44000, 24000, 1, 10, 9, 2, 2, -3},  // 58
    {44000, 52000, 24000, 1, 12, 9, 3, 2, -3},  // 59
    {52000, 56000, 24000, 1, 14, 11, 2, 1, -3},  // 60
    {56000, 64000, 24000, 1, 13, 9, 2, 1, -3},  // 61
    {64000, 80000, 24000, 1, 13, 9, 2, 1, -3},  // 62
    {80000, 96000, 24000, 1, 14, 10, 2, 1, -3},  // 63
    {16000, 20000, 32000, 1, 0, 5, 2, 2, -3},  // 64
    {20000, 24000, 32000, 1, 4, 8, 2, 2, -3},  // 65
    {24000, 28000, 32000, 1, 7, 8, 2, 3, -3},  // 66
    {28000, 32000, 32000, 1, 7, 9, 2, 2, -3},  // 67
    {32000, 40000, 32000, 1, 10, 9, 2, 2, -3},  // 68
    {40000, 48000, 32000, 1, 12, 11, 2, 1, -3},  // 69
    {48000, 56000, 32000, 1, 14, 11, 2, 1, -3},  // 70
    {56000, 80000, 32000, 1, 13, 9, 2, 1, -3},  // 71
    {80000, 96000, 32000, 1, 14, 10, 2, 1, -3},  // 72
    {16000, 20000, 44100, 1, 0, 5, 2, 2, -3},  // 73
    {20000, 24000, 44100, 1, 4, 8, 2, 2, -3},  // 74
    {24000, 28000, 44100, 1, 7, 8, 2, 3, -3},  // 75
    {28000, 32000, 44100, 1, 7, 9, 2, 2, -3},  // 76
    {32000, 40000, 44100, 1, 10, 9, 2, 2, -3},  // 77
    {40000, 48000, 44100, 1, 12, 11, 2, 1, -3},  // 78
    {48000, 56000, 44100, 1, 14, 11, 2, 1, -3},  // 79
    {56000, 80000, 44100, 1, 13, 9, 2, 1, -3},  // 80
    {80000, 96000, 44100, 1, 14, 10, 2, 1, -3},  // 81
    {16000, 20000, 48000, 1, 0, 5, 2, 2, -3},  // 82
    {20000, 24000, 48000, 1, 4, 8, 2, 2, -3},  // 83
    {24000, 28000, 48000, 1, 7, 8, 2, 3, -3},  // 84
    {28000, 32000, 48000, 1, 7, 9, 2, 2, -3},  // 85
    {32000, 40000, 48000, 1, 10, 9, 2, 2, -3},  // 86
    {40000, 48000, 48000, 1, 12, 11, 2, 1, -3},  // 87
    {48000, 56000, 48000, 1, 14, 11, 2, 1, -3},  // 88
    {56000, 80000, 48000, 1, 13, 9, 2, 1, -3},  // 89
    {80000, 96000, 48000, 1, 14, 10, 2, 1, -3},  // 90
};

namespace {

// The sampling-frequency table of the SBR output rate.
const int32_t kSampleRates[16] = {96000, 88200, 64000, 48000, 44100, 32000, 24000, 22050,
                                  16000, 12000, 11025, 8000,  7350,  0,     0,     0};
// Real indices run from 0 to 15, so this value cannot be taken for one.
const int32_t kRateMissing = -999;

// The single-precision number next above 0.75.
const float kShortFrameThreshold = 0.75000006f;

bool validRow(int32_t r) { return r >= 0 && r < sbrTuningRows; }

// Each table is derived from the one before it: band limits, master table, high and low resolution
// tables, noise bands, patches. The first nonzero status ends the chain, and the entries not
// reached stay zero from the memset.
int32_t buildTables(const SbrHeaderRec& h, int32_t rateIndex, SbrFreqTables* t) {
  std::memset(t, 0, sizeof *t);
  int32_t status = sbrCalcMasterFreqBoundary(h.startFreq, h.stopFreq, rateIndex, &t->k0, &t->k2);
  if (status == 0) status = sbrCalcMasterFreqBandTab(t->k0, t->k2, h.freqScale, h.alterScale, t->master, &t->nMaster);
  if (status == 0) status = sbrCalcHiFreqTab(t->master, t->nMaster, h.xoverBand, t->high, &t->nHigh);
  // This return has to come before the lines below, which use nHigh as an index and can rely on it
  // only once the high table has been built.
  if (status != 0) return status;
  t->kx = t->high[0];
  // The high table holds nHigh + 1 band edges, so its last entry is the top of the SBR range and M
  // is the width above kx. Edges running from 20 to 52 would give M = 32.
  t->M = t->high[t->nHigh] - t->kx;
  status = sbrCalcLoFreqTab(t->high, t->nHigh, t->low, &t->nLow);
  if (status == 0) status = sbrCalcNoiseTab(t->low, t->nLow, h.noiseBands, t->k2, t->kx, t->noise, &t->nNoise);
  if (status == 0) status = sbrCalcPatchConstruct_indxTab(t->master, t->nMaster, t->k0, t->M, rateIndex, t->patchIndex);
  return status;
}

}  // namespace

extern "C" {

// The lower bit-rate limit belongs to a row and the upper one does not: 18000 bit/s mono at a core
// rate of 22050 passes over row 6 (12000 to 18000) and gives row 7. Without a match *row is left
// as it was.
int32_t sbrencGetTuningTab(int32_t coreRate, int32_t stereo, int32_t bitRate, int32_t* row) {
  for (int32_t r = 0; r < sbrTuningRows; ++r) {
    const int32_t* t = SBR_TUNING_TABS[r];
    if (t[sbrTuneStereo] == stereo && t[sbrTuneCoreRate] == coreRate && t[sbrTuneBitRateFrom] <= bitRate &&
        bitRate < t[sbrTuneBitRateBelow]) {
      *row = r;
      return aacencStatusOk;
    }
  }
  return aacencStatusSbrSetup;
}

// The SBR output rate is twice the core rate, so core rates from 8000 to 48000 pass. The doubling
// is done in 64 bits so that a huge coreRate cannot overflow before it is compared.
int32_t sbrencCheckParams(int32_t coreRate, int32_t channels, int32_t bitRate, int32_t* rows) {
  // Fewer than one channel is refused here too: the per-channel rate below
  // divides by the count.
  if (2 * static_cast<int64_t>(coreRate) < 16000 || 2 * static_cast<int64_t>(coreRate) > 96000 || channels > 6 ||
      channels < 1) {
    return aacencStatusSbrRange;
  }
  if (channels <= 2) return sbrencGetTuningTab(coreRate, channels - 1, bitRate, &rows[0]);
  // Above two channels the mono rows are searched with the rate of one channel. Six channels at
  // 160000 bit/s and a core rate of 44100 give 26666 each, which is row 26.
  const int32_t status = sbrencGetTuningTab(coreRate, 0, bitRate / channels, &rows[0]);
  // Slot 1 serves the pair elements, and here they take the same mono row as the single channels.
  // With one or two channels only rows[0] is set and both element types share slot 0.
  if (status == aacencStatusOk) rows[1] = rows[0];
  return status;
}

// Works in three stages: the output rate and split threshold from the first row, one header and
// table set per slot, then the channel states, which read the finished slots. A failure returns at
// once and leaves the stages done so far in the state.
int32_t sbrencReset(SbrEncState* state, const int32_t* rows) {
  // Both element types start on slot 0, so a pair element still finds tables when only one row was
  // given.
  state->slotOfType[0] = 0;
  state->slotOfType[1] = 0;
  if (!validRow(rows[0])) return aacencStatusSbrSetup;
  const int32_t fsOut = 2 * SBR_TUNING_TABS[rows[0]][sbrTuneCoreRate];
  state->sampleRateIndex = kRateMissing;
  for (int32_t i = 0; i < 16; ++i) {
    if (kSampleRates[i] == fsOut) {
      state->sampleRateIndex = i;
      break;
    }
  }
  const float frame = 2048.0f / static_cast<float>(fsOut);
  const float x = frame - 0.01f;
  // The threshold falls as frames get longer: at 44100 Hz a frame lasts about 0.0464 s, x is
  // 0.0364 and the result is about 0.056. At x = 0.01 the formula reaches 0.75, where the constant
  // takes over and keeps the divisor away from zero.
  state->splitThreshold = x < 0.01f ? kShortFrameThreshold : 7.5e-5f / (x * x);
  if (state->sampleRateIndex == kRateMissing) return aacencStatusSbrSetup;

  // sbrNoRow ends the list, while any other number outside the table is an error. The first slot
  // is always built, since rows[0] was checked above.
  for (int32_t k = 0; k < sbrMaxSlots && rows[k] != sbrNoRow; ++k) {
    if (!validRow(rows[k])) return aacencStatusSbrSetup;
    const int32_t* r = SBR_TUNING_TABS[rows[k]];
    SbrHeaderRec& h = state->headerRecs[k];
    h.startFreq = r[sbrTuneStartFreq];
    h.stopFreq = r[sbrTuneStopFreq];
    h.noiseBands = r[sbrTuneNoiseBands];
    h.freqScale = r[sbrTuneFreqScale];
    h.alterScale = 1;
    h.xoverBand = 0;
    // A decoder assumes 2 noise bands, frequency scale 2 and alter scale 1 when this part of the
    // header is absent, so it is sent only when a row differs. Row 26 needs none; row 29 has scale
    // 1 and does.
    h.headerExtra1 = (h.noiseBands != 2 || h.freqScale != 2) ? 1 : 0;
    h.headerExtra2 = 0;
    h.limiterBands = 2;
    h.limiterGains = 2;
    h.interpolFreq = 1;
    h.smoothingMode = 1;
    h.frameCounter = 0;
    h.sendHeader = 0;
    // About one header every half second.
    const int32_t period = static_cast<int32_t>(fsOut * 0.5 / 2048);
    // At 44100 Hz this is 22050 / 2048 = 10.77, cut to 10 frames. The lower bound of 1 keeps the
    // period from becoming zero.
    h.headerPeriod = period > 1 ? period : 1;
    if (buildTables(h, state->sampleRateIndex, &state->freqTables[k]) != 0) return aacencStatusSbrSetup;
    // Set only after the tables of the slot were built, so a type never points at a slot that
    // failed.
    state->slotOfType[k] = k;
  }

  for (int32_t e = 0; e < sbrMaxChannels; ++e) {
    const int32_t type = state->elementType[e];
    // The list is walked per channel, so the second channel of a pair needs a 0 or 1 entry as
    // well, or the loop would end before reaching it.
    if (type != 0 && type != 1) break;  // the end of the list, or an LFE entry
    const int32_t slot = state->slotOfType[type];
    const SbrFreqTables& t = state->freqTables[slot];
    SbrChannelState& c = state->channels[e];
    c.ampRes = 1;
    std::memcpy(c.patchIndex, t.patchIndex, sizeof c.patchIndex);
    for (int32_t b = 0; b < t.nNoise && b < sbrMaxNoiseBands; ++b) {
      c.prevRegionSbr[b] = 0;
      c.prevRegionOrig[b] = 0;
    }
    // The offset counts in thirds of a power of two: 6 gives 4.0, 3 gives 2.0 and -3 gives 0.5.
    c.noiseMax = static_cast<float>(std::pow(2.0, SBR_TUNING_TABS[rows[slot]][sbrTuneNoiseOffset] / 3.0));
    // No earlier frame exists to code against, so time-direction coding starts out forbidden.
    c.envTimeOk = 0;
    c.noiseTimeOk = 0;
    c.tranAtEnd = 0;
  }
  return aacencStatusOk;
}

// Meant to be called twice: first with null contexts to learn the size to allocate, then with
// contexts[0] pointing at that memory. The sizes are worked out afresh in each call.
int32_t ownInitSBREncHuffTabs(nrxsVLCEncodeContext_32s** contexts, int32_t* totalSize) {
  int sizes[sbrHuffContexts];
  int32_t total = 0;
  for (int i = 0; i < sbrHuffContexts; ++i) {
    const nrxStatus status = nrxsVLCEncodeGetSize_32s(vlcSbrBooks[i], vlcSbrTableSizes[i], &sizes[i]);
    if (status != nrxStatusOk) return status;
    total += sizes[i];
  }
  if (totalSize != nullptr) *totalSize = total;
  if (contexts == nullptr) return 0;
  // Each context starts where the previous one ends: sizes of 100 and 60 bytes put contexts[1] at
  // 100 and contexts[2] at 160. All pointers are set before the first context is built.
  for (int i = 1; i < sbrHuffContexts; ++i) {
    contexts[i] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(reinterpret_cast<uint8_t*>(contexts[i - 1]) + sizes[i - 1]);
  }
  for (int i = 0; i < sbrHuffContexts; ++i) {
    const nrxStatus status = nrxsVLCEncodeInit_32s(vlcSbrBooks[i], vlcSbrTableSizes[i], contexts[i]);
    if (status != nrxStatusOk) return status;
  }
  return 0;
}

int32_t sbrencSetEnvHuffTabs(int32_t ampRes, int16_t* lav, int32_t* startBits, nrxsVLCEncodeContext_32s** timeCtx,
                             nrxsVLCEncodeContext_32s** freqCtx, nrxsVLCEncodeContext_32s* const* huffCtx,
                             int32_t isEnvelope) {
  // These defaults are the noise-floor case, which ignores ampRes and borrows its frequency book,
  // number 5, from the 3 dB envelope data. The 3 dB envelope branch therefore changes only the
  // time book and the start width.
  int timeIndex = 8;
  int freqIndex = 5;
  *lav = 31;
  *startBits = 5;
  if (isEnvelope == 1 && ampRes == 0) {
    timeIndex = 0;
    freqIndex = 1;
    *lav = 60;
    *startBits = 7;
  } else if (isEnvelope == 1) {
    timeIndex = 4;
    *startBits = 6;
  }
  *timeCtx = huffCtx[timeIndex];
  *freqCtx = huffCtx[freqIndex];
  return 0;
}

int32_t ownVLCCountBits_16s32s(int16_t value, const nrxsVLCEncodeContext_32s* context) {
  int count = 0;
  if (nrxsVLCCountBits_16s32s(&value, 1, &count, context) != nrxStatusOk) return 0;
  return count;
}

}  // extern "C"
