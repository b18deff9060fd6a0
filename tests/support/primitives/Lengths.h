#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_LENGTHS_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_LENGTHS_H

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace nrxtest {

// Byte offsets 0 to 15 from a 64-byte aligned base: every 16-byte
// alignment, including offsets that are no multiple of the element size.
std::vector<size_t> allOffsets16();

// A family's path thresholds t expanded into t - 1, t and t + 1, together
// with the short lengths 1 to shortMax and the given long ones; sorted,
// without duplicates and without values below 1.
std::vector<int> lengthsAround(std::initializer_list<long> thresholds, int shortMax = 17,
                               std::initializer_list<int> longOnes = {1000, 4099});

}  // namespace nrxtest

#endif
