/*
 * Writes the SBR data of one element into a scratch buffer, and separately wraps finished payload
 * bytes in a fill element. enc_fill_element works on state->currentElement: it puts the extension
 * type, an optional header, then a single or pair element, and pads to a byte. All of this passes
 * through Out, which keeps counting after it has stopped writing, so the size of an oversized
 * payload is still known. The tables and Huffman contexts in the state must have been prepared
 * first.
 */
#include "codec/aacenc/sbr_payload.h"

#include <limits.h>

#include <nrx.h>

#include "codec/aacenc/sbr/sbr_setup.h"

namespace {

constexpr int kExtSbrData = 13;
constexpr int kIdFil = 6;
constexpr int kNoLimit = INT_MAX;

// Writes fields and codes while they end within the limit and counts every
// bit, written or not; after the first field that does not fit nothing
// more is written.
struct Out {
  BitBuffer* bb;
  int64_t bits;  // from the buffer's start
  int64_t limit;
  bool stopped;

  // The count starts at the buffer's present position and limit is measured from the buffer's
  // start, so anything already in the buffer uses up part of the limit.
  Out(BitBuffer* b, int64_t lim) : bb(b), bits(bs_bit_position(b)), limit(lim), stopped(false) {}

  void put(uint32_t value, int n) {
    if (!stopped && bits + n <= limit) {
      bs_write(bb, value, n);
    } else {
      // Stopping is final. Otherwise a short field could still fit after a longer one was left
      // out, and the bits would no longer line up.
      stopped = true;
    }
    bits += n;
  }
};

// Gives 0 for 1, 1 for 2, 2 for 3 and 4, and 3 for 5; anything below 1 also gives 0.
int ceilLog2(int n) {
  int p = 0;
  while ((1 << p) < n) ++p;
  return p;
}

// The fixed part is 16 bits. The first extra group adds 5 and the second 6, so a header with only
// headerExtra1 set takes 21. Each group must appear exactly when its flag was written as 1, since
// the decoder parses by those flags.
void putHeader(Out& o, const SbrHeaderRec& h) {
  o.put(1, 1);  // bs_amp_res: 3.0 dB; 1.5 dB only in FIXFIX frames of one envelope
  o.put(static_cast<uint32_t>(h.startFreq), 4);
  o.put(static_cast<uint32_t>(h.stopFreq), 4);
  o.put(static_cast<uint32_t>(h.xoverBand), 3);
  o.put(0, 2);
  o.put(static_cast<uint32_t>(h.headerExtra1), 1);
  o.put(static_cast<uint32_t>(h.headerExtra2), 1);
  if (h.headerExtra1 != 0) {
    o.put(static_cast<uint32_t>(h.freqScale), 2);
    o.put(static_cast<uint32_t>(h.alterScale), 1);
    o.put(static_cast<uint32_t>(h.noiseBands), 2);
  }
  if (h.headerExtra2 != 0) {
    o.put(static_cast<uint32_t>(h.limiterBands), 2);
    o.put(static_cast<uint32_t>(h.limiterGains), 2);
    o.put(static_cast<uint32_t>(h.interpolFreq), 1);
    o.put(static_cast<uint32_t>(h.smoothingMode), 1);
  }
}

// Relative borders are even distances from 2 to 8 slots, sent as 0 to 3: a distance of 6 becomes
// 2.
void putRelative(Out& o, const int32_t* rel, int32_t n) {
  for (int32_t i = 0; i < n; ++i) o.put(static_cast<uint32_t>((rel[i] - 2) / 2), 2);
}

void putFlags(Out& o, const int32_t* flags, int32_t n) {
  for (int32_t i = 0; i < n; ++i) o.put(static_cast<uint32_t>(flags[i]), 1);
}

void putGrid(Out& o, const SbrFrameGrid& g) {
  o.put(static_cast<uint32_t>(g.frameClass), 2);
  switch (g.frameClass) {
    case sbrFixFix:
      // The envelope count is a power of two and travels as its exponent, so 4 envelopes are sent
      // as 2. One resolution flag then covers the whole frame.
      o.put(static_cast<uint32_t>(ceilLog2(g.numEnv)), 2);
      o.put(static_cast<uint32_t>(g.freqRes[0]), 1);
      break;
    case sbrFixVar:
    case sbrVarFix:
      // A border at the trailing end is counted from slot 16, so 18 is sent as 2, while a leading
      // border is sent as it stands.
      o.put(static_cast<uint32_t>(g.frameClass == sbrFixVar ? g.absBord - 16 : g.absBord), 2);
      o.put(static_cast<uint32_t>(g.numRel), 2);
      putRelative(o, g.relBord, g.numRel);
      // There are numRel + 1 envelopes and the pointer can also be zero, which makes numRel + 2
      // possible values. With numRel = 1 that is 3 values in 2 bits, followed by two resolution
      // flags. The flags go out in stored order, so freqResVec must already be in bitstream order.
      o.put(static_cast<uint32_t>(g.pointer), ceilLog2(g.numRel + 2));
      putFlags(o, g.freqResVec, g.numRel + 1);
      break;
    default:
      o.put(static_cast<uint32_t>(g.absBord0), 2);
      o.put(static_cast<uint32_t>(g.absBord1 - 16), 2);
      o.put(static_cast<uint32_t>(g.numRel0), 2);
      o.put(static_cast<uint32_t>(g.numRel1), 2);
      putRelative(o, g.relBord0, g.numRel0);
      putRelative(o, g.relBord1, g.numRel1);
      o.put(static_cast<uint32_t>(g.pointer), ceilLog2(g.numRel0 + g.numRel1 + 2));
      putFlags(o, g.freqResVecVV, g.numRel0 + g.numRel1 + 1);
      break;
  }
}

// Every direction flag precedes the coded values, because the decoder needs it to tell whether a
// block opens with a start value and which code book applies.
void putDtdf(Out& o, const SbrChannelState& ch) {
  for (int32_t e = 0; e < ch.grid.numEnv; ++e) o.put(static_cast<uint32_t>(ch.envDir[e]), 1);
  for (int32_t e = 0; e < ch.grid.numNoiseEnv; ++e) o.put(static_cast<uint32_t>(ch.noiseDir[e]), 1);
}

void putInvf(Out& o, const SbrChannelState& ch, int32_t nNoise) {
  for (int32_t b = 0; b < nNoise; ++b) o.put(static_cast<uint32_t>(ch.invfMode[b]), 2);
}

// The codes of n values, one at a time from one merge of the accumulator
// to one reload.
void putCodes(Out& o, const int16_t* values, int32_t n, int16_t lav, const nrxsVLCEncodeContext_32s* ctx) {
  if (n <= 0) return;
  uint8_t* p = nullptr;
  int offset = 0;
  // Remembered before the loop, because the limit may be hit halfway. The codes written up to then
  // must still be handed back through bs_vlc_resume, whereas a buffer that was stopped on entry is
  // not touched at all.
  const bool writing = !o.stopped;
  if (writing) bs_vlc_position(o.bb, &p, &offset);
  for (int32_t k = 0; k < n; ++k) {
    // Shifts signed differences to symbols from zero up: with lav 31, a difference of -3 becomes
    // symbol 28.
    const int16_t symbol = static_cast<int16_t>(values[k] + lav);
    const int len = ownVLCCountBits_16s32s(symbol, ctx);
    if (!o.stopped && o.bits + len <= o.limit) {
      nrxsVLCEncodeBlock_16s1u(&symbol, 1, &p, &offset, ctx);
    } else {
      o.stopped = true;
    }
    o.bits += len;
  }
  if (writing) bs_vlc_resume(o.bb, p, offset);
}

// Blocks of values, each a start value and frequency codes or time codes.
void putBlocks(Out& o, const int16_t* data, const int32_t* dirs, int32_t blocks, const int32_t* sizes,
               int32_t startBits, int16_t lav, const nrxsVLCEncodeContext_32s* timeCtx,
               const nrxsVLCEncodeContext_32s* freqCtx) {
  for (int32_t e = 0; e < blocks; ++e) {
    const int32_t n = sizes[e];
    if (dirs[e] == 0) {
      // A frequency-coded block opens with its first value in plain bits, and the remaining n - 1
      // are coded differences. A time-coded block has no start value and codes all n.
      if (n > 0) o.put(static_cast<uint32_t>(static_cast<uint16_t>(data[0])), startBits);
      putCodes(o, data + 1, n - 1, lav, freqCtx);
    } else {
      putCodes(o, data, n, lav, timeCtx);
    }
    // Blocks lie back to back without padding, so with sizes 8 and 14 the second block starts at
    // data[8].
    data += n;
  }
}

void putEnvelope(Out& o, const SbrChannelState& ch, const SbrFreqTables& t, nrxsVLCEncodeContext_32s* const* huff) {
  int16_t lav = 0;
  int32_t startBits = 0;
  nrxsVLCEncodeContext_32s* timeCtx = nullptr;
  nrxsVLCEncodeContext_32s* freqCtx = nullptr;
  sbrencSetEnvHuffTabs(ch.ampRes, &lav, &startBits, &timeCtx, &freqCtx, huff, 1);
  int32_t sizes[sbrMaxEnvelopes];
  // An envelope has one value per band of its own resolution, so block lengths can change within a
  // frame.
  for (int32_t e = 0; e < ch.grid.numEnv && e < sbrMaxEnvelopes; ++e) sizes[e] = ch.grid.freqRes[e] == 1 ? t.nHigh : t.nLow;
  putBlocks(o, ch.envData, ch.envDir, ch.grid.numEnv, sizes, startBits, lav, timeCtx, freqCtx);
}

void putNoise(Out& o, const SbrChannelState& ch, const SbrFreqTables& t, nrxsVLCEncodeContext_32s* const* huff) {
  int16_t lav = 0;
  int32_t startBits = 0;
  nrxsVLCEncodeContext_32s* timeCtx = nullptr;
  nrxsVLCEncodeContext_32s* freqCtx = nullptr;
  sbrencSetEnvHuffTabs(ch.ampRes, &lav, &startBits, &timeCtx, &freqCtx, huff, 0);
  // Room for two noise floors, so numNoiseEnv must not exceed 2.
  const int32_t sizes[2] = {t.nNoise, t.nNoise};
  putBlocks(o, ch.noiseData, ch.noiseDir, ch.grid.numNoiseEnv, sizes, startBits, lav, timeCtx, freqCtx);
}

void putHarmonics(Out& o, const SbrChannelState& ch, int32_t nHigh) {
  o.put(static_cast<uint32_t>(ch.addHarmonicFlag), 1);
  if (ch.addHarmonicFlag != 0) putFlags(o, ch.addHarmonic, nHigh);
}

// Goes from the current element to its type, from there to a slot, and from the slot to the
// tables.
const SbrFreqTables& tablesOf(const SbrEncState* s) {
  return s->freqTables[s->slotOfType[s->elementType[s->currentElement]]];
}

void putSingle(Out& o, const SbrEncState* s) {
  const SbrChannelState& ch = s->channels[s->currentElement];
  const SbrFreqTables& t = tablesOf(s);
  o.put(0, 1);  // bs_data_extra
  putGrid(o, ch.grid);
  putDtdf(o, ch);
  putInvf(o, ch, t.nNoise);
  putEnvelope(o, ch, t, s->huffCtx);
  putNoise(o, ch, t, s->huffCtx);
  putHarmonics(o, ch, t.nHigh);
  o.put(0, 1);  // bs_extended_data
}

// Without coupling each channel sends its own grid and values, yet both use the band tables of the
// pair. The parts are interleaved by kind, first channel then second, and a decoder relies on
// exactly this order.
void putPair(Out& o, const SbrEncState* s) {
  const SbrChannelState& a = s->channels[s->currentElement];
  const SbrChannelState& b = s->channels[s->currentElement + 1];
  const SbrFreqTables& t = tablesOf(s);
  o.put(0, 1);  // bs_data_extra
  o.put(0, 1);  // bs_coupling
  putGrid(o, a.grid);
  putGrid(o, b.grid);
  putDtdf(o, a);
  putDtdf(o, b);
  putInvf(o, a, t.nNoise);
  putInvf(o, b, t.nNoise);
  putEnvelope(o, a, t, s->huffCtx);
  putEnvelope(o, b, t, s->huffCtx);
  putNoise(o, a, t, s->huffCtx);
  putNoise(o, b, t, s->huffCtx);
  putHarmonics(o, a, t.nHigh);
  putHarmonics(o, b, t.nHigh);
  o.put(0, 1);  // bs_extended_data
}

}  // namespace

