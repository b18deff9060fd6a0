/*
 * Writes the single channel and channel pair elements of an AAC raw data block, or counts their
 * side bits when write is 0, in which case neither the buffer nor the CRC records are touched. An
 * element writes its tag and shared window data, then each channel's stream: gain, window
 * information, sections, scale factors and spectrum. The section pass stores its result in the
 * channel record, and the spectral pass reads it from there, so their order is fixed. The element
 * functions' return values leave out sections, scale factors and spectrum; the bit position gives
 * the full length.
 */
#include "codec/aacenc/channel_elements.h"

#include "codec/aacenc/huffman.h"
#include "codec/aacenc/huffman_keys.h"

namespace {

// The ADTS CRC covers at most this many bits of an element, and of a pair's second channel stream.
constexpr int kSceRegionBits = 192;
constexpr int kSecondStreamRegionBits = 128;

inline void put(BitBuffer* bb, int32_t value, int n) { bs_write(bb, static_cast<uint32_t>(value), n); }

inline bool isShort(const IcsRecord* ics) { return ics->windowSequence == AACENC_EIGHT_SHORT; }

// Band arrays are packed with maxSfb entries per group, so this is also the length in use.
inline int bandCount(const IcsRecord* ics) { return ics->numWindowGroups * ics->maxSfb; }

// The scale factor of the first band that carries one (codebook not 0),
// or -1 when none does.
int firstScaleFactor(const IcsRecord* ics) {
  for (int i = 0; i < bandCount(ics); ++i) {
    if (ics->bandCodebook[i] != 0) return ics->scaleFactor[i];
  }
  return -1;
}

// Bands with these books are passed over entirely: they write no code and do not become the
// reference for the next difference.
inline bool carriesScaleFactor(int book) { return book != 0 && book != 14 && book != 15; }

// Must run before the region's first bit is written, since it records the current position.
void beginRegion(const BitBuffer* bb, aacencCrcSaveRecord* r) {
  r->startWord = bb->current;
  r->startFree = bb->free;
}

// A short region is filled up with zeros for the CRC: 150 bits written in a room of 192 give 150
// protected and 42 zero bits.
void endRegion(aacencCrcSaveRecord* r, int bits, int room) {
  r->protectedBits = bits < room ? bits : room;
  r->zeroBits = room - r->protectedBits;
}

}  // namespace

