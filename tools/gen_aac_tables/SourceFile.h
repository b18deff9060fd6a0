// One generated C++ source: the comment naming the generator and its
// inputs, then arrays and records, written so that the same values always
// give the same bytes.
#ifndef QAST_TOOLS_GEN_AAC_TABLES_SOURCEFILE_H
#define QAST_TOOLS_GEN_AAC_TABLES_SOURCEFILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace genaac {

class SourceFile {
 public:
  // name: the file name in the output folder; inputs: what the values come
  // from, for the leading comment; header: the one header it includes.
  SourceFile(std::string name, const std::string& inputs,
             const std::string& header = "codec/aacenc/aac_tables.h");

  const std::string& name() const { return mName; }
  const std::string& text() const { return mText; }

  void line(const std::string& text = "");
  // A // comment, wrapped at word boundaries.
  void comment(const std::string& text);
  // decl is everything before " = {", e.g. "static const int32_t x[4]".
  void intArray(const std::string& decl, const std::vector<int32_t>& values);
  void floatArray(const std::string& decl, const std::vector<float>& values);
  // Any initialisers, already written out ("{1, 2}", "name").
  void array(const std::string& decl, const std::vector<std::string>& items);

 private:

  std::string mName;
  std::string mText;
};

// The shortest decimal that reads back as exactly this float, as a C++
// float literal ("0.24f", "24.0f", "1.21619e+07f").
std::string floatLiteral(float value);

// The float nearest to a decimal written as text ("10690.6", "0.667").
float floatOfDecimal(const std::string& decimal);

// Writes every file into dir; throws on failure.
void writeAll(const std::string& dir, const std::vector<SourceFile>& files);

}  // namespace genaac

#endif
