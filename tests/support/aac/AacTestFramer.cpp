/*
 * Builds test blocks, frames and headers in zeroed static buffers and returns them as copies, so a
 * later call cannot change an earlier result. writeBlock is the shared step for raw blocks and
 * ADTS frames; it leaves one save record per channel, which adtsFrame needs for the CRC. Byte
 * counts from the writer run from the start of the buffer, lead included.
 */
#include "tests/support/aac/AacTestFramer.h"

#include "codec/aacenc/bit_buffer.h"

namespace aactest {

namespace {

constexpr size_t kRoom = 16384;

// Writes the elements, END and the alignment; returns the bytes from out.
int writeBlock(const std::vector<FramedElement>& elements, BitBuffer* bb, std::vector<aacencCrcSaveRecord>* saves) {
  // Sixteen records bound the channels of one block; the resize below trims them to those used.
  saves->assign(16, aacencCrcSaveRecord{});
  size_t next = 0;
  for (const FramedElement& e : elements) {
    bs_write(bb, static_cast<uint32_t>(e.type), 3);
    if (e.type == 1) {
      // A pair fills two consecutive records, hence the step of 2.
      enc_channel_pair_element(e.cpe, e.tag, bb, 1, &(*saves)[next]);
      next += 2;
    } else {
      enc_single_channel_element(e.sce, e.tag, bb, 1, &(*saves)[next]);
      next += 1;
    }
  }
  bs_write(bb, 7, 3);
  Byte_alignment(bb);
  bs_flush(bb);
  saves->resize(next);
  return GetNumProcessedByte(bb);
}

}  // namespace

std::vector<uint8_t> rawDataBlock(const std::vector<FramedElement>& elements, int lead,
                                  std::vector<aacencCrcSaveRecord>* saves) {
  alignas(4) static uint8_t out[kRoom];
  for (uint8_t& b : out) b = 0;
  std::vector<aacencCrcSaveRecord> own;
  BitBuffer bb{};
  bs_start(&bb, out + lead);
  // The records are needed even when the caller wants none, so own takes them.
  const int bytes = writeBlock(elements, &bb, saves != nullptr ? saves : &own);
  return std::vector<uint8_t>(out + lead, out + bytes);
}

std::vector<uint8_t> adtsFrame(const AdtsFixedHeader& fixed, const std::vector<FramedElement>& elements, int lead) {
  alignas(4) static uint8_t out[kRoom];
  for (uint8_t& b : out) b = 0;
  // The frame length stays 0 in this first pass, as it is known only once the elements are
  // written.
  AdtsVariableHeader variable{0, 0, 0, 0x7FF, 0};
  BitBuffer bb{};
  bs_start(&bb, out + lead);
  enc_adts_header(&fixed, &variable, &bb);
  // Holds the place of the CRC so that the block starts at its final position.
  bs_write(&bb, 0, 16);
  bs_flush(&bb);
  Byte_alignment(&bb);
  const int header = GetNumProcessedByte(&bb) - lead;
  std::vector<aacencCrcSaveRecord> saves;
  const int end = writeBlock(elements, &bb, &saves);
  // Without the lead: an end of 302 with lead 2 gives a length of 300.
  variable.frameLength = end - lead;
  BitBuffer again{};
  bs_start(&again, out + lead);
  enc_adts_header(&fixed, &variable, &again);
  uint32_t crc = 0;
  bs_CRC_reset(&crc);
  // The CRC takes the 56 header bits first, so the header must already carry the final length; the
  // channels follow in stream order.
  bs_CRC_update_ptr(out + lead, 56, &crc);
  for (const aacencCrcSaveRecord& r : saves) {
    bs_CRC_update(r.startWord, r.startFree, r.protectedBits, &crc);
    bs_CRC_update_zero(r.zeroBits, &crc);
  }
  bs_write(&again, crc, 16);
  bs_flush(&again);
  (void)header;
  return std::vector<uint8_t>(out + lead, out + end);
}

std::vector<uint8_t> adifHeader(const AdifHeader& adif, int lead) {
  alignas(4) static uint8_t out[kRoom];
  for (uint8_t& b : out) b = 0;
  BitBuffer bb{};
  bs_start(&bb, out + lead);
  enc_adif_header(&adif, &bb);
  Byte_alignment(&bb);
  bs_flush(&bb);
  return std::vector<uint8_t>(out + lead, out + GetNumProcessedByte(&bb));
}

}  // namespace aactest
