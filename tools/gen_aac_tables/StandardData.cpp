/*
 * Loads the CSV files under a data folder into one StandardData and checks them while reading, so
 * that the generators can index the result directly. readStandardData drives the work: it calls a
 * reader for band offsets, one for code books and one for the QMF window, which all split lines
 * with splitCommas and parse integers with toInt. Blank lines are skipped and a trailing carriage
 * return is dropped. A failed check throws with the path and usually the row, counted from 0 after
 * the header.
 */
#include "tools/gen_aac_tables/StandardData.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace genaac {

// The position in this list is the rate index that the data rows, the partition counts and
// kRate48000 = 3 rely on, so a reordering must be made in all of them.
const int32_t kSampleRates[kRateCount] = {96000, 88200, 64000, 48000, 44100, 32000,
                                          24000, 22050, 16000, 12000, 11025, 8000};

namespace {

// Quotes have no special meaning, and a trailing comma adds no empty field: "1,2," yields two
// fields.
std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

// The whole field must be a number: "12x" stops with used = 2 against a size of 3 and throws. A
// failed conversion is reported the same way, through used = 0.
int32_t toInt(const std::string& text, const std::string& where) {
  size_t used = 0;
  long v = 0;
  try {
    v = std::stol(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used == 0 || used != text.size()) throw std::runtime_error(where + ": not an integer: '" + text + "'");
  return static_cast<int32_t>(v);
}

}  // namespace

std::vector<BandOffsets> readBandOffsets(const std::string& path, int32_t lines) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<BandOffsets> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + " row " + std::to_string(rows.size());
    const std::vector<std::string> f = splitCommas(line);
    if (f.size() != 4) throw std::runtime_error(where + ": expected 4 fields");
    BandOffsets row;
    row.sampleRate = toInt(f[0], where);
    const int32_t index = toInt(f[1], where);
    const int32_t count = toInt(f[2], where);
    // The offsets share the fourth field, separated by whitespace, so the commas still split a row
    // into exactly four.
    std::istringstream offsets(f[3]);
    std::string item;
    while (offsets >> item) row.offsets.push_back(toInt(item, where));
    // The order of the tests matters: once index equals the row number and is below kRateCount, it
    // can be used to read kSampleRates. A thirteenth row fails here.
    if (index != static_cast<int32_t>(rows.size()) || index >= kRateCount || row.sampleRate != kSampleRates[index]) {
      throw std::runtime_error(where + ": rows must follow the sampling-frequency index order");
    }
    if (row.count() != count || row.offsets.front() != 0 || row.offsets.back() != lines) {
      throw std::runtime_error(where + ": expected " + std::to_string(count) + " + 1 offsets from 0 to " +
                               std::to_string(lines));
    }
    // Strictly rising offsets give every band at least one line, which bandMap needs when it takes
    // a band's last line as the next offset minus 1.
    for (size_t i = 1; i < row.offsets.size(); ++i) {
      if (row.offsets[i] <= row.offsets[i - 1]) throw std::runtime_error(where + ": offsets must increase");
    }
    rows.push_back(row);
  }
  if (rows.size() != kRateCount) throw std::runtime_error(path + ": expected 12 rows");
  return rows;
}

