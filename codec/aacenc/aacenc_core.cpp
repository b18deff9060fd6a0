/*
 * Sizes, lays out and sets up an AAC encoder's state in one block of memory, and turns the bit
 * rate into band limits and bit budgets. aacencInit runs in two passes: with a null state it only
 * adds up the bytes needed, otherwise it walks the block from front to back and builds each part
 * where the sum reserved it. The channel layout has to exist before the bit rate is set, because
 * aacencSetBitrate reads the element map, the LFE flag and the channel records. After the block
 * has been moved, aacencUpdateMemMap shifts the stored addresses and rebuilds the primitives'
 * contexts in place.
 */
#include "codec/aacenc/aacenc_core.h"

#include <math.h>
#include <string.h>

#include <type_traits>

#include "codec/aacenc/aac_tables.h"
#include "codec/aacenc/huffman.h"
#include "codec/aacenc/sbr/sbr_analysis.h"
#include "codec/aacenc/sbr/sbr_records.h"
#include "codec/aacenc/sbr/sbr_setup.h"
#include "codec/aacenc/stream_headers.h"

namespace {

constexpr int kRateCount = 12;
// One channel's fixed share: an element record, a CRC record, a psychoacoustic record, three
// buffers of 1024 floats and one of 1024 16-bit samples, 26368 bytes in all. It has to agree with
// the steps by which aacencSetNumChannel advances its pointer.
constexpr int64_t kChannelBytes = 32 + 32 + 11968 + 3 * 1024 * 4 + 1024 * 2;
// Psychoacoustic records are stepped by this byte count, not by the size of their type, so plain
// indexing of psyChannels is not a substitute for the casts used below.
constexpr int kPsyChannelStride = 11968;
constexpr int kObjectTypeLtp = 4;
constexpr int kAuxObjectTypeSbr = 5;
// LTP: per channel a history of 4128 floats and an overlap of 1024.
constexpr int64_t kLtpChannelBytes = (4128 + 1024) * 4;
constexpr int kLtpFftOrder = 12;

// Rounds a size up to a multiple of 32: 33 becomes 64, while 32 stays 32.
int64_t align32(int64_t bytes) { return (bytes + 31) & ~int64_t{31}; }

uint8_t* align32(uint8_t* p) {
  return p + ((32 - (reinterpret_cast<uintptr_t>(p) & 31)) & 31);
}

// The pointer arrays: 3n time buffers, n LTP history, n LTP prediction, n
// input buffers.
int64_t pointerRoom(int64_t n) { return align32(6 * n * static_cast<int64_t>(sizeof(void*))); }

// The extra 32 bytes pay for aligning the start of the area, which can skip up to 31.
int64_t channelAreaBytes(int64_t n, bool ltp) {
  return n * kChannelBytes + pointerRoom(n) + 32 + (ltp ? n * kLtpChannelBytes : 0);
}

// SBR: input buffers of 2048 samples, and the four work areas of the SBR
// state, each rounded to 64 bytes and placed from a 64-byte boundary.
constexpr int kSbrInputSamples = 2048;
// The LFE path keeps the 65 samples before the new ones that the
// down-sampler reads, as every other channel does.
constexpr int kSbrLfeHistory = 65;
// 65 + 2048 = 2113 floats, or 8452 bytes, which sbrAreas rounds up to 8512.
constexpr int kSbrLfeFloats = kSbrLfeHistory + kSbrInputSamples;

int64_t align64(int64_t bytes) { return (bytes + 63) & ~int64_t{63}; }

// Byte sizes of the four SBR work areas. The 64 in total() covers the up to 63 bytes skipped to
// reach a 64-byte boundary; as each size is a multiple of 64, the areas behind the first stay
// aligned too.
struct SbrAreas {
  int64_t headers, tables, channels, lfe;
  int64_t total() const { return 64 + headers + tables + channels + lfe; }
};

// More than two channels get two header and frequency-table slots, which is why aacencSetBitrate
// looks at freqTables[1] only then. The LFE takes a plain float buffer in place of a channel
// state: six channels need five states and one buffer.
SbrAreas sbrAreas(int64_t n, int lfe) {
  const int64_t slots = n > 2 ? 2 : 1;
  SbrAreas a;
  a.headers = align64(slots * static_cast<int64_t>(sizeof(SbrHeaderRec)));
  a.tables = align64(slots * static_cast<int64_t>(sizeof(SbrFreqTables)));
  a.channels = align64((n - lfe) * static_cast<int64_t>(sizeof(SbrChannelState)));
  a.lfe = lfe ? align64(kSbrLfeFloats * static_cast<int64_t>(sizeof(float))) : 0;
  return a;
}

bool sbrOn(int auxObjectType) { return auxObjectType == kAuxObjectTypeSbr; }

// Zeroes any byte count, in pieces the primitive takes.
void zeroBytes(uint8_t* p, int64_t bytes) {
  // The primitive takes an int length, so larger counts go in steps of 2^30 bytes. A count of zero
  // or less does nothing.
  while (bytes > 0) {
    const int piece = bytes > (1 << 30) ? (1 << 30) : static_cast<int>(bytes);
    nrxsZero_8u(p, piece);
    p += piece;
    bytes -= piece;
  }
}

// Sizes are computed in 64 bits and reported as int; one that does not fit is reported as 0
// together with an error, not truncated.
int storeSize(int* pSize, int64_t bytes) {
  if (bytes > INT32_MAX) {
    *pSize = 0;
    return aacencStatusBadParam;
  }
  *pSize = static_cast<int>(bytes);
  return aacencStatusOk;
}

// The first band whose start offset is at or above line (long windows; 0
// when line does not exceed the first offset), or above it (short windows
// and the low band); the band count when none is.
int firstBandAtOrAbove(const int32_t* offsets, int count, int line) {
  for (int b = 0; b < count; ++b) {
    if (offsets[b] >= line) return b;
  }
  return count;
}

int firstBandAbove(const int32_t* offsets, int count, int line) {
  for (int b = 0; b < count; ++b) {
    if (offsets[b] > line) return b;
  }
  return count;
}

// The Bark value at line x from the partition centres, linear between the
// two partitions around it and extrapolated from the outer two beyond.
float barkAt(const PsyPartitionTable* t, float x) {
  // Stopping at P - 2 keeps j + 1 inside the table, so the table needs at least two partitions. A
  // line beyond the last centre stays on the last pair and is extrapolated from it.
  int j = 0;
  while (j + 2 < t->P && x > 0.5f * static_cast<float>(t->w_low[j + 1] + t->w_high[j + 1])) ++j;
  const float c0 = 0.5f * static_cast<float>(t->w_low[j] + t->w_high[j]);
  const float c1 = 0.5f * static_cast<float>(t->w_low[j + 1] + t->w_high[j + 1]);
  return t->bval[j] + (x - c0) * (t->bval[j + 1] - t->bval[j]) / (c1 - c0);
}

// Minimum SNR of the first maxSfb bands of a band table from the budget
// share a.
void minSnr(const PsyPartitionTable* t, const int32_t* offsets, int count, int maxSfb, float a, float* out) {
  // Bounds the band tables this can take: count may be at most 51.
  float width[51];
  float previous = 0.0f;
  for (int k = 1; k <= count; ++k) {
    // A band's width is the Bark distance from the last line of the band before it to its own last
    // line; the first band takes the whole value at its last line.
    const float bark = barkAt(t, static_cast<float>(offsets[k] - 1));
    width[k - 1] = k == 1 ? bark : bark - previous;
    previous = bark;
  }
  // Only the coded bands enter the sum, so their shares add up to a. With maxSfb 0 neither loop
  // runs and the division by s is not reached.
  float s = 0.0f;
  for (int b = 0; b < maxSfb; ++b) s += width[b];
  for (int b = 0; b < maxSfb; ++b) {
    // y is the band's part of the budget spread over its lines, and the SNR is 1 / 2^y held within
    // 0.00316 to 0.631. For y = 1 it is 0.5; for y = 10 it would be 1/1024 and is raised to
    // 0.00316. A negative budget gives p below 1 and keeps the 0.631 set beforehand.
    const float y = (a / s) * width[b] / static_cast<float>(offsets[b + 1] - offsets[b]);
    const float p = static_cast<float>(pow(2.0, static_cast<double>(y)));
    float snr = 0.631f;
    if (p >= 1.0f) {
      snr = 1.0f / p;
      if (snr < 0.00316f) snr = 0.00316f;
      if (snr > 0.631f) snr = 0.631f;
    }
    out[b] = snr;
  }
}

// The order-12 real FFT of LTP: its context, work and initialisation
// buffers, back to back.
struct LtpFftSizes {
  // The zeros matter: aacencInit adds these sizes to its total even when LTP is off and
  // ltpFftSizes was not called.
  int context = 0, init = 0, work = 0;
};

bool ltpFftSizes(LtpFftSizes* z) {
  return nrxsFFTGetSize_R_32f(kLtpFftOrder, nrxFftScaleInverse, nrxAlgorithmDefault, &z->context, &z->init,
                              &z->work) == nrxStatusOk;
}

// Builds the LTP FFT in the memory at p, sized by ltpFftSizes.
int buildLtpFft(aacencState* state, uint8_t* p) {
  // The order is context, work, initialisation buffer. aacencUpdateMemMap relies on it when it
  // finds p again as ltpFftWork minus the context size.
  LtpFftSizes z;
  nrxsFFTContext_R_32f* fft = nullptr;
  if (!ltpFftSizes(&z) || nrxsFFTInit_R_32f(&fft, kLtpFftOrder, nrxFftScaleInverse, nrxAlgorithmDefault, p,
                                            p + z.context + z.work) != nrxStatusOk) {
    return aacencStatusPrimitiveFailed;
  }
  state->ltpFftSpec = fft;
  state->ltpFftWork = p + z.context;
  return aacencStatusOk;
}

// The twelve Huffman contexts from p and the filterbank's memory behind
// them; *end receives the first byte after the filterbank's memory.
int buildHuffmanAndFilterbank(aacencState* state, uint8_t* p, uint8_t** end) {
  int huffman = 0;
  int filterbank = 0;
  // The start address goes in through the first entry of the context array, and the size reported
  // back tells where the filterbank's memory begins.
  state->huffman[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(p);
  int status = BuildHuffmanTables(state->huffman, &huffman);
  if (status != aacencStatusOk) return status;
  p += huffman;
  status = InitFilterbank(&state->filterbank, p, 3, state->objectType, &filterbank);
  if (status != aacencStatusOk) return status;
  *end = p + filterbank;
  return aacencStatusOk;
}

// The SBR analysis filter bank at qmf and the ten SBR Huffman contexts from
// huffman; their addresses go into the core state and the SBR state.
int buildSbrContexts(aacencState* state, SbrEncState* sbrState, SbrQmfAnalysis* qmf, uint8_t* huffman) {
  int32_t size = 0;
  const int status = ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(qmf, &size);
  if (status != aacencStatusOk) return status;
  state->sbrAnalysis = qmf;
  // The core state keeps these addresses as void pointers, so a typed array is filled first and
  // then copied to both places.
  nrxsVLCEncodeContext_32s* contexts[sbrHuffContexts];
  contexts[0] = reinterpret_cast<nrxsVLCEncodeContext_32s*>(huffman);
  if (ownInitSBREncHuffTabs(contexts, &size) != 0) return aacencStatusPrimitiveFailed;
  for (int i = 0; i < sbrHuffContexts; ++i) {
    state->sbrHuffman[i] = contexts[i];
    sbrState->huffCtx[i] = contexts[i];
  }
  return aacencStatusOk;
}

}  // namespace

extern "C" {

// With a null state this only reports the size of the channel area. Otherwise it clears and lays
// out that area, so psyCom must already be initialised and, with SBR, state->sbrState must already
// point at its record.
int aacencSetNumChannel(int channels, aacencState* state, void* memory, int objectType, int auxObjectType,
                        int* pSize) {
  if (channels < 1) {
    *pSize = 0;
    return aacencStatusBadParam;
  }
  const int64_t n = channels;
  const bool ltp = objectType == kObjectTypeLtp;
  const bool sbr = sbrOn(auxObjectType);
  // An LFE exists for even counts from six up: six channels have one, four and five have none.
  const int lfe = channels > 4 && channels % 2 == 0;
  const SbrAreas sbrArea = sbrAreas(n, lfe);
  int64_t bytes = channelAreaBytes(n, ltp);
  // With SBR each input buffer holds 2048 samples instead of 1024, which adds 2048 bytes per
  // channel.
  if (sbr) bytes += n * 2 * (kSbrInputSamples - 1024) + sbrArea.total();
  const int sized = storeSize(pSize, bytes);
  if (sized != aacencStatusOk || state == nullptr) return sized;

  state->channels = channels;
  SbrEncState* sbrState = sbr ? static_cast<SbrEncState*>(state->sbrState) : nullptr;
  if (sbrState != nullptr) {
    // All entries start as the end marker, so those past the channel count keep it when the real
    // types are copied in at the end.
    for (int e = 0; e < sbrMaxChannels; ++e) sbrState->elementType[e] = sbrElementEnd;
  }
  uint8_t* p = align32(static_cast<uint8_t*>(memory));
  // Aligning may have moved p by up to 31 bytes, so clearing stops 32 short of the full size to
  // stay inside the memory.
  zeroBytes(p, bytes - 32);
  state->elementMap = reinterpret_cast<aacencElementRecord*>(p);
  p += 32 * n;
  state->crcSaveTable = reinterpret_cast<aacencCrcSaveRecord*>(p);
  p += 32 * n;
  void** pointers = reinterpret_cast<void**>(p);
  state->timeBuffers = reinterpret_cast<float**>(pointers);
  // The slots at 3n and 4n are reserved whether LTP is on or not, so the input buffers always
  // start at slot 5n, slot 10 for two channels.
  state->ltpHistory = ltp ? reinterpret_cast<float**>(pointers + 3 * n) : nullptr;
  state->ltpPrediction = ltp ? reinterpret_cast<float**>(pointers + 4 * n) : nullptr;
  state->inputBuffers = reinterpret_cast<int16_t**>(pointers + 5 * n);
  p += pointerRoom(n);
  state->psyChannels = reinterpret_cast<PsyChannelRecord*>(p);
  p += kPsyChannelStride * n;
  for (int64_t i = 0; i < 3 * n; ++i) {
    state->timeBuffers[i] = reinterpret_cast<float*>(p);
    p += 1024 * sizeof(float);
  }
  if (ltp) {
    for (int64_t i = 0; i < n; ++i) {
      state->ltpHistory[i] = reinterpret_cast<float*>(p);
      p += 4128 * sizeof(float);
    }
    for (int64_t i = 0; i < n; ++i) {
      state->ltpPrediction[i] = reinterpret_cast<float*>(p);
      p += 1024 * sizeof(float);
    }
  }
  const int inputSamples = sbr ? kSbrInputSamples : 1024;
  for (int64_t i = 0; i < n; ++i) {
    state->inputBuffers[i] = reinterpret_cast<int16_t*>(p);
    p += inputSamples * sizeof(int16_t);
  }
  if (sbrState != nullptr) {
    // The 64 spare bytes in SbrAreas::total pay for this step.
    p += (64 - (reinterpret_cast<uintptr_t>(p) & 63)) & 63;
    sbrState->headerRecs = reinterpret_cast<SbrHeaderRec*>(p);
    p += sbrArea.headers;
    sbrState->freqTables = reinterpret_cast<SbrFreqTables*>(p);
    p += sbrArea.tables;
    sbrState->channels = reinterpret_cast<SbrChannelState*>(p);
    p += sbrArea.channels;
    sbrState->lfeBuffer = lfe ? reinterpret_cast<float*>(p) : nullptr;
  }
  state->lfePresent = lfe;

  // Runs after the area has been cleared and needs psyCom as aacencInit prepared it. A nonzero
  // status is passed on unchanged, with the layout already stored in the state.
  for (int64_t i = 0; i < n; ++i) {
    PsyChannelRecord* ch =
        reinterpret_cast<PsyChannelRecord*>(reinterpret_cast<uint8_t*>(state->psyChannels) + kPsyChannelStride * i);
    const int status = InitPsychoacoustic(&state->psyCom, ch);
    if (status != 0) return status;
  }

  // Record 0 an SCE unless there are two channels, pairs up to n - L - 1,
  // the LFE last; four channels end in an SCE.
  aacencElementRecord* map = state->elementMap;
  // Instance tags count up separately for each element type, and the type itself is the index.
  int tags[4] = {0, 0, 0, 0};
  int i = 0;
  // The map is indexed by channel, not by element. Six channels give an SCE at 0, pairs at 1 and 3
  // and the LFE at 5, the pairs tagged 0 and 1; four give an SCE, a pair at 1 and an SCE at 3 with
  // tag 1.
  while (i < channels) {
    int type = aacencElementCpe;
    if ((i == 0 && channels != 2) || (channels == 4 && i == 3)) type = aacencElementSce;
    if (lfe && i == channels - 1) type = aacencElementLfe;
    aacencElementRecord* r = &map[i];
    r->elementType = type;
    r->elementInstanceTag = tags[type]++;
    r->prevWindowShape = 1;
    r->stepMemory = 2;
    r->globalGainMemory = 0;
    if (type == aacencElementCpe) {
      r->maxBits = 2 * 6144;
      // The second channel of a pair has no element of its own; of the fields set here, its record
      // receives just the two per-channel memories.
      map[i + 1].stepMemory = 2;
      map[i + 1].globalGainMemory = 0;
      i += 2;
    } else {
      r->maxBits = 6144;
      i += 1;
    }
  }
  // SBR handles at most six channels; the bit-rate set-up refuses more.
  if (sbrState != nullptr) {
    for (int c = 0; c < channels && c < sbrMaxChannels; ++c) sbrState->elementType[c] = map[c].elementType;
  }
  return aacencStatusOk;
}

// Derives everything that depends on the bit rate: bandwidth, band counts, minimum SNRs and each
// element's bit budget. It reads the sample rate, channel count, element map and SBR state, so it
// can run only after aacencSetNumChannel has filled them.
int aacencSetBitrate(int bitrate, aacencState* state) {
  const int n = state->channels;
  const int lfe = state->lfePresent;
  const int m = n - lfe;
  // The LFE is left out of m because its bits are set aside first; m is the divisor for the rest
  // and must be positive.
  if (m <= 0 || bitrate < 1) return aacencStatusBadParam;
  state->bitrate = bitrate;
  const int fs = state->sampleRate;

  // Bits of one frame, capped at 6144 per channel, cut to a whole number of bytes and reduced by
  // 3. At 128000 bit/s and 44100 Hz in stereo, 2972.15 becomes 2968 and then 2965.
  const double frameBits = 1024.0 * static_cast<double>(bitrate) / static_cast<double>(fs);
  const double b = frameBits < 6144.0 * n ? frameBits : 6144.0 * n;
  int budget = (static_cast<int>(b) & ~7) - 3;
  const float r = static_cast<float>(bitrate) / static_cast<float>(n);

  int lfeBits = 0;
  if (lfe) {
    // The LFE counts as a fifth of a channel, with a floor of 300 bits and a ceiling of 6144. With
    // five other channels and a budget of 7000 its share is 269, so it gets 300 and 6700 remain.
    const double share = static_cast<double>(budget) * 0.2 / (m + 0.2 * lfe);
    lfeBits = share > 299.0 ? static_cast<int>(share < 6144.0 ? share : 6144.0) : 300;
    budget -= lfe * lfeBits;
  }

  float w = 0.0f;
  float h = 0.0f;
  if (sbrOn(state->auxObjectType)) {
    // The core codes up to the SBR crossover.
    SbrEncState* sbr = static_cast<SbrEncState*>(state->sbrState);
    int32_t rows[3] = {sbrNoRow, sbrNoRow, sbrNoRow};
    // The SBR set-up is chosen by the rate left for the core, so the LFE's bits must have been
    // taken off the budget before this.
    const int coreBitrate = static_cast<int>(static_cast<double>(fs) * budget / 1024.0);
    if (sbrencCheckParams(fs, n, coreBitrate, rows) != 0) return aacencStatusSbrSetup;
    const int status = sbrencReset(sbr, rows);
    if (status != 0) return status;
    int kx = sbr->freqTables[0].kx;
    // All channels share one core bandwidth, so the lower of the two crossovers decides.
    if (n > 2 && sbr->freqTables[1].kx < kx) kx = sbr->freqTables[1].kx;
    // Computes kx * fs / 64 in hertz, doubled first so that the halving rounds: kx 21 at 22050 Hz
    // gives 14470, then 7235.
    const int crossover = ((kx * 2 * fs) / 64 + 1) / 2;
    w = static_cast<float>(crossover);
    h = w;
  } else {
    float power = 0.0f;
    nrxsPow34_32f(&r, &power, 1);
    w = (r < 40000.0f ? 4.3f : 5.0f) * power;
    // The half bandwidth is taken before the cap, so a w of 24000 gives limits of 20000 and 12000,
    // not 20000 and 10000.
    h = w / 2.0f;
    if (w > 20000.0f) w = 20000.0f;
    if (h > 20000.0f) h = 20000.0f;
  }
  const float rate = static_cast<float>(fs);
  const auto lineOf = [rate](float hz, float n, int limit) {
    const int line = static_cast<int>(n * hz / rate);
    return line < limit ? line : limit;
  };
  const int longLine = lineOf(w, 2048.0f, 1024);
  const int shortLine = lineOf(w, 256.0f, 128);
  const int halfLongLine = lineOf(h, 2048.0f, 1024);
  const int halfShortLine = lineOf(h, 256.0f, 128);

  const SfbTableRecord& t = sfb_tables[state->sampleFrequencyIndex];
  const int longSfb = firstBandAtOrAbove(t.longOffsets, t.longCount, longLine);
  const int shortSfb = firstBandAbove(t.shortOffsets, t.shortCount, shortLine);
  const int halfLongSfb = firstBandAtOrAbove(t.longOffsets, t.longCount, halfLongLine);
  const int halfShortSfb = firstBandAbove(t.shortOffsets, t.shortCount, halfShortLine);

  int lowLongLine = longLine;
  int lowShortLine = shortLine;
  int lowLongSfb = longSfb;
  int lowShortSfb = shortSfb;
  if (w > 600.0f) {
    lowLongLine = 1228800 / fs;
    lowShortLine = 153600 / fs;
    lowLongSfb = firstBandAbove(t.longOffsets, t.longCount, lowLongLine);
    lowShortSfb = firstBandAbove(t.shortOffsets, t.shortCount, lowShortLine);
  }
  for (int seq = 0; seq < 4; ++seq) {
    const bool isShort = seq == AACENC_EIGHT_SHORT;
    const int32_t* offsets = isShort ? t.shortOffsets : t.longOffsets;
    // Line limits taken from the short offsets cover all eight windows, so a per-window offset of
    // 112 is stored as 896. bandwidthLine and lowBandLine stay per window.
    const int scale = isShort ? 8 : 1;
    state->maxSfb[seq] = isShort ? shortSfb : longSfb;
    state->maxSfbLine[seq] = offsets[state->maxSfb[seq]] * scale;
    state->bandwidthLine[seq] = isShort ? shortLine : longLine;
    state->lowBandMaxSfb[seq] = isShort ? lowShortSfb : lowLongSfb;
    state->lowBandMaxSfbLine[seq] = offsets[state->lowBandMaxSfb[seq]] * scale;
    state->lowBandLine[seq] = isShort ? lowShortLine : lowLongLine;
    state->halfBandMaxSfb[seq] = isShort ? halfShortSfb : halfLongSfb;
  }

  // Each of the eight short windows gets an eighth of the share. A budget of 2965 over two
  // channels gives about 950 for long windows and 119 for short ones; below 140 bits per channel
  // the share is negative and minSnr returns 0.631 for every coded band.
  const float a = (static_cast<float>(budget) / static_cast<float>(m) - 140.0f) * 0.708f;
  minSnr(&psy_partition_tables_long[state->sampleFrequencyIndex], t.longOffsets, t.longCount, longSfb, a,
         state->minSnrLong);
  minSnr(&psy_partition_tables_short[state->sampleFrequencyIndex], t.shortOffsets, t.shortCount, shortSfb,
         a * 0.125f, state->minSnrShort);

  // The threshold falls with the square root of the rate per channel: at 64000 bit/s it is about
  // 10.
  state->psyCom.attackRatio = static_cast<float>(2530.0 / sqrt(static_cast<double>(r)));

  // Each element takes its part of what is still left, so rounding losses pass to later elements
  // and the parts add up to the budget. With 1003 bits over an SCE and two pairs they are 200, 401
  // and 402.
  int remaining = budget;
  int left = m;
  bool hasPair = false;
  for (int i = 0; i < n;) {
    aacencElementRecord* e = &state->elementMap[i];
    PsyChannelRecord* ch =
        reinterpret_cast<PsyChannelRecord*>(reinterpret_cast<uint8_t*>(state->psyChannels) + kPsyChannelStride * i);
    e->bitsUsed = 0;
    const float peMin = static_cast<float>(longLine) * 2.61f;
    const float peMax = static_cast<float>(longLine) * 3.19f;
    if (e->elementType == aacencElementCpe) {
      const int given = 2 * remaining / left;
      e->bitBudget = given;
      remaining -= given;
      left -= 2;
      // A pair is judged as one element: its limits are doubled and kept in the first channel's
      // record only.
      ch->peMin = 2.0f * peMin;
      ch->peMax = 2.0f * peMax;
      hasPair = true;
      i += 2;
      continue;
    }
    if (e->elementType == aacencElementLfe) {
      e->bitBudget = lfeBits;
    } else {
      const int given = remaining / left;
      e->bitBudget = given;
      remaining -= given;
      left -= 1;
    }
    ch->peMin = peMin;
    ch->peMax = peMax;
    i += 1;
  }
  // A stereo mode outside 1 to 3 is replaced by 3, but only if the layout contains a pair;
  // otherwise the caller's value stays.
  if (hasPair && (state->stereoMode < 1 || state->stereoMode > 3)) state->stereoMode = 3;

  // The psychoacoustic model has its own copy of the band limits, which must change along with the
  // arrays in the state.
  state->psyCom.numLongSfb = longSfb;
  state->psyCom.numShortSfb = shortSfb;
  state->psyCom.longBandwidthLine = longLine;
  state->psyCom.shortBandwidthLine = shortLine;
  return aacencStatusOk;
}

// Called first with a null state to learn the size, then with a block of at least that size and
// the same parameters. The size is written in both passes, and stays 0 if a check fails before the
// sum is complete.
int aacencInit(aacencState* state, int sampleRate, int channels, int bitrate, int objectType, int auxObjectType,
               int stereoMode, int nsMode, int* pSize) {
  *pSize = 0;
  if (channels < 1) return aacencStatusBadParam;
  int sfIndex = -1;
  for (int i = 0; i < kRateCount; ++i) {
    // Only an exact match with a table's rate is accepted; the index found also selects the
    // psychoacoustic partition tables.
    if (sfb_tables[i].sampleRate == sampleRate) sfIndex = i;
  }
  if (sfIndex < 0) return aacencStatusBadParam;
  const bool sbr = sbrOn(auxObjectType);

  int huffman = 0;
  int filterbank = 0;
  int psy = 0;
  int perChannel = 0;
  int status = BuildHuffmanTables(nullptr, &huffman);
  if (status != aacencStatusOk) return status;
  status = InitFilterbank(nullptr, nullptr, 3, objectType, &filterbank);
  if (status != aacencStatusOk) return status;
  status = InitPsychoacousticCom(nullptr, nullptr, sfIndex, nsMode, &psy);
  if (status != aacencStatusOk) return status;
  status = aacencSetNumChannel(channels, nullptr, nullptr, objectType, auxObjectType, &perChannel);
  if (status != aacencStatusOk) return status;
  // LTP: the order-12 real FFT's context, work and initialisation buffers.
  LtpFftSizes fft;
  if (objectType == kObjectTypeLtp && !ltpFftSizes(&fft)) return aacencStatusPrimitiveFailed;
  int32_t sbrQmf = 0;
  int32_t sbrHuffman = 0;
  int64_t sbrBytes = 0;
  if (sbr) {
    status = ownAnalysisFilterInitAlloc_SBREnc_RToC_32f32fc(nullptr, &sbrQmf);
    if (status != aacencStatusOk) return status;
    if (ownInitSBREncHuffTabs(nullptr, &sbrHuffman) != 0) return aacencStatusPrimitiveFailed;
    sbrBytes = align64(sizeof(SbrEncState)) + align64(sbrQmf) + sbrHuffman;
  }
  // This sum must cover each step that p takes below. A new part needs its size here, its place in
  // that walk and, if it holds addresses, its handling in aacencUpdateMemMap.
  const int64_t total = static_cast<int64_t>(sizeof(aacencState)) + sbrBytes + huffman + filterbank + psy +
                        perChannel + fft.context + fft.work + fft.init;
  status = storeSize(pSize, total);
  if (status != aacencStatusOk || state == nullptr) return status;

  // Clears the state record alone; the SBR record and the channel area are cleared where they are
  // laid out.
  zeroBytes(reinterpret_cast<uint8_t*>(state), static_cast<int64_t>(sizeof(aacencState)));
  state->sampleRate = sampleRate;
  state->stereoMode = stereoMode;
  state->objectType = objectType;
  state->auxObjectType = auxObjectType;
  state->sampleFrequencyIndex = sfIndex;
  state->framesEncoded = 0;
  state->historyIndex[0] = 0;
  state->historyIndex[1] = 1;
  state->historyIndex[2] = 2;

  const SfbTableRecord& t = sfb_tables[sfIndex];
  // Lays the short band widths end to end for eight windows, so band b of window w starts at entry
  // w * shortCount + b. Short offsets 0, 4, 8 would become 0, 4, 8, 12, 16 and so on up to 64.
  int at = 0;
  state->shortOffsets8[0] = 0;
  for (int w = 0; w < 8; ++w) {
    for (int b = 0; b < t.shortCount; ++b) {
      state->shortOffsets8[at + 1] = state->shortOffsets8[at] + t.shortOffsets[b + 1] - t.shortOffsets[b];
      ++at;
    }
  }
  for (int seq = 0; seq < 4; ++seq) {
    // The short entry points into the state itself, the others at the constant tables outside the
    // block. That is why aacencUpdateMemMap shifts only the short one.
    state->sfbOffsets[seq] = seq == AACENC_EIGHT_SHORT ? state->shortOffsets8 : t.longOffsets;
  }

  uint8_t* p = reinterpret_cast<uint8_t*>(state) + sizeof(aacencState);
  if (sbr) {
    SbrEncState* sbrState = reinterpret_cast<SbrEncState*>(p);
    zeroBytes(p, align64(sizeof(SbrEncState)));
    // Has to be stored before aacencSetNumChannel runs, which hangs the SBR channel areas on this
    // record.
    state->sbrState = sbrState;
    p += align64(sizeof(SbrEncState));
    status = buildSbrContexts(state, sbrState, reinterpret_cast<SbrQmfAnalysis*>(p), p + align64(sbrQmf));
    if (status != aacencStatusOk) return status;
    p += align64(sbrQmf) + sbrHuffman;
  }
  // Moves p on to the first byte behind the filterbank, where the psychoacoustic memory starts.
  status = buildHuffmanAndFilterbank(state, p, &p);
  if (status != aacencStatusOk) return status;
  status = InitPsychoacousticCom(&state->psyCom, p, sfIndex, nsMode, &psy);
  if (status != aacencStatusOk) return status;
  p += psy;
  state->psyCom.filterbank = &state->filterbank;

  status = aacencSetNumChannel(channels, state, p, objectType, auxObjectType, &perChannel);
  if (status != aacencStatusOk) return status;
  p += perChannel;
  status = aacencSetBitrate(bitrate, state);
  if (status != aacencStatusOk) return status;
  // The LTP FFT comes last in the block, after the whole channel area.
  if (objectType == kObjectTypeLtp) return buildLtpFft(state, p);
  return aacencStatusOk;
}

// To be called once the block's bytes already lie at their new address, with state pointing there
// and displacement being the new address minus the old one.
void aacencUpdateMemMap(aacencState* state, intptr_t displacement) {
  const auto move = [displacement](auto*& pointer) {
    if (pointer != nullptr) {
      // Null stays null, so parts that were not set up are skipped. Unsigned arithmetic wraps, so
      // a move to a lower address works as well.
      pointer = reinterpret_cast<std::remove_reference_t<decltype(pointer)>>(reinterpret_cast<uintptr_t>(pointer) +
                                                                           static_cast<uintptr_t>(displacement));
    }
  };
  for (nrxsVLCEncodeContext_32s*& c : state->huffman) move(c);
  const int n = state->channels;
  move(state->elementMap);
  move(state->crcSaveTable);
  // The array's own address has to be shifted before its entries, because the entries are read and
  // written through it. The same order holds for the other pointer arrays and for the SBR records.
  move(state->inputBuffers);
  if (state->inputBuffers != nullptr) {
    for (int i = 0; i < n; ++i) move(state->inputBuffers[i]);
  }
  move(state->timeBuffers);
  if (state->timeBuffers != nullptr) {
    for (int i = 0; i < 3 * n; ++i) move(state->timeBuffers[i]);
  }
  move(state->ltpHistory);
  move(state->ltpPrediction);
  if (state->ltpHistory != nullptr) {
    for (int i = 0; i < n; ++i) move(state->ltpHistory[i]);
  }
  if (state->ltpPrediction != nullptr) {
    for (int i = 0; i < n; ++i) move(state->ltpPrediction[i]);
  }
  move(state->ltpFftSpec);
  move(state->ltpFftWork);
  move(state->psyChannels);
  move(state->psyCom.fftLong);
  move(state->psyCom.fftShort);
  move(state->psyCom.fftWork);
  for (void*& c : state->sbrHuffman) move(c);
  move(state->sbrState);
  move(state->sbrAnalysis);
  if (state->sbrAnalysis != nullptr) {
    SbrQmfAnalysis* qmf = static_cast<SbrQmfAnalysis*>(state->sbrAnalysis);
    move(qmf->workBuffer);
    move(qmf->specMem);
    move(qmf->spec);
  }

  // The codec's own records also point into the block.
  move(state->sfbOffsets[AACENC_EIGHT_SHORT]);
  move(state->psyCom.filterbank);
  for (const float** element : state->psyCom.input) {
    for (int k = 0; k < 3; ++k) move(element[k]);
  }
  SbrEncState* sbrState = static_cast<SbrEncState*>(state->sbrState);
  if (sbrState != nullptr) {
    // These are the same contexts as in state->sbrHuffman, stored a second time, so both copies
    // need shifting.
    for (nrxsVLCEncodeContext_32s*& c : sbrState->huffCtx) move(c);
    move(sbrState->headerRecs);
    move(sbrState->freqTables);
    move(sbrState->channels);
    move(sbrState->lfeBuffer);
  }

  // The primitives' contexts hold addresses inside themselves that only
  // they know: each is built again where it now lies, by the calls and with
  // the parameters of the set-up, in the memory the set-up gave it
  // (initialisation buffers included). Everything else of the state is
  // left as it is. These calls succeeded on the same parameters at set-up.
  uint8_t* psyMemory = nullptr;
  // The first Huffman context marks the start of the run, and the end reported after the
  // filterbank is where aacencInit placed the psychoacoustic memory. Just the FFTs are rebuilt
  // there, so the band limits and attack ratio in psyCom survive.
  if (state->huffman[0] != nullptr &&
      buildHuffmanAndFilterbank(state, reinterpret_cast<uint8_t*>(state->huffman[0]), &psyMemory) ==
          aacencStatusOk) {
    InitPsychoacousticFfts(&state->psyCom, psyMemory);
  }
  LtpFftSizes fft;
  if (state->ltpFftWork != nullptr && ltpFftSizes(&fft)) buildLtpFft(state, state->ltpFftWork - fft.context);
  if (sbrState != nullptr && state->sbrAnalysis != nullptr && state->sbrHuffman[0] != nullptr) {
    buildSbrContexts(state, sbrState, static_cast<SbrQmfAnalysis*>(state->sbrAnalysis),
                     static_cast<uint8_t*>(state->sbrHuffman[0]));
  }
}

// Releases only the filter memory of each channel; the block itself remains the caller's. A null
// state or one without channel records counts as success. The pointers are not cleared, so it must
// run just once for an initialised state.
int aacencClose(aacencState* state) {
  if (state == nullptr || state->channels < 1 || state->psyChannels == nullptr) return aacencStatusOk;
  for (int i = 0; i < state->channels; ++i) {
    PsyChannelRecord* ch =
        reinterpret_cast<PsyChannelRecord*>(reinterpret_cast<uint8_t*>(state->psyChannels) + kPsyChannelStride * i);
    // This memory is allocated apart from the block, which is why aacencUpdateMemMap leaves its
    // address alone. A copied block shares it with the original, and only one of the two may be
    // closed.
    if (ch->filterMemory != nullptr) nrxFree(ch->filterMemory);
  }
  return aacencStatusOk;
}

int aacencFillProgramConfigElement(ProgramConfig* pce, int elementInstanceTag, const aacencState* state) {
  return fill_program_config_element(pce, elementInstanceTag, state) == 0 ? aacencStatusOk : aacencStatusBadParam;
}

int aacencGetCrcSaveTable(aacencCrcSaveRecord** pTable, aacencState* state) {
  // The table handed out lies inside the encoder's block, so its address has to be fetched again
  // after the block moves.
  if (pTable == nullptr || state == nullptr) return aacencStatusNullPointer;
  *pTable = state->crcSaveTable;
  return aacencStatusOk;
}

int aacencGetSampleFrequencyIndex(int* pIndex, const aacencState* state) {
  if (pIndex == nullptr || state == nullptr) return aacencStatusNullPointer;
  *pIndex = state->sampleFrequencyIndex;
  return aacencStatusOk;
}

int aacencGetNumEncodedFrames(int* pCount, const aacencState* state) {
  if (pCount == nullptr || state == nullptr) return aacencStatusNullPointer;
  *pCount = state->framesEncoded;
  return aacencStatusOk;
}

int aacencGetDuration(float* pSeconds, const aacencState* state) {
  // A frame counts as 1024 samples at the state's sample rate: 441 frames at 44100 Hz are 10.24
  // seconds.
  if (pSeconds == nullptr || state == nullptr) return aacencStatusNullPointer;
  *pSeconds = static_cast<float>(state->framesEncoded) * 1024.0f / static_cast<float>(state->sampleRate);
  return aacencStatusOk;
}

}  // extern "C"
