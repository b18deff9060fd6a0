#ifndef QAST_TESTS_PRIMITIVES_ADDSUB_STATUSOPTIONS_H
#define QAST_TESTS_PRIMITIVES_ADDSUB_STATUSOPTIONS_H

#include <climits>

#include "tests/support/primitives/Compare.h"
#include "tests/support/primitives/GuardedBuffer.h"

namespace nrxtest {

// The status table's options for the operands a, b and d of one function:
// after every call all three untouched. A complex Add or Sub without a
// constant tests its length first and then runs the real form over 2 * len
// (formed in 32 bits), so null pointers count only from len 1 on, and 2^30
// and more are bad lengths.
inline StatusTableOptions addSubStatusOptions(GuardedBytes& a, GuardedBytes& b, GuardedBytes& d, bool realForm) {
  StatusTableOptions opt;
  opt.untouched = [&a, &b, &d]() -> ::testing::AssertionResult {
    for (GuardedBytes* g : {&a, &b, &d}) {
      ::testing::AssertionResult r = g->untouched();
      if (!r) return r;
    }
    return ::testing::AssertionSuccess();
  };
  if (realForm) {
    opt.nullLengths = {1, 5};
    opt.badLengths = {0, -1, INT_MIN, 1 << 30, INT_MAX};
  }
  return opt;
}

}  // namespace nrxtest

#endif