extern "C" {

int enc_ltp_data(IcsRecord* ics, BitBuffer* bb, int write) {
  const int used = ics->maxSfb < 40 ? ics->maxSfb : 40;
  if (write) {
    put(bb, ics->ltpLag, 11);
    put(bb, ics->ltpCoef, 3);
    for (int b = 0; b < used; ++b) put(bb, ics->ltpLongUsed[b], 1);
  }
  // 11 bits of lag, 3 of coefficient and one flag per band up to 40, so maxSfb 49 gives 54.
  return 14 + used;
}

int enc_ics_info(IcsRecord* ics, BitBuffer* bb, int write) {
  if (write) {
    put(bb, ics->icsReservedBit, 1);
    put(bb, ics->windowSequence, 2);
    put(bb, ics->windowShape, 1);
  }
  if (isShort(ics)) {
    if (write) {
      put(bb, ics->maxSfb, 4);
      for (int i = 0; i < 7; ++i) put(bb, ics->scaleFactorGrouping[i], 1);
    }
    // 4 common bits, 4 for maxSfb and 7 grouping flags.
    return 15;
  }
  if (write) {
    put(bb, ics->maxSfb, 6);
    put(bb, ics->predictorDataPresent, 1);
  }
  // 11 is the 4 common bits, 6 for maxSfb and the predictor flag; the prediction flag and data
  // follow only for object type 4.
  if (ics->predictorDataPresent == 0 || ics->objectType != 4) return 11;
  if (write) put(bb, ics->ltpDataPresent, 1);
  int bits = 12;
  if (ics->ltpDataPresent != 0) bits += enc_ltp_data(ics, bb, write);
  return bits;
}

void enc_section_data(IcsRecord* ics, BitBuffer* bb) {
  const int lenBits = isShort(ics) ? 3 : 5;
  // The all-ones length means that more follows, so a length equal to it needs a closing 0: with 5
  // bits, 31 is written as 31, 0 and 35 as 31, 4.
  const int escape = (1 << lenBits) - 1;
  int s = 0;
  for (int g = 0; g < ics->numWindowGroups; ++g) {
    const int16_t* books = ics->bandCodebook + g * ics->maxSfb;
    int count = 0;
    int b = 0;
    while (b < ics->maxSfb) {
      // Runs are as long as possible but end with the group, since each group's sections must add
      // up to maxSfb.
      int e = b + 1;
      while (e < ics->maxSfb && books[e] == books[b]) ++e;
      ics->sectionCodebook[s + count] = books[b];
      ics->sectionLength[s + count] = e - b;
      ++count;
      b = e;
    }
    ics->numSections[g] = count;
    for (int k = 0; k < count; ++k) {
      put(bb, ics->sectionCodebook[s + k], 4);
      int length = ics->sectionLength[s + k];
      while (length >= escape) {
        put(bb, escape, lenBits);
        length -= escape;
      }
      put(bb, length, lenBits);
    }
    s += count;
  }
}

int enc_scale_factor_data(IcsRecord* ics, BitBuffer* bb, int write) {
  const int n = bandCount(ics);
  if (write) {
    int previous = ics->globalGain;
    for (int i = 0; i < n; ++i) {
      if (!carriesScaleFactor(ics->bandCodebook[i])) continue;
      // The table is indexed by the difference plus 60, so a step down may be at most 60. Factors
      // 100, 103, 98 after a gain of 100 use entries 60, 63 and 55.
      const int d = ics->scaleFactor[i] - previous + 60;
      bs_write(bb, sf_huff_codebook[d][1], static_cast<int>(sf_huff_codebook[d][0]));
      previous = ics->scaleFactor[i];
    }
    return 0;
  }
  // Counting starts from the first factor itself, matching the gain that
  // enc_individual_channel_stream sets before writing; the first band still costs the code for
  // difference 0.
  const int first = firstScaleFactor(ics);
  int previous = first < 0 ? 0 : first;
  int bits = 0;
  for (int i = 0; i < n; ++i) {
    if (!carriesScaleFactor(ics->bandCodebook[i])) continue;
    bits += static_cast<int>(sf_huff_codebook[ics->scaleFactor[i] - previous + 60][0]);
    previous = ics->scaleFactor[i];
  }
  return bits;
}

void enc_spectral_data(IcsRecord* ics, BitBuffer* bb) {
  alignas(32) int16_t keys[512];
  uint8_t* p = nullptr;
  int offset = 0;
  // The primitives write straight to memory, so the pending bits are merged first. Until
  // bs_vlc_resume the position lives in p and offset, and bb must not be written to.
  bs_vlc_position(bb, &p, &offset);
  const int16_t* x = ics->quantSpectrum;
  int s = 0;
  for (int g = 0; g < ics->numWindowGroups; ++g) {
    // Offsets run on across groups: a group's end is the next group's first entry, so the last
    // group needs one entry more.
    const int32_t* offsets = ics->bandOffsets + g * ics->maxSfb;
    int band = 0;
    for (int k = 0; k < ics->numSections[g]; ++k, ++s) {
      const int book = ics->sectionCodebook[s];
      const int start = offsets[band];
      // Advanced before the book is examined, so that a section without codes still moves the
      // start of the next one.
      band += ics->sectionLength[s];
      const int end = offsets[band];
      const int kind = vlcEncTypes[book];
      const int sh = vlcEncShifts[book];
      const int o = vlcEncOffsets[book];
      const nrxsVLCEncodeContext_32s* ctx = ics->vlcContexts[book];
      if (kind == AACENC_VLC_ESCAPE) {
        nrxsVLCEncodeEscBlock_AAC_16s1u(x + start, end - start, &p, &offset, ctx);
        continue;
      }
      if (kind == AACENC_VLC_NONE) continue;
      // One block per section; a long section is cut into blocks of 512 keys.
      const int step = kind == AACENC_VLC_QUAD ? 4 : 2;
      const int tuples = (end - start + step - 1) / step;
      for (int t = 0; t < tuples; t += 512) {
        // Limited to the room in keys.
        const int count = tuples - t < 512 ? tuples - t : 512;
        const int n = aacenc_keys::packKeys(x + start + t * step, count, kind, sh, o, keys);
        nrxsVLCEncodeBlock_16s1u(keys, n, &p, &offset, ctx);
      }
    }
  }
  bs_vlc_resume(bb, p, offset);
}

int enc_individual_channel_stream(IcsRecord* ics, int commonWindow, int scaleFlag, BitBuffer* bb, int write) {
  if (write) {
    const int first = firstScaleFactor(ics);
    // Makes the first scale factor difference 0. A channel with no coded band keeps its previous
    // gain.
    if (first >= 0) ics->globalGain = first;
    put(bb, ics->globalGain, 8);
  }
  int bits = 8;
  if (!commonWindow && !scaleFlag) bits += enc_ics_info(ics, bb, write);
  // The three flags for pulse data, temporal noise shaping and gain control, written as 0 below.
  if (!scaleFlag) bits += 3;
  if (write) {
    enc_section_data(ics, bb);
    enc_scale_factor_data(ics, bb, 1);
    if (!scaleFlag) put(bb, 0, 3);
    enc_spectral_data(ics, bb);
    bs_flush(bb);
  }
  return bits;
}

int enc_single_channel_element(SceRecord* sce, int elementInstanceTag, BitBuffer* bb, int write,
                               aacencCrcSaveRecord* crc) {
  if (!write) return 4 + enc_individual_channel_stream(&sce->ics, 0, 0, bb, 0);
  const int start = bs_bit_position(bb);
  beginRegion(bb, crc);
  put(bb, elementInstanceTag, 4);
  const int bits = 4 + enc_individual_channel_stream(&sce->ics, 0, 0, bb, 1);
  endRegion(crc, bs_bit_position(bb) - start, kSceRegionBits);
  bs_flush(bb);
  return bits;
}

int enc_channel_pair_element(CpeRecord* cpe, int elementInstanceTag, BitBuffer* bb, int write,
                             aacencCrcSaveRecord* crc) {
  // Needs two CRC records. With a common long window and no prediction, the count is 5 + 11 + 2 +
  // 11 + 11 = 40 bits.
  IcsRecord* first = cpe->first;
  IcsRecord* second = cpe->second;
  const int start = write ? bs_bit_position(bb) : 0;
  if (write) {
    beginRegion(bb, &crc[0]);
    put(bb, elementInstanceTag, 4);
    put(bb, cpe->commonWindow, 1);
  }
  int bits = 5;
  if (cpe->commonWindow) {
    bits += enc_ics_info(first, bb, write);
    // The shared window information carries only the first channel's prediction data, so the
    // second channel's follows under the same conditions that enc_ics_info applies.
    if (first->objectType == 4 && !isShort(first) && first->predictorDataPresent != 0) {
      if (write) put(bb, second->ltpDataPresent, 1);
      bits += 1;
      if (second->ltpDataPresent != 0) bits += enc_ltp_data(second, bb, write);
    }
    if (write) put(bb, cpe->msMaskPresent, 2);
    bits += 2;
    if (cpe->msMaskPresent == 1 && write) {
      const int n = bandCount(first);
      for (int i = 0; i < n; ++i) put(bb, cpe->msUsed[i], 1);
      bits += n;
    }
  }
  bits += enc_individual_channel_stream(first, cpe->commonWindow, 0, bb, write);
  const int secondStart = write ? bs_bit_position(bb) : 0;
  if (write) beginRegion(bb, &crc[1]);
  bits += enc_individual_channel_stream(second, cpe->commonWindow, 0, bb, write);
  if (write) {
    const int end = bs_bit_position(bb);
    // The first region is closed only after both streams, as its 192 bits may reach into the
    // second one.
    endRegion(&crc[0], end - start, kSceRegionBits);
    endRegion(&crc[1], end - secondStart, kSecondStreamRegionBits);
    bs_flush(bb);
  }
  return bits;
}

}  // extern "C"
