// The SBR encoder's tables: the ten Huffman books and the QMF window from
// the data files, the Q28 logarithms of the frequency-table builders and
// the twiddles of the QMF modulation from their formulas (double precision,
// each value rounded once).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/gen_aac_tables/Generators.h"

namespace genaac {

namespace {

const double kPi = 3.14159265358979323846;

// The encoder's window differs from the data file at c[127] and its mirror
// c[513]: the file has -0.0121849995 for both, the encoder's own table
// -0.0121853, and where the two disagree the encoder's value holds.
struct WindowOverride {
  int n;
  const char* value;
};
const WindowOverride kWindowOverrides[] = {
    {127, "-0.0121853"},  // the encoder's value, not the file's -0.0121849995
    {513, "-0.0121853"},  // the mirror of c[127], which the file repeats
};

std::string complexLiteral(double re, double im) {
  return "{" + floatLiteral(static_cast<float>(re)) + ", " + floatLiteral(static_cast<float>(im)) + "}";
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", v);
  return text;
}

}  // namespace

SourceFile sbrTables(const StandardData& data) {
  SourceFile f("sbr_tables.cpp",
               "aac/sbr_huff_*.csv, aac/sbr_qmf_window.csv and the formulas of the SBR logarithm and twiddle tables",
               "codec/aacenc/sbr/sbr_tables.h");

  std::vector<std::string> books;
  std::vector<int32_t> sizes;
  for (size_t b = 0; b < data.sbrBooks.size(); ++b) {
    const std::vector<CodeRow>& book = data.sbrBooks[b];
    std::vector<std::string> items;
    for (const CodeRow& c : book) {
      items.push_back("{" + std::to_string(c.index) + ", " + hex(c.code) + ", " + std::to_string(c.length) + "}");
    }
    const std::string name = std::string("vlcSbrBook_") + kSbrBookNames[b];
    f.comment(std::string(kSbrBookNames[b]) + ": LAV " + std::to_string(book.size() / 2) + ".");
    f.array("static const nrxsVLCCodeRecord_32s " + name + "[" + std::to_string(book.size()) + "]", items);
    f.line();
    books.push_back(name);
    sizes.push_back(static_cast<int32_t>(book.size()));
  }
  f.array("extern \"C\" const nrxsVLCCodeRecord_32s* const vlcSbrBooks[10]", books);
  f.intArray("extern \"C\" const int32_t vlcSbrTableSizes[10]", sizes);
  f.line();

  std::vector<std::string> window = data.qmfWindow;
  for (const WindowOverride& o : kWindowOverrides) window[static_cast<size_t>(o.n)] = o.value;
  std::vector<float> c;
  for (const std::string& v : window) c.push_back(floatOfDecimal(v));
  f.comment("c[127] and c[513] are the encoder's -0.0121853; every other entry is the data file's.");
  f.floatArray("extern \"C\" const float sbrQmfWindow[640]", c);
  f.line();

  std::vector<int32_t> log2q{0};
  std::vector<int32_t> lnq{0};
  for (int k = 1; k <= 64; ++k) {
    log2q.push_back(static_cast<int32_t>(static_cast<double>(static_cast<float>(std::log2(k))) * 268435456.0));
    lnq.push_back(static_cast<int32_t>(std::log(static_cast<double>(k)) * 268435456.0));
  }
  f.comment("log2(k) in single precision times 2^28 (exact), k = 0..64, entry 0 = 0.");
  f.intArray("extern \"C\" const int32_t sbrLog2Q28[65]", log2q);
  f.comment("ln(k) times 2^28, truncated toward zero, k = 0..64, entry 0 = 0.");
  f.intArray("extern \"C\" const int32_t sbrLnQ28[65]", lnq);
  f.line();

  std::vector<std::string> pre, post, fin;
  for (int k = 0; k < 64; ++k) {
    const double a = -kPi * (4 * k + 1) / 512.0;
    pre.push_back(complexLiteral(std::cos(a), std::sin(a)));
    const double b = -kPi * k / 128.0;
    post.push_back(complexLiteral(std::cos(b), std::sin(b)));
    const double d = kPi * (6 * k + 3) / 512.0;
    fin.push_back(complexLiteral(std::cos(d), std::sin(d)));
  }
  f.comment("e^(-i pi (4k+1)/512).");
  f.array("extern \"C\" const nrx32fc sbrQmfPreTwiddle[64]", pre);
  f.comment("e^(-i pi m/128).");
  f.array("extern \"C\" const nrx32fc sbrQmfPostTwiddle[64]", post);
  f.comment("e^(i pi (6j+3)/512).");
  f.array("extern \"C\" const nrx32fc sbrQmfFinalTwiddle[64]", fin);
  return f;
}

}  // namespace genaac
