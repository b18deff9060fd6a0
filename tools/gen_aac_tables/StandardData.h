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

// One row of a Huffman code file: the standard's row index, the code word
// (right-aligned in length bits) and the values named by the caller.
struct CodeRow {
  int32_t index;
  int32_t length;
  uint32_t code;
  std::vector<int32_t> values;
};

// The rows of a code file whose header names its columns: indexColumn holds
// the row index (checked to count 0, 1, 2, ...), "length" and
// "codeword_hex" the code, valueColumns the values kept in each row.
// Checked: lengths 1 to 32, every code word fits its length.
std::vector<CodeRow> readCodeRows(const std::string& path, const std::string& indexColumn,
                                  const std::vector<std::string>& valueColumns);

// The ten SBR tables (sbr_huff_<name>.csv) in context order.
extern const char* const kSbrBookNames[10];

// sbr_qmf_window.csv, checked: rows n = 0..639 in order; the values as the
// file writes them.
std::vector<std::string> readQmfWindow(const std::string& path);

struct StandardData {
  std::vector<BandOffsets> longBands;
  std::vector<BandOffsets> shortBands;
  // scalefactor_book.csv, values {difference}.
  std::vector<CodeRow> scalefactorBook;
  // spectrum_book_01.csv .. spectrum_book_11.csv at 0 .. 10, values x0 ..
  // x3 (quadruple books) or x0, x1.
  std::vector<std::vector<CodeRow>> spectrumBooks;
  // The SBR books in context order, values {difference}, checked: 2 LAV + 1
  // rows with difference = index - LAV.
  std::vector<std::vector<CodeRow>> sbrBooks;
  std::vector<std::string> qmfWindow;
};

StandardData readStandardData(const std::string& dataDir);

}  // namespace genaac

#endif
