// Test frames through the encoder's own writers: element ids, elements with
// the next CRC save records, END and byte alignment, behind an ADTS header
// (written twice, the CRC over the header and the save records) or alone.
// Scaffolding for tests of the writers until the frame call exists.
#ifndef QAST_TESTS_SUPPORT_AAC_AACTESTFRAMER_H
#define QAST_TESTS_SUPPORT_AAC_AACTESTFRAMER_H

#include <cstdint>
#include <vector>

#include "codec/aacenc/channel_elements.h"
#include "codec/aacenc/stream_headers.h"

namespace aactest {

struct FramedElement {
  int type;  // 0 SCE, 1 CPE, 3 LFE
  int tag;
  SceRecord* sce;  // SCE and LFE
  CpeRecord* cpe;  // CPE
};

// The raw data block written at bit offset 8 * lead of out (lead 0 to 3
// bytes kept before it); returns the block's bytes and fills the save
// records, one per channel.
std::vector<uint8_t> rawDataBlock(const std::vector<FramedElement>& elements, int lead,
                                  std::vector<aacencCrcSaveRecord>* saves = nullptr);

// An ADTS frame: header (frame length filled in), CRC, raw data block.
std::vector<uint8_t> adtsFrame(const AdtsFixedHeader& fixed, const std::vector<FramedElement>& elements, int lead);

// The ADIF header and its program configurations, byte aligned, written at
// bit offset 8 * lead; the raw data blocks of the stream follow it.
std::vector<uint8_t> adifHeader(const AdifHeader& adif, int lead);

}  // namespace aactest

#endif
