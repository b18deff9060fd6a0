// gen_aac_tables DATA_DIR OUT_DIR
//
// Writes every generated table source of the AAC encoder into OUT_DIR (the
// committed copies live in codec/aacenc/tables/) from the standard tables
// in DATA_DIR/aac. The output depends only on the data and on this program,
// so a test regenerates the files and compares them byte for byte.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/gen_aac_tables/Generators.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: gen_aac_tables DATA_DIR OUT_DIR\n");
    return 2;
  }
  try {
    const genaac::StandardData data = genaac::readStandardData(argv[1]);
    std::vector<genaac::SourceFile> files;
    files.push_back(genaac::sfbTables(data));
    files.push_back(genaac::kbdWindows());
    files.push_back(genaac::huffmanTables(data));
    for (genaac::SourceFile& f : genaac::psyTables(data)) files.push_back(std::move(f));
    files.push_back(genaac::sbrTables(data));
    genaac::writeAll(argv[2], files);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gen_aac_tables: %s\n", e.what());
    return 1;
  }
  return 0;
}
