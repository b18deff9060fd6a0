/*
 * Turns the scale-factor band offsets of each sampling rate into generated C++ source: two offset
 * arrays per rate, then one table of records that point to them.
 */
#include <string>

#include "tools/gen_aac_tables/Generators.h"

namespace genaac {

SourceFile sfbTables(const StandardData& data) {
  SourceFile f("sfb_tables.cpp", "aac/swb_offsets_long.csv and aac/swb_offsets_short.csv");
  std::vector<std::string> rows;
  for (int i = 0; i < kRateCount; ++i) {
    const BandOffsets& l = data.longBands[static_cast<size_t>(i)];
    const BandOffsets& s = data.shortBands[static_cast<size_t>(i)];
    const std::string rate = std::to_string(kSampleRates[i]);
    f.intArray("static const int32_t kLong" + rate + "[" + std::to_string(l.offsets.size()) + "]", l.offsets);
    f.intArray("static const int32_t kShort" + rate + "[" + std::to_string(s.offsets.size()) + "]", s.offsets);
    // The record refers to the arrays by name, so they must be written first; index 3 gives names
    // ending in 48000.
    rows.push_back("{" + rate + ", " + std::to_string(l.count()) + ", kLong" + rate + ", " +
                   std::to_string(s.count()) + ", kShort" + rate + "}");
  }
  f.line();
  f.array("extern \"C\" const SfbTableRecord sfb_tables[12]", rows);
  return f;
}

}  // namespace genaac
