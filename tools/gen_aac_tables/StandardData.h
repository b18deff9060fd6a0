// The standard tables the generator reads from DATA_DIR/aac.
#ifndef QAST_TOOLS_GEN_AAC_TABLES_STANDARDDATA_H
#define QAST_TOOLS_GEN_AAC_TABLES_STANDARDDATA_H

#include <cstdint>
#include <string>
#include <vector>

namespace genaac {

constexpr int kRateCount = 12;

// The sampling frequencies in index order.
extern const int32_t kSampleRates[kRateCount];

// One row of a scale-factor band offset file: count + 1 offsets.
struct BandOffsets {
  int32_t sampleRate;
  std::vector<int32_t> offsets;
  int32_t count() const { return static_cast<int32_t>(offsets.size()) - 1; }
};

// The twelve rows of swb_offsets_long.csv or swb_offsets_short.csv, checked:
// index order, count + 1 increasing offsets from 0 to lines.
std::vector<BandOffsets> readBandOffsets(const std::string& path, int32_t lines);

// One code of an SBR Huffman table: the row's value index (difference +
// LAV), code word and length.
struct SbrCode {
  int32_t valueIndex;
  uint32_t code;
  int32_t length;
};

// An SBR Huffman table file, checked: value indices 0 .. 2 LAV in order,
// differences = index - LAV, every code fitting its length.
struct SbrBook {
  std::string name;  // the file's name without sbr_huff_ and .csv
  int32_t lav = 0;
  std::vector<SbrCode> codes;
};

// The ten SBR tables in context order.
extern const char* const kSbrBookNames[10];

SbrBook readSbrBook(const std::string& dataDir, const std::string& name);

// sbr_qmf_window.csv, checked: rows n = 0..639 in order; the values as the
// file writes them.
std::vector<std::string> readQmfWindow(const std::string& path);

struct StandardData {
  std::vector<BandOffsets> longBands;
  std::vector<BandOffsets> shortBands;
  std::vector<SbrBook> sbrBooks;
  std::vector<std::string> qmfWindow;
};

StandardData readStandardData(const std::string& dataDir);

}  // namespace genaac

#endif
