#ifndef QAST_TESTS_SUPPORT_PRIMITIVES_FAKECPU_H
#define QAST_TESTS_SUPPORT_PRIMITIVES_FAKECPU_H

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <utility>

#include "primitives/core/CpuidSeam.h"

namespace nrxtest {

using CpuidRegs = nrx::cpuid::Regs;

// A processor described by a table, installed behind the library's CPUID
// seam for the object's lifetime. Leaves missing from the table read as
// zeros. Only one may be installed at a time.
class FakeCpu {
 public:
  FakeCpu();
  ~FakeCpu();
  FakeCpu(const FakeCpu&) = delete;
  FakeCpu& operator=(const FakeCpu&) = delete;

  FakeCpu& setPresent(bool present);
  FakeCpu& setLeaf(uint32_t leaf, uint32_t subleaf, CpuidRegs regs);
  FakeCpu& setLeaf(uint32_t leaf, CpuidRegs regs) { return setLeaf(leaf, 0, regs); }
  // Leaf 0 with this highest leaf and a twelve-character vendor string.
  FakeCpu& setVendor(const char* vendor, uint32_t maxLeaf = 2);
  // Leaf 2 with AL = 1 and the given descriptor bytes, packed into bytes 1
  // to 3 of EAX, then EBX, ECX and EDX. As on real processors, a byte of
  // 0x80 or more at the top of a register marks that register empty.
  FakeCpu& setCacheDescriptors(std::initializer_list<uint8_t> descriptors);
  FakeCpu& setXgetbv(uint64_t xcr0);

  CpuidRegs leaf(uint32_t leaf, uint32_t subleaf = 0) const;

 private:
  static int present();
  static void query(uint32_t leaf, uint32_t subleaf, CpuidRegs* out);
  static uint64_t xgetbv(uint32_t index);

  static FakeCpu* sCurrent;

  bool mPresent = true;
  uint64_t mXcr0 = 0;
  std::map<std::pair<uint32_t, uint32_t>, CpuidRegs> mLeaves;
  nrx::cpuid::Backend mBackend;
};

// Puts the library's CPU state, the CPUID backend and the seam's counters
// back to their load-time values before and after each test.
class CpuStateTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace nrxtest

#endif
