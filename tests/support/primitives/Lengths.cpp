/*
 * Builds the lists of byte offsets and vector lengths that tests loop over.
 */
#include "tests/support/primitives/Lengths.h"

#include <algorithm>
#include <climits>

namespace nrxtest {

std::vector<size_t> allOffsets16() {
  std::vector<size_t> v;
  for (size_t i = 0; i < 16; ++i) v.push_back(i);
  return v;
}

std::vector<int> lengthsAround(std::initializer_list<long> thresholds, int shortMax,
                               std::initializer_list<int> longOnes) {
  std::vector<int> v;
  for (int i = 1; i <= shortMax; ++i) v.push_back(i);
  for (long t : thresholds) {
    for (long d = -1; d <= 1; ++d) {
      // Computed as long, so where long is 64 bits a threshold of INT_MAX yields INT_MAX + 1
      // without overflow and the range test drops it.
      const long x = t + d;
      if (x >= 1 && x <= INT_MAX) v.push_back(static_cast<int>(x));
    }
  }
  for (int x : longOnes) {
    if (x >= 1) v.push_back(x);
  }
  std::sort(v.begin(), v.end());
  // std::unique removes only adjacent duplicates, hence the sort first.
  v.erase(std::unique(v.begin(), v.end()), v.end());
  return v;
}

}  // namespace nrxtest