extern "C" {

// Written with no practical limit, so the buffer must have room for the whole header.
int enc_sbr_header(const SbrHeaderRec* header, BitBuffer* bb) {
  Out o(bb, kNoLimit);
  const int64_t from = o.bits;
  putHeader(o, *header);
  return static_cast<int>(o.bits - from);
}

int enc_sbr_grid(const SbrFrameGrid* grid, BitBuffer* bb) {
  Out o(bb, kNoLimit);
  const int64_t from = o.bits;
  putGrid(o, *grid);
  return static_cast<int>(o.bits - from);
}

int enc_sbr_channel_pair_element(const SbrEncState* state, BitBuffer* bb) {
  Out o(bb, kNoLimit);
  const int64_t from = o.bits;
  putPair(o, state);
  return static_cast<int>(o.bits - from);
}

int enc_fill_element(SbrEncState* state, BitBuffer* bb) {
  Out o(bb, 8 * static_cast<int64_t>(sbrPayloadWriteLimitBytes));
  const int64_t from = o.bits;
  const int32_t e = state->currentElement;
  o.put(kExtSbrData, 4);
  // The flag is read from the element's first channel, not from the field of the same name in the
  // header record.
  const int32_t sendHeader = state->channels[e].sendHeader;
  o.put(static_cast<uint32_t>(sendHeader), 1);
  if (sendHeader != 0) putHeader(o, state->headerRecs[state->slotOfType[state->elementType[e]]]);
  if (state->elementType[e] == 1) {
    putPair(o, state);
  } else {
    putSingle(o, state);
  }
  // Padding is worked out from the start of this payload: 13 bits get 3 more, and 16 get none.
  const int fill = static_cast<int>((8 - (o.bits - from) % 8) % 8);
  o.put(0, fill);
  const int64_t bits = o.bits - from;
  // The write limit is one byte above this maximum. In a scratch buffer used from its start, a
  // payload that passes here has therefore been written in full.
  if (bits <= 8 * sbrPayloadMaxBytes) return static_cast<int>(bits);
  // A pair has type 1, so the loop covers both of its channels; a single element covers one.
  for (int32_t c = 0; c <= state->elementType[e]; ++c) {
    state->channels[e + c].envTimeOk = 0;
    state->channels[e + c].noiseTimeOk = 0;
  }
  return 0;
}

int enc_fill_element_write(BitBuffer* bb, const uint8_t* payload, int payloadBits) {
  const int n = payloadBits / 8;
  bs_write(bb, kIdFil, 3);
  if (n <= 14) {
    bs_write(bb, static_cast<uint32_t>(n), 4);
  } else {
    bs_write(bb, 15, 4);
    // A count of 15 announces this second field, and the decoder adds 14 to it. 15 bytes are sent
    // as 15 and 1, and 269 bytes as 15 and 255, the largest value 8 bits hold.
    bs_write(bb, static_cast<uint32_t>(n - 14), 8);
  }
  int i = 0;
  // Whole groups of four go out as one big-endian word, which keeps the byte order; the loop below
  // writes the up to three bytes left.
  for (; i + 4 <= n; i += 4) {
    bs_write(bb, static_cast<uint32_t>(payload[i]) << 24 | static_cast<uint32_t>(payload[i + 1]) << 16 |
                     static_cast<uint32_t>(payload[i + 2]) << 8 | payload[i + 3],
             32);
  }
  for (; i < n; ++i) bs_write(bb, payload[i], 8);
  return 0;
}

}  // extern "C"
