#include "tools/gen_aac_tables/StandardData.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace genaac {

const int32_t kSampleRates[kRateCount] = {96000, 88200, 64000, 48000, 44100, 32000,
                                          24000, 22050, 16000, 12000, 11025, 8000};

namespace {

std::vector<std::string> splitCommas(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, ',')) fields.push_back(field);
  return fields;
}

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
    std::istringstream offsets(f[3]);
    std::string item;
    while (offsets >> item) row.offsets.push_back(toInt(item, where));
    if (index != static_cast<int32_t>(rows.size()) || index >= kRateCount || row.sampleRate != kSampleRates[index]) {
      throw std::runtime_error(where + ": rows must follow the sampling-frequency index order");
    }
    if (row.count() != count || row.offsets.front() != 0 || row.offsets.back() != lines) {
      throw std::runtime_error(where + ": expected " + std::to_string(count) + " + 1 offsets from 0 to " +
                               std::to_string(lines));
    }
    for (size_t i = 1; i < row.offsets.size(); ++i) {
      if (row.offsets[i] <= row.offsets[i - 1]) throw std::runtime_error(where + ": offsets must increase");
    }
    rows.push_back(row);
  }
  if (rows.size() != kRateCount) throw std::runtime_error(path + ": expected 12 rows");
  return rows;
}

const char* const kSbrBookNames[10] = {"t_env_1_5dB",     "f_env_1_5dB", "t_env_bal_1_5dB", "f_env_bal_1_5dB",
                                       "t_env_3_0dB",     "f_env_3_0dB", "t_env_bal_3_0dB", "f_env_bal_3_0dB",
                                       "t_noise_3_0dB", "t_noise_bal_3_0dB"};

SbrBook readSbrBook(const std::string& dataDir, const std::string& name) {
  const std::string path = dataDir + "/aac/sbr_huff_" + name + ".csv";
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  SbrBook book;
  book.name = name;
  std::string line;
  std::getline(in, line);  // header
  std::vector<int32_t> differences;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::string where = path + " row " + std::to_string(book.codes.size());
    const std::vector<std::string> f = splitCommas(line);
    if (f.size() != 4) throw std::runtime_error(where + ": expected 4 fields");
    SbrCode c;
    c.valueIndex = toInt(f[0], where);
    differences.push_back(toInt(f[1], where));
    c.length = toInt(f[2], where);
    if (f[3].compare(0, 2, "0x") != 0) throw std::runtime_error(where + ": code word without 0x");
    size_t used = 0;
    const unsigned long code = std::stoul(f[3].substr(2), &used, 16);
    if (used + 2 != f[3].size() || c.length < 1 || c.length > 31 || (code >> c.length) != 0) {
      throw std::runtime_error(where + ": code word does not fit its length");
    }
    c.code = static_cast<uint32_t>(code);
    if (c.valueIndex != static_cast<int32_t>(book.codes.size())) throw std::runtime_error(where + ": index out of order");
    book.codes.push_back(c);
  }
  if (book.codes.size() % 2 != 1) throw std::runtime_error(path + ": expected 2 LAV + 1 rows");
  book.lav = static_cast<int32_t>(book.codes.size() / 2);
  for (size_t i = 0; i < differences.size(); ++i) {
    if (differences[i] != static_cast<int32_t>(i) - book.lav) {
      throw std::runtime_error(path + ": difference is not index - LAV in row " + std::to_string(i));
    }
  }
  return book;
}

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
  for (const char* name : kSbrBookNames) d.sbrBooks.push_back(readSbrBook(dataDir, name));
  d.qmfWindow = readQmfWindow(dataDir + "/aac/sbr_qmf_window.csv");
  d.longBands = readBandOffsets(dataDir + "/aac/swb_offsets_long.csv", 1024);
  d.shortBands = readBandOffsets(dataDir + "/aac/swb_offsets_short.csv", 128);
  return d;
}

}  // namespace genaac
