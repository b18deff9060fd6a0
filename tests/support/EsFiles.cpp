/*
 * Reads and writes whole files and cuts elementary streams into units. For H.264, the start codes
 * are located first, then the NAL units are gathered into access units by type and, for slices, by
 * the first macroblock number. ADTS needs no search, since each header gives the distance to the
 * next.
 */
#include "tests/support/EsFiles.h"

#include <fstream>
#include <iterator>

namespace qast_test {

namespace {

struct Nal {
  size_t begin;   // its start code
  size_t header;  // the NAL unit header byte
  size_t end;
  uint8_t type;
};

// first_mb_in_slice, ue(v), from the slice header behind the NAL header,
// emulation prevention bytes taken out.
uint32_t firstMbInSlice(const std::vector<uint8_t>& bytes, size_t from, size_t end) {
  std::vector<uint8_t> rbsp;
  int zeros = 0;
  // The number is the first field of the slice header, and eight bytes hold any code of up to 31
  // leading zeros.
  for (size_t i = from; i < end && rbsp.size() < 8; i++) {
    // 00 00 03 01 in the stream stands for 00 00 01.
    if (zeros >= 2 && bytes[i] == 0x03) {
      zeros = 0;
      continue;
    }
    zeros = bytes[i] == 0 ? zeros + 1 : 0;
    rbsp.push_back(bytes[i]);
  }
  size_t bit = 0;
  auto next = [&]() -> int {
    if (bit / 8 >= rbsp.size()) return 1;  // a cut header ends the code
    int b = (rbsp[bit / 8] >> (7 - bit % 8)) & 1;
    bit++;
    return b;
  };
  int leading = 0;
  while (next() == 0 && leading < 32) leading++;
  // The loop above has already consumed the 1 bit that ends the zeros. For the bits 00101, leading
  // is 2, value grows from 1 to 5, and the result is 4; a lone 1 bit gives 0.
  uint32_t value = 1;
  for (int i = 0; i < leading; i++) value = value << 1 | uint32_t(next());
  return value - 1;
}

std::vector<Nal> nalUnits(const std::vector<uint8_t>& b) {
  std::vector<size_t> starts;  // the first byte of each start code
  for (size_t i = 0; i + 3 <= b.size(); i++) {
    if (b[i] == 0 && b[i + 1] == 0 && b[i + 2] == 1) {
      // A zero byte ahead of 00 00 01 is counted to this start code, or it would end up at the
      // tail of the previous unit.
      starts.push_back(i > 0 && b[i - 1] == 0 ? i - 1 : i);
      i += 2;
    }
  }
  std::vector<Nal> nals;
  for (size_t k = 0; k < starts.size(); k++) {
    Nal n;
    n.begin = starts[k];
    n.end = k + 1 < starts.size() ? starts[k + 1] : b.size();
    n.header = n.begin + (b[n.begin + 2] == 1 ? 3 : 4);
    // A start code with nothing behind it has no header byte to read.
    if (n.header >= n.end) continue;
    n.type = b[n.header] & 0x1F;
    nals.push_back(n);
  }
  return nals;
}

}  // namespace

std::vector<uint8_t> readBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

std::vector<std::vector<uint8_t>> h264AccessUnits(const std::vector<uint8_t>& annexB,
                                                  bool dropDelimiters) {
  std::vector<std::vector<uint8_t>> units;
  std::vector<uint8_t> current;
  bool currentHasSlice = false;
  for (const Nal& n : nalUnits(annexB)) {
    const bool slice = n.type == 1 || n.type == 5;
    bool begins = false;
    // Until a slice is in, nothing ends the unit, so SPS, PPS and SEI stay with the slice they
    // precede. Types 9, 7, 8, 5 and then 1 with first macroblock 0 give two units, the second
    // holding only the last.
    if (currentHasSlice) {
      if (n.type == 9 || (n.type >= 6 && n.type <= 8) || (n.type >= 14 && n.type <= 18)) {
        begins = true;
      } else if (slice && firstMbInSlice(annexB, n.header + 1, n.end) == 0) {
        begins = true;
      }
    }
    if (begins) {
      units.push_back(std::move(current));
      current.clear();
      currentHasSlice = false;
    }
    // Skipped only after it could end the previous unit, so dropping delimiters does not move the
    // boundaries.
    if (n.type == 9 && dropDelimiters) continue;
    current.insert(current.end(), annexB.begin() + long(n.begin), annexB.begin() + long(n.end));
    currentHasSlice = currentHasSlice || slice;
  }
  if (!current.empty()) units.push_back(std::move(current));
  return units;
}

std::vector<std::vector<uint8_t>> adtsFrames(const std::vector<uint8_t>& es) {
  std::vector<std::vector<uint8_t>> frames;
  size_t i = 0;
  // syncword 0xFFF; frame_length, 13 bits, counts the header too.
  while (i + 7 <= es.size() && es[i] == 0xFF && (es[i + 1] & 0xF0) == 0xF0) {
    // The 13 bits are spread over three bytes: 0 in the low bits of the first, then 0x20 and 0x7F,
    // give 256 + 3 = 259.
    size_t length = size_t(es[i + 3] & 3) << 11 | size_t(es[i + 4]) << 3 | es[i + 5] >> 5;
    // A length below the 7 header bytes cannot be a frame, and 0 would keep the loop at the same
    // place for ever.
    if (length < 7 || i + length > es.size()) break;
    frames.emplace_back(es.begin() + long(i), es.begin() + long(i + length));
    i += length;
  }
  return frames;
}

}  // namespace qast_test
