// Reads an SBR grid the way a decoder does: the borders are rebuilt from the
// coded fields alone (absolute borders, relative borders as the 2-bit value
// (length - 2) / 2 decoded to 2 v + 2, the pointer in its bit width), and
// the grid's invariants are checked.
#ifndef QAST_TESTS_SUPPORT_AAC_SBRGRIDCHECKER_H
#define QAST_TESTS_SUPPORT_AAC_SBRGRIDCHECKER_H

#include <string>
#include <vector>

#include "codec/aacenc/sbr/sbr_records.h"

namespace nrxtest::aac {

struct SbrGridCheck {
  std::vector<int> decodedBorders;  // numEnv + 1 envelope borders
  std::vector<std::string> errors;  // broken invariants
  bool oddRelative = false;         // a relative border outside {2, 4, 6, 8}
  bool oddRelativeOnlyLastOfRelBord0 = true;
};

SbrGridCheck checkSbrGrid(const SbrFrameGrid& g);

}  // namespace nrxtest::aac

#endif
