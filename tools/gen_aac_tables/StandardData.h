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

struct StandardData {
  std::vector<BandOffsets> longBands;
  std::vector<BandOffsets> shortBands;
};

StandardData readStandardData(const std::string& dataDir);

}  // namespace genaac

#endif
