/*
 * Turns one frame of time samples into the delta-coded SBR values of an element, one channel after
 * another. Each channel runs a fixed chain whose stages leave their results in the channel state
 * for the next: subband analysis, energies and tonality, the time grid, the estimators and finally
 * delta coding. The same state carries history from frame to frame, so a channel has to pass
 * through here once per frame, in frame order.
 */
#include "codec/aacenc/sbr/sbr_frame.h"

#include <cstring>

#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_estimators.h"
#include "codec/aacenc/sbr/sbr_grid.h"

namespace {

// Noise floors are always coded at one resolution.
const int32_t kNoiseFreqRes[10] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
const int32_t kNoiseResOffset = 3;

void analyseChannel(SbrEncState* state, const SbrQmfAnalysis* qmfContext, const SbrFreqTables& T,
                    int32_t sendHeader, SbrChannelState* ch) {
  // 1-3: analysis, energies and tonality.
  for (int s = 0; s < 32; ++s) ownAnalysisFilter_SBREnc_RToC_32f32fc(ch->timeBuf + 64 * s, ch->qmf + 64 * s, qmfContext);
  sbrencCalcNrg(ch->qmf, ch->qmfT, ch->nrg, ch->nrgT);
  // Saved before the loop below overwrites both rows, because inverse filtering works on these
  // copies.
  std::memcpy(ch->tnrAPrev, ch->tnrA, sizeof ch->tnrA);
  std::memcpy(ch->tnrBPrev, ch->tnrB, sizeof ch->tnrB);
  ch->nrgSumPrev = ch->nrgSum;
  ch->nrgSum = 0.0f;
  const int32_t k2 = T.high[T.nHigh];
  for (int32_t k = 0; k < k2 && k < 64; ++k) {
    float meanEnergy = 0.0f;
    ownEstimateTNR_SBR_32f(ch->qmfT + 32 * k, &ch->tnrA[k], &ch->tnrB[k], &meanEnergy);
    ch->nrgSum += meanEnergy;
  }

  // 4, 5: transients and the grid.
  int32_t pos = 0;
  int32_t flag = 0;
  sbrencTransientDetector(ch->nrgT, ch->transThreshold, ch->transAcc, &pos, &flag);
  if (flag != 0) {
    ch->tranFlag = 1;
    ch->tranPos = pos;
    sbrencFrameGenerator(ch, 0);
  } else {
    // The splitter runs only when no transient was found. Its result serves both as tranPos and as
    // the generator's second argument, which is 0 on the transient path.
    const int32_t split = sbrencFrameSplitter(ch->nrg, T.high, T.nHigh, &ch->splitPrevEnergy, state->splitThreshold);
    ch->tranFlag = 0;
    ch->tranPos = split;
    sbrencFrameGenerator(ch, split);
  }
  const SbrFrameGrid& g = ch->grid;

  // 6. A change of amplitude resolution restarts frequency coding.
  const int32_t ampRes = (g.numEnv == 1 && g.frameClass == sbrFixFix) ? 0 : 1;
  // Only a fix-fix grid with a single envelope gets resolution 0. Values quantised with the other
  // step cannot serve as a reference for time differences, so envelopes and noise both lose that
  // option.
  if (ampRes != ch->ampRes) {
    ch->ampRes = ampRes;
    ch->envTimeOk = 0;
    ch->noiseTimeOk = 0;
  }

  // 7.
  ch->tranAtEnd = (ch->tranFlag != 0 && ch->tranPos + 4 >= g.envBorders[g.numEnv]) ? 1 : 0;

  // 8-11: the noise floor reads the previous frame's modes.
  int32_t modes[sbrMaxNoiseBands] = {0, 0, 0, 0, 0};
  sbrencInvfEstimation(ch->invf, ch->prevRegionSbr, ch->prevRegionOrig, ch->tnrAPrev, ch->tnrBPrev, &ch->nrgSumPrev,
                       ch->patchIndex, ch->tranAtEnd, T.noise, T.nNoise, modes);
  // Has to precede the envelope estimation, which takes addHarmonic and addHarmonicFlag as input.
  sbrencSinEstimation(ch, &T);
  sbrencNoisefEstimation(ch, T.noise, T.nNoise, ch->noiseData);
  for (int32_t b = 0; b < T.nNoise && b < sbrMaxNoiseBands; ++b) ch->invfMode[b] = modes[b];

  // 12-15.
  const int32_t counts[2] = {T.nLow, T.nHigh};
  const int32_t* tables[2] = {T.low, T.high};
  sbrencEnvEstimation(ch->nrg, &g, ch->envData, counts, tables, ch->ampRes, ch->addHarmonic, ch->addHarmonicFlag);
  const int32_t noiseCounts[2] = {T.nNoise, T.nNoise};
  sbrencDeltaCoding(ch->noiseData, ch->noisePrev, kNoiseFreqRes, noiseCounts, ch->ampRes, ch->noiseDir,
                    kNoiseResOffset, g.numEnv > 1 ? 2 : 1, sendHeader, &ch->noiseTimeOk, ch->timeRunCount, 0,
                    state->huffCtx);
  sbrencDeltaCoding(ch->envData, ch->envPrev, g.freqRes, counts, ch->ampRes, ch->envDir, 0, g.numEnv, sendHeader,
                    &ch->envTimeOk, ch->timeRunCount, 1, state->huffCtx);
  // Counts consecutive frames whose first envelope was time coded; a frequency-coded one resets
  // it. It changes only after both coding calls, so noise and envelopes see the same count.
  ch->timeRunCount = ch->envDir[0] == 1 ? ch->timeRunCount + 1 : 0;
}

}  // namespace

extern "C" int32_t sbrencGetFrame(SbrEncState* state, const SbrQmfAnalysis* qmfContext) {
  const int32_t e = state->currentElement;
  if (e < 0 || e >= sbrMaxChannels) return 0;
  const int32_t type = state->elementType[e];
  if (type != 0 && type != 1) return 0;
  const int32_t slot = state->slotOfType[type];
  const SbrFreqTables& T = state->freqTables[slot];
  SbrHeaderRec& H = state->headerRecs[slot];

  // The element's own header schedule, advanced once per frame.
  SbrChannelState* first = &state->channels[e];
  const int32_t period = H.headerPeriod > 0 ? H.headerPeriod : 1;
  // With a period of 3 the counter runs 0, 1, 2, 0, so a header goes out on the first, fourth and
  // seventh frame. A period of 0 or less counts as 1, which avoids a modulo by zero and sends a
  // header each frame.
  first->sendHeader = first->headerFrameCounter == 0 ? 1 : 0;
  first->headerFrameCounter = (first->headerFrameCounter + 1) % period;
  H.sendHeader = first->sendHeader;

  // Type 0 runs one channel and type 1 two; both channels of a pair follow the first one's header
  // decision.
  for (int32_t c = 0; c <= type; ++c) analyseChannel(state, qmfContext, T, first->sendHeader, &state->channels[e + c]);
  return 0;
}
