/*
 * Turns the rows of the standard's Huffman books into the C++ source text of the encoder's code
 * tables. huffmanTables() checks the scale-factor rows and formats them in two layouts, then
 * passes each spectrum book with its BookShape to bookRecords(). That function checks the rows,
 * spells out the sign patterns of unsigned books and keys each record through packedKey(). Data
 * that does not fit its shape throws std::runtime_error, so no source is returned for it.
 */
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/gen_aac_tables/Generators.h"

namespace genaac {

namespace {

// Per spectrum book 1 to 11: values per index, whether the book codes signed
// values, the largest magnitude (16 = escape for book 11), and the shift
// and offset of the encoder's packed key.
struct BookShape {
  int dimension;
  bool isSigned;
  int largest;
  int shift;
  int offset;
};

constexpr BookShape kShapes[11] = {
    {4, true, 1, 2, 2},   {4, true, 1, 2, 2},   {4, false, 2, 3, 4},  {4, false, 2, 3, 4},
    {2, true, 4, 4, 8},   {2, true, 4, 4, 8},   {2, false, 7, 4, 8},  {2, false, 7, 4, 8},
    {2, false, 12, 5, 16}, {2, false, 12, 5, 16}, {2, false, 16, 6, 16}};

// The packed key of signed values: x0 without offset, the others with it,
// formed in 16 bits.
int32_t packedKey(const BookShape& shape, const std::vector<int32_t>& x) {
  // For book 1 the values 1, -1, 0, 1 give 1, then 1 * 4 - 1 + 2 = 5, 5 * 4 + 0 + 2 = 22 and 22 *
  // 4 + 1 + 2 = 91. Each offset value fits in shift bits, so different values get different keys.
  // Multiplying instead of shifting stays defined when x0 is negative.
  int32_t key = x[0];
  for (size_t i = 1; i < x.size(); ++i) key = key * (1 << shape.shift) + x[i] + shape.offset;
  return static_cast<int16_t>(key);
}

std::string hex(uint32_t code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%x", code);
  return buf;
}

std::string record(int32_t value, uint32_t code, int32_t length) {
  return "{" + std::to_string(value) + ", " + hex(code) + ", " + std::to_string(length) + "}";
}

// The records of one spectrum book, in the order of its rows; for the
// unsigned books every sign pattern of a row, increasing, the first
// non-zero value's sign the most significant bit (1 negative).
std::vector<std::string> bookRecords(int book, const BookShape& shape, const std::vector<CodeRow>& rows) {
  std::vector<std::string> records;
  for (const CodeRow& row : rows) {
    if (static_cast<int>(row.values.size()) != shape.dimension) {
      throw std::runtime_error("spectrum book " + std::to_string(book) + ": wrong number of values");
    }
    for (int32_t v : row.values) {
      if (std::abs(v) > shape.largest || (!shape.isSigned && v < 0)) {
        throw std::runtime_error("spectrum book " + std::to_string(book) + ": value out of range");
      }
    }
    if (shape.isSigned) {
      records.push_back(record(packedKey(shape, row.values), row.code, row.length));
      continue;
    }
    std::vector<size_t> nonZero;
    for (size_t i = 0; i < row.values.size(); ++i) {
      if (row.values[i] != 0) nonZero.push_back(i);
    }
    const int signs = static_cast<int>(nonZero.size());
    // The limit keeps the code with its signs inside 32 bits.
    if (row.length + signs > 31) throw std::runtime_error("spectrum book " + std::to_string(book) + ": code too long");
    // In book 7 the row 1, 2 has two signs. Pattern 1 makes it 1, -2 with key 1 * 16 - 2 + 8 = 22,
    // and the code grows by the bits 01. A row of zeros has no signs and gives one record.
    for (uint32_t pattern = 0; pattern < (1u << signs); ++pattern) {
      std::vector<int32_t> x = row.values;
      for (int k = 0; k < signs; ++k) {
        if ((pattern >> (signs - 1 - k)) & 1u) x[nonZero[static_cast<size_t>(k)]] = -x[nonZero[static_cast<size_t>(k)]];
      }
      records.push_back(record(packedKey(shape, x), (row.code << signs) | pattern, row.length + signs));
    }
  }
  return records;
}

}  // namespace

SourceFile huffmanTables(const StandardData& data) {
  SourceFile f("aac_huffman_tables.cpp", "aac/scalefactor_book.csv and aac/spectrum_book_01.csv to 11",
               "codec/aacenc/huffman.h");
  // The declarations below spell out 121, one entry for each difference from -60 to 60.
  if (data.scalefactorBook.size() != 121) throw std::runtime_error("scalefactor book: expected 121 rows");
  std::vector<std::string> sf;
  std::vector<std::string> sfPairs;
  for (const CodeRow& row : data.scalefactorBook) {
    if (row.values[0] != row.index - 60) throw std::runtime_error("scalefactor book: difference is not index - 60");
    sf.push_back(record(row.index, row.code, row.length));
    sfPairs.push_back("{" + std::to_string(row.length) + ", " + hex(row.code) + "}");
  }
  f.comment("Table 0: the scale-factor book, value = difference + 60.");
  f.array("static const nrxsVLCCodeRecord_32s kBook0[121]", sf);
  std::vector<std::string> names = {"kBook0"};
  for (int book = 1; book <= 11; ++book) {
    const BookShape& shape = kShapes[book - 1];
    const std::vector<std::string> records =
        bookRecords(book, shape, data.spectrumBooks[static_cast<size_t>(book - 1)]);
    const std::string name = "kBook" + std::to_string(book);
    f.line();
    f.comment("Spectrum book " + std::to_string(book) + (shape.isSigned ? "" : ", sign bits appended") + ".");
    // The size is taken from the records, as sign patterns multiply the rows: all 81 rows of book
    // 3 would give 5^4 = 625.
    f.array("static const nrxsVLCCodeRecord_32s " + name + "[" + std::to_string(records.size()) + "]", records);
    names.push_back(name);
  }
  f.line();
  // The names are in book order, so the index is the book number. The extern "C" gives the array
  // external linkage, which a const array in C++ would otherwise lack.
  f.array("extern \"C\" const nrxsVLCCodeRecord_32s* const vlcEncBooks[12]", names);
  f.line();
  f.comment("(length, code) by difference + 60.");
  f.array("extern \"C\" const uint32_t sf_huff_codebook[121][2]", sfPairs);
  return f;
}

}  // namespace genaac
