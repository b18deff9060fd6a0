#ifndef QAST_SUPPORT_EDID_EDIDSAMPLES_H
#define QAST_SUPPORT_EDID_EDIDSAMPLES_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Sample EDIDs, laid out byte by byte after the EDID 1.4 base block and the
// CEA-861 extension, for the parser's tests, the fuzz seeds and any test that
// plays a sink.
namespace qast_test {

constexpr uint16_t kSampleSpeakerMap = 0x017F;
constexpr const char* kSampleProductName = "QAST Sink";

// Sets the last byte of the 128-byte block at offset so the block sums to 0.
inline void fixChecksum(std::vector<uint8_t>& edid, size_t offset) {
  uint8_t sum = 0;
  for (size_t i = 0; i < 127; ++i) sum = uint8_t(sum + edid[offset + i]);
  edid[offset + 127] = uint8_t(0x100 - sum);
}

// A display descriptor: 00 00 00 tag 00, then 13 bytes of text ended by a
// line feed and padded with blanks. The text is copied as given, so a test
// can put any byte into it.
inline void putDescriptor(std::vector<uint8_t>& edid, size_t offset, uint8_t tag,
                          const std::string& text) {
  edid[offset + 3] = tag;
  size_t n = text.size() < 13 ? text.size() : 13;
  for (size_t i = 0; i < 13; ++i) {
    uint8_t c = 0x20;
    if (i < n) c = uint8_t(text[i]);
    if (i == n) c = 0x0A;
    edid[offset + 5 + i] = c;
  }
}

// The base block alone: a detailed timing at 54, the product name at 72, a
// range-limits descriptor at 90 and a dummy descriptor at 108.
inline std::vector<uint8_t> baseBlock(const std::string& name = kSampleProductName,
                                      uint8_t extensions = 0) {
  std::vector<uint8_t> e(128, 0);
  const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  for (size_t i = 0; i < 8; ++i) e[i] = header[i];
  e[8] = 0x3A;  // manufacturer "NRL", three five-bit letters
  e[9] = 0x4C;
  e[10] = 0x01;  // product code
  e[16] = 12;    // week
  e[17] = 33;    // 2023
  e[18] = 1;     // version 1.4
  e[19] = 4;
  e[20] = 0x80;  // digital input
  e[21] = 52;    // 52 x 29 cm
  e[22] = 29;
  e[23] = 120;   // gamma 2.2
  for (size_t i = 38; i < 54; ++i) e[i] = 0x01;  // no standard timings
  // 1920x1080 at 148.5 MHz.
  const uint8_t timing[18] = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                              0x2C, 0x45, 0x00, 0x08, 0x22, 0x21, 0x00, 0x00, 0x1E};
  for (size_t i = 0; i < 18; ++i) e[54 + i] = timing[i];
  putDescriptor(e, 72, 0xFC, name);
  e[90 + 3] = 0xFD;
  e[108 + 3] = 0x10;
  e[126] = extensions;
  fixChecksum(e, 0);
  return e;
}

// A CEA-861 extension with the given data blocks (each one header byte and
// its payload), then no detailed timings.
inline std::vector<uint8_t> ceaExtension(const std::vector<std::vector<uint8_t>>& blocks) {
  std::vector<uint8_t> x(128, 0);
  x[0] = 0x02;
  x[1] = 3;
  size_t pos = 4;
  for (const std::vector<uint8_t>& b : blocks) {
    for (uint8_t byte : b) x[pos++] = byte;
  }
  x[2] = uint8_t(pos);
  x[3] = 0x40;  // basic audio
  return x;
}

inline std::vector<uint8_t> audioBlock() { return {0x23, 0x09, 0x07, 0x07}; }
inline std::vector<uint8_t> videoBlock() { return {0x42, 0x10, 0x04}; }
inline std::vector<uint8_t> speakerBlock(uint8_t first, uint8_t second) {
  return {0x83, first, second, 0x00};
}

// Base block and extension, checksums fixed.
inline std::vector<uint8_t> withExtension(std::vector<uint8_t> base,
                                          const std::vector<uint8_t>& extension) {
  base[126] = 1;
  fixChecksum(base, 0);
  base.insert(base.end(), extension.begin(), extension.end());
  fixChecksum(base, 128);
  return base;
}

// 256 bytes: the product name "QAST Sink" and a speaker block of map 0x017F
// behind an audio and a video block.
inline std::vector<uint8_t> sampleEdid() {
  return withExtension(baseBlock(), ceaExtension({audioBlock(), videoBlock(),
                                                  speakerBlock(0x7F, 0x01)}));
}

}  // namespace qast_test

#endif
