// Included first, so this file also shows that the public header compiles
// on its own.
#include <nrx.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <type_traits>

namespace {

// The numbers are written out beside the names, so renumbering a status in the header fails here,
// with the name in the message.
TEST(PublicHeader, StatusNamesHaveTheirValues) {
  struct Row {
    const char* name;
    nrxStatus value;
    int expected;
  };
  const Row rows[] = {
      {"nrxStatusOk", nrxStatusOk, 0},
      {"nrxStatusMisaligned", nrxStatusMisaligned, 2},
      {"nrxStatusInfiniteInput", nrxStatusInfiniteInput, 19},
      {"nrxStatusForeignCpu", nrxStatusForeignCpu, 20},
      {"nrxStatusUnknownCpuCode", nrxStatusUnknownCpuCode, 21},
      {"nrxStatusNoCpuFeatures", nrxStatusNoCpuFeatures, 36},
      {"nrxStatusBadLength", nrxStatusBadLength, -6},
      {"nrxStatusNullPointer", nrxStatusNullPointer, -8},
      {"nrxStatusNoMemory", nrxStatusNoMemory, -9},
      {"nrxStatusDivideByZero", nrxStatusDivideByZero, -10},
      {"nrxStatusBadFftOrder", nrxStatusBadFftOrder, -15},
      {"nrxStatusBadFftFlag", nrxStatusBadFftFlag, -16},
      {"nrxStatusWrongObject", nrxStatusWrongObject, -17},
      {"nrxStatusBadFilterOrder", nrxStatusBadFilterOrder, -25},
      {"nrxStatusBadChannelCount", nrxStatusBadChannelCount, -53},
      {"nrxStatusBadVlcTable", nrxStatusBadVlcTable, -127},
      {"nrxStatusBadBitOffset", nrxStatusBadBitOffset, -193},
      {"nrxStatusBadRoundMode", nrxStatusBadRoundMode, -213},
  };
  // Pins the number of rows, so one can't drop out of the table unnoticed.
  EXPECT_EQ(std::size(rows), 18u);
  for (const Row& r : rows) EXPECT_EQ(r.value, r.expected) << r.name;
}

TEST(PublicHeader, HintAndRoundingModeValuesAndWidths) {
  EXPECT_EQ(nrxAlgorithmDefault, 0);
  EXPECT_EQ(nrxAlgorithmSpeed, 1);
  EXPECT_EQ(nrxAlgorithmPrecision, 2);
  EXPECT_EQ(nrxRoundTowardZero, 0);
  EXPECT_EQ(nrxRoundNearestEven, 1);
  EXPECT_EQ(nrxRoundHalfAway, 2);
  // Any 32-bit value must be representable: later functions accept 3, 7, -1.
  static_assert(std::is_same_v<nrxStatus, int32_t>);
  // A mismatch in these types stops the build, before any test can run.
  static_assert(std::is_same_v<nrxHintAlgorithm, int32_t>);
  static_assert(std::is_same_v<nrxRoundingMode, int32_t>);
  const nrxRoundingMode odd = -1;
  EXPECT_EQ(odd, -1);
}

// Checks the layout of a complex type against its part type. For nrx16sc the size is 4, re sits at
// 0 and im at 2, which leaves no room for padding.
template <typename C, typename Part>
void expectComplexLayout(size_t size) {
  EXPECT_EQ(sizeof(C), size);
  EXPECT_EQ(offsetof(C, re), 0u);
  EXPECT_EQ(offsetof(C, im), sizeof(Part));
  // The extra parentheses are needed: without them the preprocessor would split the macro argument
  // at the comma between the template arguments.
  EXPECT_TRUE((std::is_same_v<decltype(C::re), Part>));
  EXPECT_TRUE((std::is_same_v<decltype(C::im), Part>));
}

// Size alone doesn't separate all of these. nrx32sc and nrx32fc both take 8 bytes with im at 4,
// and only the check of the part types tells them apart.
TEST(PublicHeader, ComplexTypesAreRealThenImaginary) {
  expectComplexLayout<nrx8sc, int8_t>(2);
  expectComplexLayout<nrx16sc, int16_t>(4);
  expectComplexLayout<nrx32sc, int32_t>(8);
  expectComplexLayout<nrx32fc, float>(8);
  expectComplexLayout<nrx64sc, int64_t>(16);
  expectComplexLayout<nrx64fc, double>(16);
}

}  // namespace