std::vector<CodeRow> readCodeRows(const std::string& path, const std::string& indexColumn,
                                  const std::vector<std::string>& valueColumns) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  const std::vector<std::string> header = splitCommas(line);
  // Columns are found by header name, so their order in the file is free and additional ones are
  // ignored.
  const auto column = [&](const std::string& name) {
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i] == name) return i;
    }
    throw std::runtime_error(path + ": no column " + name);
  };
  const size_t indexAt = column(indexColumn);
  const size_t lengthAt = column("length");
  const size_t codeAt = column("codeword_hex");
  std::vector<size_t> valueAt;
  for (const std::string& name : valueColumns) valueAt.push_back(column(name));
  std::vector<CodeRow> rows;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + " row " + std::to_string(rows.size());
    const std::vector<std::string> f = splitCommas(line);
    if (f.size() != header.size()) throw std::runtime_error(where + ": expected " + std::to_string(header.size()) + " fields");
    CodeRow row;
    row.index = toInt(f[indexAt], where);
    row.length = toInt(f[lengthAt], where);
    const std::string& hex = f[codeAt];
    size_t used = 0;
    unsigned long code = 0;
    try {
      code = std::stoul(hex, &used, 16);
    } catch (const std::exception&) {
      used = 0;
    }
    // stoul also accepts hex digits without a prefix, so the leading 0x is tested separately;
    // rfind from position 0 looks only at the start.
    if (hex.rfind("0x", 0) != 0 || used != hex.size()) throw std::runtime_error(where + ": bad code word '" + hex + "'");
    row.code = static_cast<uint32_t>(code);
    for (size_t at : valueAt) row.values.push_back(toInt(f[at], where));
    if (row.index != static_cast<int32_t>(rows.size())) throw std::runtime_error(where + ": indices must count from 0");
    // A code of length 3 may be at most 0x7: 0x8 >> 3 leaves 1 and throws. Length 32 skips the
    // shift, which would be undefined where unsigned long has 32 bits.
    if (row.length < 1 || row.length > 32 || (row.length < 32 && (code >> row.length) != 0)) {
      throw std::runtime_error(where + ": the code word does not fit its length");
    }
    rows.push_back(row);
  }
  return rows;
}

// Each name selects an input file and, by its position, the book's place in sbrBooks; sbrTables
// pairs both lists by index and emits the books in this order.
const char* const kSbrBookNames[10] = {"t_env_1_5dB",     "f_env_1_5dB", "t_env_bal_1_5dB", "f_env_bal_1_5dB",
                                       "t_env_3_0dB",     "f_env_3_0dB", "t_env_bal_3_0dB", "f_env_bal_3_0dB",
                                       "t_noise_3_0dB", "t_noise_bal_3_0dB"};

// The coefficients stay text, so sbrTables can replace single entries with other decimals before
// each is converted to float once.
std::vector<std::string> readQmfWindow(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string line;
  std::getline(in, line);  // header
  std::vector<std::string> values;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + " row " + std::to_string(values.size());
    const std::vector<std::string> f = splitCommas(line);
    if (f.size() != 2) throw std::runtime_error(where + ": expected 2 fields");
    if (toInt(f[0], where) != static_cast<int32_t>(values.size())) throw std::runtime_error(where + ": n out of order");
    values.push_back(f[1]);
  }
  if (values.size() != 640) throw std::runtime_error(path + ": expected 640 rows");
  return values;
}

StandardData readStandardData(const std::string& dataDir) {
  StandardData d;
  d.longBands = readBandOffsets(dataDir + "/aac/swb_offsets_long.csv", 1024);
  d.shortBands = readBandOffsets(dataDir + "/aac/swb_offsets_short.csv", 128);
  d.scalefactorBook = readCodeRows(dataDir + "/aac/scalefactor_book.csv", "index", {"difference"});
  for (int book = 1; book <= 11; ++book) {
    char name[32];
    std::snprintf(name, sizeof name, "/aac/spectrum_book_%02d.csv", book);
    // Books 1 to 4 code four values per code word, the later ones two. Book 1 lands at
    // spectrumBooks[0].
    const std::vector<std::string> columns =
        book <= 4 ? std::vector<std::string>{"x0", "x1", "x2", "x3"} : std::vector<std::string>{"x0", "x1"};
    d.spectrumBooks.push_back(readCodeRows(dataDir + name, "index", columns));
  }
  for (const char* name : kSbrBookNames) {
    const std::string path = dataDir + "/aac/sbr_huff_" + name + ".csv";
    std::vector<CodeRow> rows = readCodeRows(path, "value_index", {"difference"});
    // A book covers the differences -LAV to +LAV, hence an odd number of rows: with 5 rows LAV is
    // 2 and indices 0 to 4 must carry -2 to 2.
    const int32_t lav = static_cast<int32_t>(rows.size() / 2);
    for (const CodeRow& r : rows) {
      if (rows.size() % 2 != 1 || r.values[0] != r.index - lav) {
        throw std::runtime_error(path + ": difference is not index - LAV in row " + std::to_string(r.index));
      }
    }
    d.sbrBooks.push_back(std::move(rows));
  }
  d.qmfWindow = readQmfWindow(dataDir + "/aac/sbr_qmf_window.csv");
  return d;
}

}  // namespace genaac
