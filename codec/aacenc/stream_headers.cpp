/*
 * Serialises the ADTS and ADIF headers and the program configuration field by field, in the order
 * a decoder reads them. fill_program_config_element builds a configuration from the encoder's
 * element map, and enc_adif_header then writes one or more of them through
 * enc_program_config_element. The writers take the records as they are, so counts, flags and list
 * entries must agree before the call.
 */
#include "codec/aacenc/stream_headers.h"

#include "codec/aacenc/aacenc_core.h"

namespace {

inline void put(BitBuffer* bb, int32_t value, int n) { bs_write(bb, static_cast<uint32_t>(value), n); }

// Each entry takes 5 bits, a flag and a 4-bit tag. Coupling elements use the same layout with a
// different meaning for the flag.
void putElementList(BitBuffer* bb, int count, const int32_t* isCpe, const int32_t* tags) {
  for (int i = 0; i < count; ++i) {
    put(bb, isCpe[i], 1);
    put(bb, tags[i], 4);
  }
}

}  // namespace

extern "C" {

// Nothing is calculated here. frameLength must already be the byte length of the frame with its
// header, and numRawDataBlocks is the number of blocks minus one.
void enc_adts_header(const AdtsFixedHeader* f, const AdtsVariableHeader* v, BitBuffer* bb) {
  Byte_alignment(bb);
  bs_write(bb, 0xFFF, 12);
  put(bb, f->id, 1);
  put(bb, f->layer, 2);
  put(bb, f->protectionAbsent, 1);
  put(bb, f->profile, 2);
  put(bb, f->samplingFrequencyIndex, 4);
  put(bb, f->privateBit, 1);
  put(bb, f->channelConfiguration, 3);
  put(bb, f->originalCopy, 1);
  put(bb, f->home, 1);
  put(bb, v->copyrightIdentificationBit, 1);
  put(bb, v->copyrightIdentificationStart, 1);
  put(bb, v->frameLength, 13);
  put(bb, v->bufferFullness, 11);
  put(bb, v->numRawDataBlocks, 2);
  bs_flush(bb);
}

void enc_program_config_element(const ProgramConfig* p, BitBuffer* bb) {
  put(bb, p->elementInstanceTag, 4);
  put(bb, p->objectType, 2);
  put(bb, p->samplingFrequencyIndex, 4);
  put(bb, p->numFrontChannelElements, 4);
  put(bb, p->numSideChannelElements, 4);
  put(bb, p->numBackChannelElements, 4);
  put(bb, p->numLfeChannelElements, 2);
  put(bb, p->numAssocDataElements, 3);
  put(bb, p->numValidCcElements, 4);
  put(bb, p->monoMixdownPresent, 1);
  // The optional fields follow only when the flag is exactly 1, so the presence flags have to be 0
  // or 1.
  if (p->monoMixdownPresent == 1) put(bb, p->monoMixdownElementNumber, 4);
  put(bb, p->stereoMixdownPresent, 1);
  if (p->stereoMixdownPresent == 1) put(bb, p->stereoMixdownElementNumber, 4);
  put(bb, p->matrixMixdownIdxPresent, 1);
  if (p->matrixMixdownIdxPresent == 1) {
    put(bb, p->matrixMixdownIdx, 2);
    put(bb, p->pseudoSurroundEnable, 1);
  }
  // The lists come after all the counts, since a decoder needs the counts to know how many entries
  // to read.
  putElementList(bb, p->numFrontChannelElements, p->frontElementIsCpe, p->frontElementTagSelect);
  putElementList(bb, p->numSideChannelElements, p->sideElementIsCpe, p->sideElementTagSelect);
  putElementList(bb, p->numBackChannelElements, p->backElementIsCpe, p->backElementTagSelect);
  for (int i = 0; i < p->numLfeChannelElements; ++i) put(bb, p->lfeElementTagSelect[i], 4);
  for (int i = 0; i < p->numAssocDataElements; ++i) put(bb, p->assocDataElementTagSelect[i], 4);
  putElementList(bb, p->numValidCcElements, p->ccElementIsIndSw, p->validCcElementTagSelect);
  // The comment length and text must start on a byte boundary, however many bits the lists took.
  Byte_alignment(bb);
  put(bb, p->commentFieldBytes, 8);
  for (int i = 0; i < p->commentFieldBytes; ++i) put(bb, p->commentFieldData[i], 8);
  bs_flush(bb);
}

void enc_adif_header(const AdifHeader* a, BitBuffer* bb) {
  Byte_alignment(bb);
  put(bb, a->adifId, 32);
  put(bb, a->copyrightIdPresent, 1);
  if (a->copyrightIdPresent != 0) {
    for (int i = 0; i < 9; ++i) put(bb, a->copyrightId[i], 8);
  }
  put(bb, a->originalCopy, 1);
  put(bb, a->home, 1);
  put(bb, a->bitstreamType, 1);
  put(bb, a->bitrate, 23);
  put(bb, a->numProgramConfigElements, 4);
  if (a->bitstreamType == 0) put(bb, a->adifBufferFullness, 20);
  // The stored number is one less than the configurations written: 0 writes pce[0] alone and 15
  // writes all sixteen.
  for (int i = 0; i <= a->numProgramConfigElements; ++i) enc_program_config_element(&a->pce[i], bb);
  bs_flush(bb);
}

int fill_program_config_element(ProgramConfig* p, int elementInstanceTag, const aacencState* state) {
  const int ot = state->objectType;
  // The stream field is one below the encoder's object type, so 2 (AAC LC) becomes 1. Types
  // outside 1 to 4 become 0.
  p->objectType = ot >= 1 && ot <= 4 ? ot - 1 : 0;
  p->elementInstanceTag = elementInstanceTag;
  p->samplingFrequencyIndex = state->sampleFrequencyIndex;
  p->numLfeChannelElements = 0;
  p->numAssocDataElements = 0;
  p->numValidCcElements = 0;
  p->monoMixdownPresent = 0;
  p->stereoMixdownPresent = 0;
  p->matrixMixdownIdxPresent = 0;
  p->commentFieldBytes = 0;
  if (state->channels < 1) {
    p->numFrontChannelElements = 0;
    p->numSideChannelElements = 0;
    p->numBackChannelElements = 0;
    return 0;
  }
  int32_t* isCpe[3] = {p->frontElementIsCpe, p->sideElementIsCpe, p->backElementIsCpe};
  int32_t* tags[3] = {p->frontElementTagSelect, p->sideElementTagSelect, p->backElementTagSelect};
  int counts[3] = {0, 0, 0};
  int group = 0;
  int lfe = 0;
  // The map is indexed by channel, so a pair moves on by two. A single, two pairs and an LFE are
  // read at 0, 1, 3 and 5, giving three front elements and one LFE.
  for (int i = 0; i < state->channels;) {
    const aacencElementRecord& r = state->elementMap[i];
    if (r.elementType == aacencElementLfe) {
      // The LFE count has only 2 bits in the stream.
      if (lfe == 3) return -1;
      p->lfeElementTagSelect[lfe++] = r.elementInstanceTag;
      i += 1;
      continue;
    }
    // A group is full at 15, the most its 4-bit count can express. Later elements go to the next
    // group and never return to an earlier one.
    if (counts[group] == 15) {
      if (++group == 3) return -1;
    }
    const int cpe = r.elementType == aacencElementCpe;
    isCpe[group][counts[group]] = cpe;
    tags[group][counts[group]] = r.elementInstanceTag;
    ++counts[group];
    i += cpe ? 2 : 1;
  }
  // Stored only after every element has found a place. After a -1 the lists may be partly filled,
  // but the LFE count is still the 0 set above.
  p->numFrontChannelElements = counts[0];
  p->numSideChannelElements = counts[1];
  p->numBackChannelElements = counts[2];
  p->numLfeChannelElements = lfe;
  return 0;
}

}  // extern "C"
