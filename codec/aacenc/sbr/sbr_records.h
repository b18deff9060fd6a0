/*
 * The records the SBR encoder keeps in the encoder's state block: the
 * encoder-wide state, one header record and one set of frequency tables per
 * tuning slot, one channel state per SBR channel, the time/frequency grid of
 * a frame and the QMF analysis context.
 *
 * Time units: a QMF slot is 64 samples at the SBR (output) rate, a time slot
 * two QMF slots, an SBR frame 16 time slots (32 QMF slots).
 */
#ifndef QAST_CODEC_AACENC_SBR_SBR_RECORDS_H
#define QAST_CODEC_AACENC_SBR_SBR_RECORDS_H

#include <stdint.h>

#include <nrx.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  sbrMaxSlots = 2,          /* tuning slots */
  sbrMaxChannels = 6,       /* entries of elementType */
  sbrHuffContexts = 10,     /* SBR Huffman tables */
  sbrMaxNoiseBands = 5,     /* noise-floor bands the tables allow */
  sbrMaxEnvelopes = 5,      /* envelopes of one frame */
  sbrFollowEntries = 7,     /* grid work and follow vectors */
  sbrTimeBufLength = 5088,  /* 3040 samples of history and 2048 new ones */
  sbrElementEnd = -100      /* elementType after the last channel */
};

/* Frame classes of the grid. */
enum { sbrFixFix = 0, sbrFixVar = 1, sbrVarFix = 2, sbrVarVar = 3 };

/* One per tuning slot: the header fields and when to send them. */
typedef struct SbrHeaderRec {
  int32_t headerPeriod;
  int32_t frameCounter;
  int32_t sendHeader;
  int32_t startFreq;
  int32_t stopFreq;
  int32_t freqScale;
  int32_t alterScale;
  int32_t xoverBand;
  int32_t noiseBands;
  int32_t headerExtra1;
  int32_t headerExtra2;
  int32_t limiterBands;
  int32_t limiterGains;
  int32_t interpolFreq;
  int32_t smoothingMode;
} SbrHeaderRec;

/* One per tuning slot: the band tables (a table of count N holds N + 1
 * borders), the source-subband table of the patches (-100 where nothing is
 * copied), and the start, stop and crossover bands with the SBR range M. */
typedef struct SbrFreqTables {
  int32_t master[64];
  int32_t high[64];
  int32_t low[64];
  int32_t noise[64];
  int32_t patchIndex[64];
  int32_t nMaster;
  int32_t nHigh;
  int32_t nLow;
  int32_t nNoise;
  int32_t k0;
  int32_t k2;
  int32_t kx;
  int32_t M;
} SbrFreqTables;

/* The grid of one frame: the coded fields of its class, then the borders
 * derived from them (time slots; frequency resolution 1 high, 0 low). */
typedef struct SbrFrameGrid {
  int32_t frameClass;
  /* FIXVAR and VARFIX */
  int32_t absBord;
  int32_t numRel;
  int32_t pointer;
  int32_t relBord[3];
  int32_t freqResVec[5];
  /* VARVAR (with pointer) */
  int32_t absBord0;
  int32_t absBord1;
  int32_t numRel0;
  int32_t numRel1;
  int32_t relBord0[3];
  int32_t relBord1[3];
  int32_t freqResVecVV[5];
  /* derived */
  int32_t numEnv;
  int32_t envBorders[6];
  int32_t freqRes[5];
  int32_t tranEnv;
  int32_t numNoiseEnv;
  int32_t noiseBorders[3];
} SbrFrameGrid;

/* The inverse-filtering history of one noise band. */
typedef struct SbrInvfRecord {
  float origHist[3];
  float sbrHist[3];
  float origSmooth;
  float sbrSmooth;
  float bandEnergy;
} SbrInvfRecord;

/* One per SBR channel. */
typedef struct SbrChannelState {
  /* analysis */
  float timeBuf[sbrTimeBufLength];
  nrx32fc qmf[32 * 64];  /* slot-major */
  float nrg[64 * 64];    /* slot-major; slots 0..31 the previous frame */
  float nrgT[64 * 64];   /* band-major */
  nrx32fc qmfT[64 * 32]; /* band-major, this frame */
  float tnrA[64];
  float tnrB[64];
  float tnrAPrev[64];
  float tnrBPrev[64];
  float nrgSum;
  float nrgSumPrev;

  /* transient detector, splitter and grid builder */
  float transThreshold[64];
  float transAcc[64];
  int32_t tranPos;
  int32_t tranFlag;
  float splitPrevEnergy;
  int32_t prevFrameClass;
  int32_t bordFollow[sbrFollowEntries];
  int32_t nBordFollow;
  int32_t freqFollow[sbrFollowEntries];
  int32_t nFreqFollow;
  int32_t fillFollow;
  int32_t bordVec[sbrFollowEntries];
  int32_t nBordVec;
  int32_t freqVec[sbrFollowEntries];
  int32_t nFreqVec;

  /* what the payload writer reads */
  int32_t ampRes;
  SbrFrameGrid grid;
  int16_t envData[sbrMaxEnvelopes * 64];
  int32_t envDir[sbrMaxEnvelopes];
  int16_t noiseData[2 * sbrMaxNoiseBands];
  int32_t noiseDir[2];
  int32_t invfMode[sbrMaxNoiseBands];
  int32_t addHarmonicFlag;
  int32_t addHarmonic[64];

  /* estimators */
  int32_t patchIndex[64];
  int32_t tranAtEnd;
  SbrInvfRecord invf[sbrMaxNoiseBands];
  int32_t prevRegionSbr[sbrMaxNoiseBands];
  int32_t prevRegionOrig[sbrMaxNoiseBands];
  float noiseHist[4][10];
  float noiseLevel[10];
  float noiseMax;
  float tonalRatio[4][64];
  float flatOrig[4][64];
  float flatPatch[4][64];
  int32_t detection[4][64];
  int32_t prevAddHarmonic[64];
  int32_t prevTranFlag;
  int32_t prevTranPos;
  int32_t newToneFlag;
  int16_t envPrev[64];
  int16_t noisePrev[64];
  int32_t envTimeOk;
  int32_t noiseTimeOk;
  int32_t timeRunCount;

  /* The header schedule of the element whose first channel this is: each
   * element counts its own frames, so elements sharing a tuning slot each
   * carry a header every headerPeriod frames. */
  int32_t headerFrameCounter;
  int32_t sendHeader;
} SbrChannelState;

/* One per encoder. */
typedef struct SbrEncState {
  int32_t sampleRateIndex;
  float splitThreshold;
  int32_t currentElement;
  int32_t elementType[sbrMaxChannels];
  int32_t slotOfType[2];
  nrxsVLCEncodeContext_32s* huffCtx[sbrHuffContexts];
  SbrHeaderRec* headerRecs;
  SbrFreqTables* freqTables;
  SbrChannelState* channels;
  float* lfeBuffer;
} SbrEncState;

/* The QMF analysis context: three pointers and the rest of the header's
 * room, then the FFT plan memory, then the FFT work buffer. */
typedef struct SbrQmfAnalysis {
  uint8_t* workBuffer;
  uint8_t* specMem;
  nrxsFFTContext_C_32fc* spec;
  uint8_t reserved[2560];
} SbrQmfAnalysis;

#ifdef __cplusplus
}  // extern "C"
#endif

#endif
