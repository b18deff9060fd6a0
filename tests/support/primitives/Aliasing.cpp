/*
 * Lists the operand-sharing cases the tests run through and gives each a distinct name.
 */
#include "tests/support/primitives/Aliasing.h"

namespace nrxtest {

std::string AliasCase::name() const {
  switch (mode) {
    case Alias::kSeparate:
      return "separate";
    case Alias::kDstIsSrc1:
      return "dst_is_src1";
    case Alias::kDstIsSrc2:
      return "dst_is_src2";
    case Alias::kInPlace:
      return "in_place";
    case Alias::kOverlap:
      // The sign is spelled out because gtest parameter names allow no minus: k = -1 gives
      // "overlap_minus_1".
      return "overlap_" + std::string(k < 0 ? "minus" : "") + std::to_string(std::abs(k));
  }
  return "?";
}

std::vector<AliasCase> aliasCases() {
  return {{Alias::kSeparate, 0}, {Alias::kDstIsSrc1, 0}, {Alias::kDstIsSrc2, 0}, {Alias::kInPlace, 0},
          {Alias::kOverlap, 1},  {Alias::kOverlap, -1},  {Alias::kOverlap, 3}};
}

}  // namespace nrxtest
